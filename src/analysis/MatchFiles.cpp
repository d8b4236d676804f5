/*
 * Turns the match grid into clipboard text and into saved files. matchListText writes the header
 * row and then the selected rows, or every body row, each through appendLine and clipboardCell.
 * pMSaveListClick refuses a list with no filled body cell and asks the host's dialogs for a path.
 * It then writes CSV or a spreadsheet according to the chosen filter, and reports a failed write
 * as velt::Error naming the file.
 */
#include "analysis/MatchFiles.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Grid.h"
#include "platform/SafeSave.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// Trimming drops the padding around a cell, so "  12.5 " is copied as "12.5".
QString clipboardCell(const QString& cell)
{
    QString text = cell.trimmed();
    // A tab or line break inside a cell would split it into two cells or rows.
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// A tab goes between each pair of cells and none after the last, so a five-column row gives four
// tabs and one newline.
void appendLine(QString& out, const Grid& g, int row)
{
    for (int c = 0; c < g.ColumnCount(); ++c) {
        if (c > 0)
            out += u'\t';
        out += clipboardCell(g.Cell(c, row));
    }
    out += u'\n';
}

// Row 0 is the header, so a list holding only its header, or only empty body cells, counts as
// having nothing to save.
bool hasRows(const Grid& g)
{
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColumnCount(); ++c)
            if (!g.Cell(c, r).isEmpty())
                return true;
    return false;
}

} // namespace

QString matchListText(const Grid& list)
{
    QString out;
    appendLine(out, list, 0);
    const std::vector<int> selected = list.SelectedRows();
    // A single selected row counts as no selection, so every body row is copied. The range test
    // drops row 0 and indexes past the end, so the header written above never repeats.
    if (selected.size() > 1) {
        for (int r : selected)
            if (r > 0 && r < list.RowCount())
                appendLine(out, list, r);
    } else {
        for (int r = 1; r < list.RowCount(); ++r)
            appendLine(out, list, r);
    }
    return out;
}

std::vector<XlsxColumn> matchListColumns()
{
    return {XlsxColumn::Text, XlsxColumn::General, XlsxColumn::Integer, XlsxColumn::Integer,
            XlsxColumn::Decimal1};
}

void saveMatchListAsCsv(const Grid& list, const QString& path)
{
    constexpr int rowsPerChunk = 1000;
    SafeSave save(path);
    QByteArray chunk(CsvByteOrderMark);
    // Rows go out 1000 at a time, and the last row passed to AppendCSVRows is inclusive and
    // clamped. For 2500 rows the chunks are 0..999, 1000..1999 and 2000..2499. Only the first
    // chunk carries the byte-order mark, because the buffer is cleared after each write, and
    // commit runs only after every chunk has been written.
    for (int from = 0; from < list.RowCount(); from += rowsPerChunk) {
        list.AppendCSVRows(chunk, from, std::min(list.RowCount() - 1, from + rowsPerChunk - 1));
        save.write(chunk);
        chunk.clear();
    }
    save.commit();
}

void saveMatchListAsXlsx(const SharedState& s, const QString& path)
{
    saveGridAsXlsx(s.MatchGrid, path, matchListColumns(), s.LocaleFormat);
}

void pMSaveListClick(SharedState& s, Host& host)
{
    if (!hasRows(s.MatchGrid)) {
        host.dialogs().message(QStringLiteral("Nothing to save!"));
        return;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("VELT - Save match list...");
    options.filter = QStringLiteral(".csv files(*.csv)|*.csv|.xlsx files (*.xlsx)|*.xlsx");
    options.filterIndex = 1;
    options.defaultSuffix = QStringLiteral("csv");
    options.directory = s.SaveDlgDirectory;
    options.overwritePrompt = true;
    const std::optional<FileChoice> choice = host.dialogs().saveFile(options);
    if (!choice)
        return;
    try {
        // Index 2 is the .xlsx entry of the filter string; any other index saves CSV.
        if (choice->filterIndex == 2)
            saveMatchListAsXlsx(s, choice->path);
        else
            saveMatchListAsCsv(s.MatchGrid, choice->path);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Cannot write %1:\n%2").arg(QDir::toNativeSeparators(choice->path), e.message()));
    }
    // The folder is remembered only when the save did not throw.
    s.SaveDlgDirectory = QFileInfo(choice->path).absolutePath();
}

} // namespace velt
