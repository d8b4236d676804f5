/*
 * Writes the processed segment table for Save As and Export. Both commands refuse while
 * DataProcessed is false, then ask through askSaveDialog, which starts from SaveDlgDirectory and
 * SaveDlgFileName. The format is picked by the dialog's filter index, and write errors are
 * rethrown with the path added. Only after a write returns does the chosen path's folder become
 * SaveDlgDirectory; a cancelled dialog or a thrown error leaves it as it was.
 */
#include "datafiles/Export.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// These are one-based positions in saveDialogFilter's list, so they must follow its order.
constexpr int kCsvFilter = 1;
constexpr int kSpreadsheetFilter = 2;

// Errors carry the reason only; the user also needs to know which file.
[[noreturn]] void failWrite(const QString& path, const Error& e)
{
    throw Error(QStringLiteral("Cannot write %1:\n%2").arg(QDir::toNativeSeparators(path), e.message()));
}

void writeCsv(const SharedState& s, const QString& path)
{
    try {
        s.tmsGrid.SaveToCSV(path);
    } catch (const Error& e) {
        failWrite(path, e);
    }
}

void writeSpreadsheet(const SharedState& s, Host& host, const QString& path)
{
    try {
        saveTableAsXlsx(s, path);
    } catch (const Error& e) {
        failWrite(path, e);
    }
    // This is reached only when saveTableAsXlsx returned, since failWrite always throws. The flag
    // is set by Export's question; Save As reuses whatever the last Export left in it.
    if (s.ExportOpenAfterwards)
        openAfterwards(host, path);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The name with its extension replaced (or added, when it has none).
QString withSuffix(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last extension, so "data.tar.csv" with ".xlsx" becomes
    // "data.tar.xlsx", and "data" becomes "data.xlsx".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + suffix);
}

bool nothingToSave(const SharedState& s, Host& host)
{
    if (s.DataProcessed)
        return false;
    host.dialogs().message(QStringLiteral("Nothing to save!"));
    return true;
}

std::optional<FileChoice> askSaveDialog(SharedState& s, Host& host, const QString& title, int filterIndex)
{
    FileDialogOptions options;
    options.title = title;
    options.filter = saveDialogFilter();
    options.filterIndex = filterIndex;
    options.defaultSuffix = QStringLiteral("csv");
    options.directory = s.SaveDlgDirectory;
    options.fileName = s.SaveDlgFileName;
    options.overwritePrompt = true;
    return host.dialogs().saveFile(options);
}

} // namespace

QString saveDialogFilter()
{
    return QStringLiteral(".csv files(*.csv)|*.csv|.xlsx files (*.xlsx)|*.xlsx");
}

std::vector<XlsxColumn> segmentTableColumns(int columnCount)
{
    // Columns past the seven listed stay Text, and a negative count gives an empty vector. For
    // example, a count of 9 gives the seven kinds, then Text, Text.
    std::vector<XlsxColumn> kinds(std::size_t(std::max(columnCount, 0)), XlsxColumn::Text);
    const XlsxColumn own[] = {XlsxColumn::Text,    XlsxColumn::General, XlsxColumn::Integer,
                              XlsxColumn::Integer, XlsxColumn::Decimal2, XlsxColumn::Integer,
                              XlsxColumn::Decimal2};
    for (std::size_t c = 0; c < kinds.size() && c < std::size(own); ++c)
        kinds[c] = own[c];
    return kinds;
}

void saveTableAsXlsx(const SharedState& s, const QString& path)
{
    saveGridAsXlsx(s.tmsGrid, path, segmentTableColumns(s.tmsGrid.ColumnCount()), s.LocaleFormat);
}

void openAfterwards(Host& host, const QString& path)
{
    if (!host.openWithDesktop(path))
        host.dialogs().message(
            QStringLiteral("%1 was saved, but no program to open it was found.").arg(QDir::toNativeSeparators(path)));
}

void MMFileSaveClick(SharedState& s, Host& host)
{
    if (nothingToSave(s, host))
        return;
    // Save As starts in the folder of the last opened file, replacing the previous save folder,
    // and suggests no file name.
    if (!s.LastOpenedFile.isEmpty())
        s.SaveDlgDirectory = folderOf(s.LastOpenedFile);
    s.SaveDlgFileName.clear();
    const std::optional<FileChoice> choice =
        askSaveDialog(s, host, QStringLiteral("VELT - Save to file..."), kCsvFilter);
    if (!choice)
        return;
    // The filter decides the format, whatever extension was typed.
    if (choice->filterIndex == kSpreadsheetFilter)
        writeSpreadsheet(s, host, choice->path);
    else
        writeCsv(s, choice->path);
    s.SaveDlgDirectory = folderOf(choice->path);
}

void MMFileExportClick(SharedState& s, Host& host)
{
    if (nothingToSave(s, host))
        return;
    // Export suggests the opened file's name with .xlsx, so "segs.csv" is offered as "segs.xlsx".
    s.SaveDlgFileName = s.LastOpenedFile.isEmpty()
                            ? QString()
                            : QFileInfo(withSuffix(s.LastOpenedFile, QStringLiteral(".xlsx"))).fileName();
    const std::optional<FileChoice> choice =
        askSaveDialog(s, host, QStringLiteral("VELT - export to file..."), kSpreadsheetFilter);
    if (!choice)
        return;
    if (choice->filterIndex == kSpreadsheetFilter) {
        // The question comes before the write, so the answer applies to the file about to be
        // written.
        s.ExportOpenAfterwards =
            host.dialogs().question(QStringLiteral("Open in Excel?"), QuestionKind::Confirmation);
        writeSpreadsheet(s, host, choice->path);
    } else {
        // With the CSV filter the typed extension is replaced: "out.xlsx" is written as "out.csv",
        // and "out" also becomes "out.csv".
        const QString csv = withSuffix(choice->path, QStringLiteral(".csv"));
        // The dialog asked about the name typed, not about this one.
        if (csv != choice->path && QFileInfo::exists(csv)
            && !host.dialogs().question(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                            .arg(QDir::toNativeSeparators(csv)),
                                        QuestionKind::Warning))
            return;
        writeCsv(s, csv);
    }
    s.SaveDlgDirectory = folderOf(choice->path);
}

} // namespace velt
