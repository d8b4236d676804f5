#include "analysis/Outputs.h"

#include <array>
#include <memory>
#include <vector>

#include "analysis/MatchRecords.h"
#include "analysis/Overlaps.h"
#include "analysis/Pipeline.h"
#include "colours/ColorText.h"
#include "colours/Hsl.h"
#include "platform/Dialogs.h"
#include "state/Host.h"
#include "state/LongPass.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"

namespace velt {

namespace {

void clearMatchRows(Grid& m)
{
    if (m.RowCount() > 1)
        m.ClearCells(0, 1, m.ColumnCount() - 1, m.RowCount() - 1);
}

// Steps shared by both bulk outputs: an empty list, no header sorting. Their rows are kept
// as records, made into text when read; the table is in its final order by now.
MatchRecords& beginBulkOutput(SharedState& s)
{
    Grid& m = s.MatchGrid;
    m.SortIndexes.clear();
    clearMatchRows(m);
    m.Mode = SortMode::None;
    s.MatchRow = 0;
    s.MatchRowsHandedOut = 0;
    auto records = std::make_shared<MatchRecords>(s.tmsGrid, s.LocaleFormat);
    MatchRecords& list = *records;
    m.AttachRowSource(std::move(records), 1);
    return list;
}

// Rows 1..MatchRow are final here. A consumer that streams them (the batch tool) takes
// them and empties the list, so a long output never has to fit in memory at once.
void rowsFinal(SharedState& s)
{
    if (s.OnMatchRowsFinal && s.MatchRow > 0)
        s.OnMatchRowsFinal(s);
}

// After the brackets and the pass have closed: the list's length, its label, and the news.
// A stopped output shows the rows written until then, and says it is incomplete.
void endBulkOutput(SharedState& s, bool stopped)
{
    Grid& m = s.MatchGrid;
    m.SetRowCount(s.MatchRow + 1);
    const long long written = s.MatchRowsHandedOut + (m.RowCount() - 1);
    s.MatchForm.lblMatches = formatN(double(written), 12, 0, s.LocaleFormat) + QStringLiteral(" rows");
    if (stopped)
        s.MatchForm.lblMatches += QStringLiteral(" (output stopped)");
    Q_EMIT s.doc.matchListFilled();
}

float cmOrZero(const SharedState& s, int row)
{
    const std::optional<double> v = readCM(s.tmsGrid.CellView(ColCM, row), s.LocaleFormat);
    return v ? float(*v) : 0.0f;
}

} // namespace

void WriteMatchHeader(Grid& m)
{
    const char* headers[] = {"Name", "Chr", "OL Start", "OL Length", "~cM"};
    for (int c = 0; c < 5; ++c)
        m.SetCell(c, 0, QString::fromLatin1(headers[c]));
}

void SetMatchColumnWidths(Grid& m)
{
    const int widths[] = {210, 40, 90, 90, 50};
    GridUpdate update(m);
    for (int c = 0; c < 5; ++c)
        m.SetColWidth(c, widths[c]);
}

void configureMatchGrid(Grid& m, const QLocale& locale)
{
    m.SetColumnCount(5);
    m.SetSelectionMode(SelectionMode::SingleRow);
    m.MultiColumn = false;
    m.NumberLocale = locale;
    GridUpdate update(m);
    m.SortIndexes.clear();
    WriteMatchHeader(m);
    SetMatchColumnWidths(m);
}

void ClearMatchList(SharedState& s)
{
    Grid& m = s.MatchGrid;
    {
        GridUpdate update(m);
        clearMatchRows(m);
        m.SetRowCount(2);
    }
    Q_EMIT s.doc.outputsCleared();
}

void outputByChromosome(SharedState& s, Host& host)
{
    Grid& t = s.tmsGrid;
    Grid& m = s.MatchGrid;
    s.MatchForm.MatchCaption = QStringLiteral("Matches by Chromosome");
    bool stopped = false;
    {
        GridUpdate tableUpdate(t);
        GridUpdate listUpdate(m);
        t.SortIndexes = {{ColChr, SortDirection::Ascending},
                         {ColStart, SortDirection::Ascending},
                         {ColEnd, SortDirection::Ascending}};
        t.SortIndexed();
        s.LimitToChromosome = true;
        IndexChromosomeRows(s);
        s.MatchForm.pMFindRefEnabled = true;
        MatchRecords& records = beginBulkOutput(s);
        LongPass pass(host, LongPass::Unit::Rows, LongPass::Cancel::Yes);
        const OverlapIndex index(t, s.LocaleFormat);
        const int rows = t.RowCount();
        for (int r = 1; r < rows; ++r) {
            if (!pass.step(r, rows))
                break;
            if (isNonMatching(t, r))
                continue;
            ++s.MatchRow;
            std::array<Argb, 5> fills;
            for (int c = 0; c < 5; ++c)
                fills[std::size_t(c)] = t.Color(c, r);
            records.addReference(r, cmOrZero(s, r), fills);
            ScanMatches(s, r, &index, &records);
            rowsFinal(s);
        }
        stopped = pass.stopped();
    }
    endBulkOutput(s, stopped);
}

void outputByName(SharedState& s, Host& host)
{
    Grid& t = s.tmsGrid;
    Grid& m = s.MatchGrid;
    s.MatchForm.MatchCaption = QStringLiteral("Matches by Name");
    bool stopped = false;
    {
        GridUpdate tableUpdate(t);
        GridUpdate listUpdate(m);
        const std::vector<SortIndex> saved = t.SortIndexes;
        const bool multi = t.MultiColumn;
        t.SortIndexes = {{ColName, SortDirection::Ascending}, {ColChr, SortDirection::Ascending}};
        t.MultiColumn = true;
        t.SortIndexed();
        t.MultiColumn = multi;
        t.SortIndexes = saved;
        s.MatchForm.pMFindRefEnabled = true;
        MatchRecords& records = beginBulkOutput(s);
        LongPass pass(host, LongPass::Unit::Names, LongPass::Cancel::Yes);

        const OverlapIndex index(t, s.LocaleFormat);
        // Rows in table order per NameList entry. Spellings that differ only in case share an
        // entry (and a colour); matching them exactly would leave all but one spelling's
        // segments out of the list.
        const int names = s.NameList.count();
        std::vector<std::vector<int>> rowsOfName(static_cast<std::size_t>(names));
        for (int r = 1; r < t.RowCount(); ++r) {
            const int i = s.NameList.indexOf(t.Cell(ColName, r));
            if (i >= 0)
                rowsOfName[std::size_t(i)].push_back(r);
        }
        const float lightness = DisplayLightness(s.MainForm.tbLuminance);
        for (int i = 0; i < names; ++i) {
            if (!pass.step(i, names))
                break;
            const QString& name = s.NameList.at(i);
            const int header = ++s.MatchRow;
            Argb fill = 0;
            if (i < s.ColorList.size()) {
                const Hsl hsl = ColorToHSL(TextToColor(s.ColorList[i]));
                fill = HSLToColor(hsl.h, hsl.s, lightness);
            }
            const int headerRecord = records.addNameHeader(name, fill);
            const std::vector<int>& own = rowsOfName[std::size_t(i)];
            if (own.empty()) {
                records.setHeaderCount(headerRecord, 0);
                continue;
            }
            int written = 0;
            if (s.OnMatchRowsFinal) {
                // Streamed: the header's count goes out before the rows, so count them first,
                // one segment at a time, then hand the rows on as each segment's are made.
                // Only one segment's matches are ever held, not all of a name's.
                // Counting needs only the index: each overlap it finds is one match row.
                for (int r : own)
                    written += int(index.overlappingSegments(t, r).size());
                records.setHeaderCount(headerRecord, written);
                for (int r : own) {
                    if (!pass.step(i, names)) // a failed write ends a long name early too
                        break;
                    ScanMatches(s, r, &index, &records);
                    rowsFinal(s);
                }
            } else {
                for (int r : own)
                    ScanMatches(s, r, &index, &records);
                written = s.MatchRow - header;
                records.setHeaderCount(headerRecord, written);
            }
            if (written == 0) {
                // One row says so, naming the chromosome of the name's first segment.
                ++s.MatchRow;
                records.addNoMatches(own.front());
            }
            rowsFinal(s);
        }
        stopped = pass.stopped();
    }
    endBulkOutput(s, stopped);
}

void outputToBrowser(SharedState& s)
{
    Grid& t = s.tmsGrid;
    {
        GridUpdate update(t);
        const CellRange sel = t.Selection();
        if (sel.top == sel.bottom) {
            for (int r = 1; r < t.RowCount(); ++r)
                t.SetRowSelect(r, true);
        }
    }
    Q_EMIT s.doc.browserRequested();
}

void outputSingleSegment(SharedState& s)
{
    Grid& t = s.tmsGrid;
    Grid& m = s.MatchGrid;
    GridUpdate update(m);
    m.SortIndexes.clear();
    clearMatchRows(m);
    m.SetRowCount(20);
    s.MatchForm.pMFindRefEnabled = false;
    s.MatchForm.lblMatches.clear();
    m.SortIndexes = {{4, SortDirection::Descending}};
    m.Mode = SortMode::Indexed;
    s.MatchRow = 0;
    s.LimitToChromosome = false;
    const int row = t.Selection().top;
    ScanMatches(s, row);
    // Counted from the rows written, not up to the first empty name: a segment without a
    // name is still a match and must not cut the list short.
    m.SetRowCount(s.MatchRow + 1);
    m.SortIndexed();
    update.end();
    s.MatchForm.MatchCaption = QStringLiteral("Matches for segment on chromosome ") + t.Cell(ColChr, row);
    s.MatchForm.lblMatches = t.Cell(ColName, row);
    Q_EMIT s.doc.matchListFilled();
}

} // namespace velt
