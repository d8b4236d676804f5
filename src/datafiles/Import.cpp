#include "datafiles/Import.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <QFileInfo>
#include <QHash>

#include "datafiles/Layouts.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "state/Host.h"
#include "state/LongPass.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt {

namespace {

ColorFileOpener g_colorFileOpener = nullptr;
// What the last load skipped or changed, and whether it dropped a header no layout knows.
ImportReport g_lastReport;
bool g_unknownHeader = false;

const QString kResults = QStringLiteral("Autosomal comparison results");
const QString kResultsFor = QStringLiteral("Autosomal comparison results for ");
const QString kVs = QStringLiteral(" vs ");

bool rowHasKeywords(const Grid& grid, std::initializer_list<const char*> keywords)
{
    int col = 0;
    for (const char* k : keywords) {
        if (!grid.Cell(col++, 1).contains(QLatin1String(k), Qt::CaseInsensitive))
            return false; // a layout stops at its first mismatch
    }
    return true;
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Whether sep stands between two digits somewhere in text.
bool separatesDigits(const QString& text, const QString& sep)
{
    for (qsizetype at = text.indexOf(sep, 1); at > 0; at = text.indexOf(sep, at + 1)) {
        const qsizetype after = at + sep.size();
        if (after < text.size() && isDigit(text[at - 1]) && isDigit(text[after]))
            return true;
    }
    return false;
}

} // namespace

QString rewriteDecimalSeparator(Grid& grid, int firstRow, const QLocale& locale)
{
    const QString own = locale.decimalPoint();
    QStringList others;
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")})
        if (sep != own)
            others << sep;
    QString taken;
    for (int row = firstRow; row < grid.RowCount(); ++row) {
        const QString& cell = grid.Cell(ColCM, row);
        if (separatesDigits(cell, own))
            return {}; // written in the locale's own form: nothing to guess
        if (taken.isEmpty()) {
            for (const QString& sep : others)
                if (separatesDigits(cell, sep)) {
                    taken = sep;
                    break;
                }
        }
    }
    if (taken.isEmpty())
        return {};
    for (int row = firstRow; row < grid.RowCount(); ++row) {
        const QString& cell = grid.Cell(ColCM, row);
        if (!cell.contains(taken))
            continue;
        QString rewritten = cell;
        rewritten.replace(taken, own);
        if (readNumber(rewritten, locale))
            grid.SetCell(ColCM, row, std::move(rewritten));
    }
    return taken;
}

SegmentLayout recogniseHeader(const Grid& grid)
{
    if (rowHasKeywords(grid, {"NAME", "MATCH", "CHROMO", "START", "END", "CENTI"}))
        return SegmentLayout::FTDNA;
    if (rowHasKeywords(grid, {"Comparison", "Chromo", "Start", "End", "Distance", "SNP"}))
        return SegmentLayout::Comparison;
    if (rowHasKeywords(grid, {"Profile", "Match", "Chromo", "Start", "End", "cM", "SNP"}))
        return SegmentLayout::Profile;
    if (rowHasKeywords(grid, {"Name", "Chromo", "start", "end", "#", "SNP"}))
        return SegmentLayout::Name;
    // FTDNA since 2023: no tester column, so the match name comes first.
    if (rowHasKeywords(grid, {"MATCH", "CHROMO", "START", "END", "CENTI"}))
        return SegmentLayout::FTDNA2023;
    // The other services' layouts are tried only after the classic ones.
    if (recogniseSourceLayout(grid))
        return SegmentLayout::Source;
    return SegmentLayout::None;
}

const ImportReport& lastImportReport()
{
    return g_lastReport;
}

QString importNotesText(const ImportReport& report)
{
    if (report.empty())
        return QStringLiteral("Nothing was skipped or changed on import.");
    QStringList lines;
    lines << QStringLiteral("%1 skipped, %2 changed").arg(report.skipped).arg(report.changed);
    for (const ImportNote& note : report.notes)
        lines << QStringLiteral("line %1: %2").arg(note.line).arg(note.reason);
    return lines.join(u'\n');
}

void setColorFileOpener(ColorFileOpener opener)
{
    g_colorFileOpener = opener;
}

QString openDialogFilter()
{
    return QStringLiteral("Autosomal files (*.dat; *.csv)|*.dat;*.csv|23andMe files (*.dat)|*.dat|"
                          "FTDNA files (*.csv)|*.csv|Color Settings (*.cds)|*.cds|All files (*.*)|*.*");
}

SegmentLayout detectLayout(Grid& grid, const QLocale& locale, QString& caption)
{
    const SegmentLayout layout = recogniseHeader(grid);
    g_lastReport = {};
    g_unknownHeader = false;
    switch (layout) {
    case SegmentLayout::FTDNA:
    case SegmentLayout::Profile:
        caption = kResultsFor + grid.Cell(0, 2);
        grid.DeleteColumn(0);
        grid.DeleteRow(1);
        break;
    case SegmentLayout::Comparison: {
        const QString& first = grid.Cell(0, 2);
        const qsizetype p = first.indexOf(kVs);
        const QString tester = p >= 0 ? first.left(p) : first;
        caption = (p == 0) ? kResults : kResultsFor + (p > 0 ? tester : QString());
        for (int row = 1; row < grid.RowCount(); ++row) {
            const QString& name = grid.Cell(0, row);
            const qsizetype at = name.indexOf(kVs);
            // A name without " vs " names no pair: it is kept as it stands.
            if (at >= 0)
                grid.SetCell(0, row, name.mid(at + kVs.size()));
        }
        grid.DeleteRow(1);
        break;
    }
    case SegmentLayout::Name:
        caption = kResultsFor + grid.Cell(0, 2);
        grid.DeleteRow(1);
        break;
    case SegmentLayout::FTDNA2023:
        caption = kResults; // the file no longer names the tester
        grid.DeleteRow(1);
        break;
    case SegmentLayout::Source: {
        const QString tester = applySourceLayout(grid, *recogniseSourceLayout(grid), g_lastReport);
        caption = tester.isEmpty() ? kResults : kResultsFor + tester;
        break;
    }
    case SegmentLayout::None: {
        bool column0Empty = true;
        for (int row = 1; row < grid.RowCount() && column0Empty; ++row)
            column0Empty = grid.Cell(0, row).isEmpty();
        if (column0Empty)
            grid.DeleteColumn(0);
        // Before the header test, so that a first segment row written with a decimal point
        // in a decimal-comma locale is not taken for a header and lost.
        rewriteDecimalSeparator(grid, 1, locale);
        if (!IsSegmentRow(grid, 1, locale)) {
            g_unknownHeader = true;
            grid.DeleteRow(1);
        }
        break;
    }
    }
    return layout;
}

QString decodeNameAsUtf8(const QString& name)
{
    // ASCII reads the same either way: the name keeps its string, which its rows share.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return name;
    bool allMapped = false;
    const QByteArray bytes = encodeWindows1252(name, &allMapped);
    if (allMapped && isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return name;
}

QString normaliseName(const QString& raw, bool decodeAsUtf8, bool readThroughAnsi)
{
    QString name = trimControls(raw);
    if (name.isEmpty())
        return QStringLiteral("--");
    // Names that came through the ANSI code page may really be UTF-8: re-read those whose
    // bytes say so. Text read as Unicode, or bytes that are no UTF-8, are kept as read.
    if (decodeAsUtf8 && readThroughAnsi) {
        QString decoded = decodeNameAsUtf8(name);
        return decoded.isEmpty() ? QStringLiteral("--") : decoded;
    }
    return name;
}

bool loadSegmentFile(SharedState& s, Host& host, const QString& path)
{
    Grid& grid = s.tmsGrid;
    s.MainForm.Caption = kResults;
    s.DataLoaded = false;
    s.DataProcessed = false;
    s.NameList.clear();
    ClearTable(grid);
    // A refused wider file must not leave its extra columns to the next one.
    grid.SetColumnCount(SegmentColumns);
    ClearICWGrids(s);
    g_lastReport = {}; // a file that does not read leaves no notes of the one before
    Q_EMIT s.doc.settingsChanged();

    try {
        BusyPump pump(grid, host);
        grid.LoadFromCSV(path);
    } catch (const Error& e) {
        host.dialogs().message(e.message());
        return false;
    }
    return finishSegmentLoad(s, host, path);
}

bool finishSegmentLoad(SharedState& s, Host& host, const QString& path)
{
    Grid& grid = s.tmsGrid;
    const bool throughAnsi = grid.LastLoadEncoding() == Grid::TextEncoding::Ansi;

    GridUpdate update(grid);
    QString caption = s.MainForm.Caption;
    const SegmentLayout layout = detectLayout(grid, s.LocaleFormat, caption);
    s.FTDNALayout = layout == SegmentLayout::FTDNA || layout == SegmentLayout::FTDNA2023;
    s.MainForm.Caption = caption;
    rewriteDecimalSeparator(grid, 1, s.LocaleFormat);

    if (!HasSegmentRows(grid, s.LocaleFormat)) {
        update.end();
        s.DataLoaded = false;
        Q_EMIT s.doc.settingsChanged();
        // A header line that no layout knows: say which files are read, and where the list is.
        host.dialogs().message(g_unknownHeader ? QStringLiteral("Invalid data file\n") + supportedSourcesHint()
                                               : QStringLiteral("Invalid data file"));
        return false;
    }
    s.DataFilePath = path;
    // The tester's name in the caption is decoded as the match names are.
    if (s.MainForm.Caption.startsWith(kResultsFor) && s.MainForm.Caption.size() > kResultsFor.size())
        s.MainForm.Caption = kResultsFor
                             + normaliseName(s.MainForm.Caption.mid(kResultsFor.size()), s.DecodeNamesAsUtf8,
                                             throughAnsi);
    // Each distinct name as read is cleaned once, and all its rows share the one result:
    // later passes then tell a row's name by its string's address. The reader hands all
    // rows of a match one string, so a table keyed by that address settles most rows before
    // the text is hashed; holding the string keeps its address from going to other text.
    QHash<QString, QString> cleaned;
    cleaned.reserve(std::min(grid.RowCount() / 8 + 64, 1 << 16)); // room for a file's matches
    struct Seen {
        QString raw, clean;
    };
    std::vector<Seen> seen(std::bit_ceil(std::size_t(std::clamp(grid.RowCount() / 8, 16, 1 << 16))));
    const std::size_t seenMask = seen.size() - 1;
    QString raw, name;
    for (int row = 1; row < grid.RowCount(); ++row) {
        QString cell = grid.Cell(ColName, row);
        if (row == 1 || cell.isEmpty() || cell.constData() != raw.constData() || cell.size() != raw.size()) {
            raw = std::move(cell);
            const auto address = reinterpret_cast<std::uintptr_t>(raw.constData());
            Seen& slot = seen[((address >> 4) ^ (address >> 18)) & seenMask];
            if (!raw.isEmpty() && slot.raw.constData() == raw.constData() && slot.raw.size() == raw.size()) {
                name = slot.clean;
            } else {
                auto it = cleaned.constFind(raw);
                if (it == cleaned.constEnd()) {
                    QString clean = normaliseName(raw, s.DecodeNamesAsUtf8, throughAnsi);
                    if (layout == SegmentLayout::Source) {
                        // Invisible marks are removed once the name is decoded: a name of marks alone is empty.
                        clean = withoutFormatCharacters(clean).trimmed();
                        if (clean.isEmpty() || clean == QLatin1String("--"))
                            clean = QStringLiteral("--");
                    }
                    it = cleaned.insert(raw, clean);
                }
                name = it.value();
                slot = Seen{raw, name};
            }
        }
        const bool noName = layout == SegmentLayout::Source && name == QLatin1String("--");
        if (noName)
            g_lastReport.add(g_lastReport.rowLines[std::size_t(row - 1)], QStringLiteral("no name: shown as --"),
                             false);
        if (grid.CellView(ColName, row).data() != name.constData())
            grid.SetCell(ColName, row, name);
        if (s.FTDNALayout) {
            const QStringView chr = grid.CellView(ColChr, row);
            const QStringView trimmed = trimBlanks(chr);
            if (trimmed.size() != chr.size())
                grid.SetCell(ColChr, row, trimmed); // copied before the cell is replaced
        }
    }
    g_lastReport.sortNotes();
    if (layout == SegmentLayout::Source)
        s.MainForm.Caption = withoutFormatCharacters(s.MainForm.Caption).trimmed();
    s.DataLoaded = true;
    if (s.FTDNALayout)
        s.MainForm.MMFileICWEnabled = true;
    // Columns that no row fills (a header line with a tail of delimiters) would otherwise be
    // painted and written with every row.
    grid.SetColumnCount(std::max(SegmentColumns, grid.UsedColumnCount()));
    SetColumnWidths(grid);
    SetTableHeaders(grid);
    update.end();

    s.MainForm.lblStatus = QString::number(grid.RowCount() - 1) + QStringLiteral(" records");
    if (g_lastReport.skipped > 0)
        s.MainForm.lblStatus += QStringLiteral(", ") + QString::number(g_lastReport.skipped)
                                + QStringLiteral(" skipped");
    host.statusChanged();

    const QFileInfo info(path);
    s.CompanionColorFilePath = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".cds");
    s.ColorFilePath = s.CompanionColorFilePath;
    if (QFileInfo::exists(s.CompanionColorFilePath))
        s.CustomColors = true;
    Q_EMIT s.doc.settingsChanged();
    return true;
}

void MMFileOpenClick(SharedState& s, Host& host)
{
    s.CustomColors = false;
    FileDialogOptions options;
    options.title = QStringLiteral("VELT - open data file");
    options.filter = openDialogFilter();
    options.defaultSuffix = QStringLiteral("csv");
    if (!s.DataFilePath.isEmpty()) {
        const QFileInfo info(s.DataFilePath);
        options.directory = info.path();
        options.fileName = info.fileName();
    }
    const std::optional<FileChoice> choice = host.dialogs().openFile(options);
    if (choice && QFileInfo::exists(choice->path)) {
        s.LastOpenedFile = choice->path;
        const QString ext = QFileInfo(choice->path).suffix().toUpper();
        if (ext == QLatin1String("CSV") || ext == QLatin1String("DAT")) {
            loadSegmentFile(s, host, choice->path);
        } else if (ext == QLatin1String("CDS")) {
            if (g_colorFileOpener)
                g_colorFileOpener(s, host, choice->path);
        }
        Q_EMIT s.doc.dataLoaded();
    }
    Q_EMIT s.doc.settingsChanged();
}

} // namespace velt
