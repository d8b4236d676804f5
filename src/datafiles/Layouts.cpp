/*
 * Recognises segment exports by their header line and rewrites them into the segment table's
 * columns. sourceLayouts holds each export's header cells and column indexes.
 * recogniseSourceLayout compares row 1 of a loaded grid with each entry in turn. applySourceLayout
 * then rebuilds the same grid in place from the entry it returned, so recognition must come first.
 * Rows that are dropped are counted in an ImportReport, and the file line of each kept row is
 * recorded there. The cell helpers normalise chromosome, position and name text on the way.
 */
#include "datafiles/Layouts.h"

#include <algorithm>
#include <cmath>

#include "state/Numbers.h"
#include "state/SegmentTable.h"

namespace velt {

namespace {

const QString kSlash = QStringLiteral(" / ");

QString cellOf(const Grid& grid, int col, int row)
{
    // A negative column means the layout lacks that field (the GEDmatch segment CSV has no SNPs
    // column), so the result is empty rather than a grid read.
    return col < 0 ? QString() : trimControls(grid.Cell(col, row));
}

bool rowIsEmpty(const Grid& grid, int row)
{
    for (int col = 0; col < grid.ColumnCount(); ++col)
        if (!trimControls(grid.Cell(col, row)).isEmpty())
            return false;
    return true;
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Fields left out of an entry take the struct's defaults: the GEDmatch segment search entry gets
// NameRule::Column and no caption.
const std::vector<SourceLayout>& sourceLayouts()
{
    // Column indexes: name, chromosome, start, end, cM, SNPs.
    static const std::vector<SourceLayout> layouts = {
        {"MyHeritage",
         {"DNA Match ID", "Name", "Match name", "Chromosome", "Start Location", "End Location", "Start RSID",
          "End RSID", "Centimorgans", "SNPs"},
         2, 3, 4, 5, 8, 9, NameRule::Column, -1, CaptionRule::Column, 1},
        {"MyHeritage",
         {"Name", "Match Name", "Chromosome", "Start Location", "End Location", "Start RSID", "End RSID",
          "Centimorgans", "SNPs"},
         1, 2, 3, 4, 7, 8, NameRule::Column, -1, CaptionRule::Column, 0},
        {"GEDmatch segment search",
         {"PrimaryKit", "MatchedKit", "chr", "Start", "End", "Segment cM", "SNPs", "MatchedName"},
         7, 2, 3, 4, 5, 6},
        {"GEDmatch one-to-many segments",
         {"PrimaryKit", "PrimaryName", "Primary Sex", "PrimaryEmail", "MatchedKit", "chr", "B37Start", "B37End",
          "segment CM", "SNPs", "MatchedName"},
         10, 5, 6, 7, 8, 9, NameRule::Column, -1, CaptionRule::Column, 1},
        {"GEDmatch segment CSV",
         {"kit1", "name1", "email1", "kit2", "name2", "email2", "chr", "start", "end", "cm"},
         4, 6, 7, 8, 9, -1, NameRule::Column, -1, CaptionRule::Column, 1},
        {"23andMe relatives",
         {"Display Name", "Surname", "Chromosome Number", "Chromosome Start Point", "Chromosome End Point",
          "Genetic Distance", "# SNPs"},
         0, 2, 3, 4, 5, 6, NameRule::JoinBlank, 1},
        {"23andMe comparison",
         {"Comparison", "Chrom.", "Start Position", "End Position", "Genetic Distance (cM)", "Number of SNPs"},
         0, 1, 2, 3, 4, 5, NameRule::AfterSlash, -1, CaptionRule::BeforeSlash},
        {"529andYou",
         {"Name", "Match name", "Chromosome", "Start point", "End point", "Genetic distance", "# SNPs"},
         1, 2, 3, 4, 5, 6, NameRule::Column, -1, CaptionRule::Column, 0},
    };
    return layouts;
}

const SourceLayout* recogniseSourceLayout(const Grid& grid)
{
    if (grid.RowCount() < 2)
        return nullptr;
    // The first entry whose header cells all agree wins, so order decides between overlapping
    // headers.
    for (const SourceLayout& layout : sourceLayouts()) {
        const int n = int(layout.header.size());
        if (grid.ColumnCount() < n)
            continue;
        bool same = true;
        // Only the layout's own n cells are compared, so a file with extra trailing columns still
        // matches.
        for (int col = 0; col < n && same; ++col)
            same = withoutFormatCharacters(trimControls(grid.Cell(col, 1)))
                       .compare(QLatin1String(layout.header[std::size_t(col)]), Qt::CaseInsensitive)
                   == 0;
        if (same)
            return &layout;
    }
    return nullptr;
}

void ImportReport::add(int line, const QString& reason, bool skippedRow)
{
    // Every call is counted, but only the first kMaxNotes notes are kept; later reasons are lost
    // while the counts stay exact.
    ++(skippedRow ? skipped : changed);
    if (int(notes.size()) < kMaxNotes)
        notes.push_back({line, reason});
}

void ImportReport::sortNotes()
{
    // The sort is stable, so two notes for one line keep the order they were added in.
    std::stable_sort(notes.begin(), notes.end(), [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
}

QString withoutFormatCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool removed = false;
    for (QChar c : text) {
        if (c.category() == QChar::Other_Format) {
            removed = true;
            continue;
        }
        out.append(c);
    }
    // When nothing was removed, the input itself is returned rather than the rebuilt copy.
    return removed ? out : text;
}

QString chromosomeCell(const QString& cell)
{
    const QString t = trimControls(cell).toUpper();
    // For example " x " becomes "X", "23" becomes "X", and "chr1" becomes "CHR1".
    return t == QLatin1String("23") ? QStringLiteral("X") : t;
}

QString positionCell(const QString& cell, bool* ok)
{
    const QString t = trimControls(cell);
    *ok = true;
    // An empty cell fails here and finds no point below, so it ends with *ok false and its row is
    // skipped.
    if (allDigits(t))
        return t;
    // Megabases: one point with digits on both sides.
    const qsizetype dot = t.indexOf(u'.');
    // "12.345678" reads as 12.345678 Mb and becomes "12345678". "12." and ".5" are refused because
    // a side has no digits. Readings of 1e4 Mb or more are refused too.
    if (dot > 0 && t.indexOf(u'.', dot + 1) < 0 && allDigits(QStringView(t).left(dot))
        && allDigits(QStringView(t).mid(dot + 1))) {
        const double mb = QLocale::c().toDouble(t, ok);
        if (*ok && mb < 1.0e4)
            return QString::number(std::llround(mb * 1.0e6));
    }
    *ok = false;
    return t;
}

QString applySourceLayout(Grid& grid, const SourceLayout& layout, ImportReport& report)
{
    QString tester;
    std::vector<std::vector<QString>> rows;
    rows.reserve(std::size_t(std::max(0, grid.RowCount() - 2)));
    // Row r of the grid is line r of the file: row 1 is the header.
    for (int row = 2; row < grid.RowCount(); ++row) {
        if (rowIsEmpty(grid, row)) {
            report.add(row, QStringLiteral("empty line"), true);
            continue;
        }
        QString name = withoutFormatCharacters(cellOf(grid, layout.nameCol, row));
        if (layout.nameRule == NameRule::JoinBlank) {
            const QString extra = withoutFormatCharacters(cellOf(grid, layout.nameExtra, row));
            name = (name + u' ' + extra).trimmed();
        } else if (layout.nameRule == NameRule::AfterSlash) {
            const qsizetype at = name.indexOf(kSlash);
            // The tester is taken once, from the first row with text before " / ". "Ann / Bob"
            // gives tester "Ann" and name "Bob"; a name without the slash stays as it is.
            if (tester.isEmpty() && layout.captionRule == CaptionRule::BeforeSlash && at > 0)
                tester = name.left(at).trimmed();
            if (at >= 0)
                name = name.mid(at + kSlash.size()).trimmed();
        }
        bool startOk = false, endOk = false;
        QString start = positionCell(grid.Cell(layout.startCol, row), &startOk);
        QString end = positionCell(grid.Cell(layout.endCol, row), &endOk);
        // Rows are skipped before the caption is read, so the tester's name comes from the first
        // kept row.
        if (!startOk || !endOk) {
            report.add(row, QStringLiteral("positions do not read"), true);
            continue;
        }
        if (tester.isEmpty() && layout.captionRule == CaptionRule::Column)
            tester = withoutFormatCharacters(cellOf(grid, layout.captionColumn, row));
        // Cells beyond the six filled below stay empty.
        std::vector<QString> cells(SegmentColumns);
        cells[ColName] = std::move(name);
        cells[ColChr] = chromosomeCell(grid.Cell(layout.chrCol, row));
        cells[ColStart] = std::move(start);
        cells[ColEnd] = std::move(end);
        cells[ColCM] = cellOf(grid, layout.cmCol, row);
        cells[ColSNPs] = cellOf(grid, layout.snpsCol, row);
        rows.push_back(std::move(cells));
        // rowLines runs parallel to the rows kept: entry i is the file line of table row i + 1.
        report.rowLines.push_back(row);
    }
    // The grid is only rebuilt after every row is read, because the reads use the old column
    // indexes. Clear and SetRowCount(1) leave the header row, and appended rows start at row 1.
    grid.Clear();
    grid.SetRowCount(1);
    grid.SetColumnCount(SegmentColumns);
    for (std::vector<QString>& cells : rows)
        grid.AppendRow(std::move(cells));
    return tester;
}

QString supportedSourcesHint()
{
    // FTDNA is named here although sourceLayouts has no entry for it.
    return QStringLiteral("VELT reads the segment files of FTDNA, MyHeritage, GEDmatch, 23andMe and 529andYou; "
                          "the exports it knows are listed in the manual (Help > Contents), under \"Opening files\".");
}

} // namespace velt
