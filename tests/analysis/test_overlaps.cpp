/*
 * Checks the segment overlap rule at three levels: the bare overlaps() function, MarkOverlaps over
 * whole tables against a plain pairwise reference, and ScanMatches writing match rows for one
 * reference row. Random tables are rebuilt from fixed seeds, so a failing round is repeatable.
 * Each scan test runs once without and once with an OverlapIndex, and both must write identical
 * match rows. The indexed scan is also checked after rows are deleted and the chromosome row
 * tables are rebuilt.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "AnalysisFixture.h"
#include "analysis/Overlaps.h"
#include "analysis/Pipeline.h"
#include "state/Numbers.h"

using namespace velt;
using namespace velt::test;

namespace {

using OverlapTest = AnalysisTest;

// The overlap rule as plainly as it can be said, pair by pair.
bool overlapsPlainly(const Grid& g, int r1, int r2, const QLocale& loc)
{
    // Both rows' positions are read through the same locale as the code under test, so grouped or
    // padded cells give the same numbers to both sides.
    const auto s1 = readPosition(g.Cell(ColStart, r1), loc), e1 = readPosition(g.Cell(ColEnd, r1), loc);
    const auto s2 = readPosition(g.Cell(ColStart, r2), loc), e2 = readPosition(g.Cell(ColEnd, r2), loc);
    // Any unreadable position on either side means no overlap, as in the "unreadable position"
    // scan case.
    if (!s1 || !e1 || !s2 || !e2)
        return false;
    // Holding the later start as long long makes the subtraction below run in 64 bits, so INT_MIN
    // and INT_MAX pairs cannot wrap. Touching segments fail the rule: 100-200 against 200-300
    // gives 200 - 200 = 0. An overlap starting at 0 also fails: 0-200 against 0-100 gives a later
    // start of 0.
    const long long start = std::max(*s1, *s2);
    return *e1 > *s2 && *s1 < *e2 && start > 0 && std::min(*e1, *e2) - start > 0;
}

// A data row matches when any other data row with the same chromosome text after trimControls
// overlaps it. Names are not compared, so a name overlapping itself counts. Row 0 is the header
// and is skipped.
bool matchesPlainly(const Grid& g, int row, const QLocale& loc)
{
    for (int other = 1; other < g.RowCount(); ++other)
        if (other != row && trimControls(g.Cell(ColChr, other)) == trimControls(g.Cell(ColChr, row))
            && overlapsPlainly(g, row, other, loc))
            return true;
    return false;
}

// Small tables dense with the awkward cases: touching, empty and identical segments,
// starts at 0 and below, unreadable positions, chromosome texts that differ only in case
// or blanks, and texts that are no chromosome.
std::vector<SegmentRow> randomTable(std::mt19937& rng, int rows)
{
    // Includes "1" and " 1", "X" and "x", "0" and "abc", so only text that reads as the same
    // chromosome should pair up.
    const char* chromosomes[] = {"1", " 1", "2", "X", "x", "0", "abc", "22"};
    // The last two are one past INT_MAX and INT_MIN, so they must not read as in-range positions.
    const char* oddPositions[] = {"", "q", "1.5", "2147483648", "-2147483648"};
    // Positions from -3 to 14 keep segments short and crowded, so touching, identical and
    // zero-length segments come up often. A draw of odd below 5 (one in six) replaces the position
    // with an odd text. cM runs from 0.0 to 20.0 in tenths.
    std::uniform_int_distribution<int> chr(0, 7), pos(-3, 14), odd(0, 29), cm(0, 200);
    std::vector<SegmentRow> table;
    for (int i = 0; i < rows; ++i) {
        auto position = [&]() -> QString {
            const int o = odd(rng);
            return o < 5 ? QString::fromLatin1(oddPositions[o]) : QString::number(pos(rng));
        };
        // Names cycle through N0 to N4, so the same name often owns several rows.
        table.push_back({QStringLiteral("N%1").arg(i % 5), chromosomes[chr(rng)], position(), position(),
                         QString::number(cm(rng) / 10.0)});
    }
    return table;
}

// The rule itself at its edges; it must not depend on which segment comes first.
TEST(OverlapRule, LaterStartBeforeEarlierEndAndAboveZero)
{
    struct Case {
        int aStart, aEnd, bStart, bEnd;
        bool want;
    };
    // Each row is start and end of a, start and end of b, and the wanted answer. For example,
    // 1-INT_MAX against (INT_MAX-1)-INT_MAX overlaps by 1 above 0. INT_MIN-0 against
    // INT_MIN-INT_MAX does not, because the later start is INT_MIN. A reversed segment such as
    // 150-100 never overlaps.
    const Case cases[] = {
        {100, 200, 150, 300, true},  {100, 200, 200, 300, false}, {100, 200, 120, 180, true},
        {100, 200, 100, 200, true},  {0, 200, 0, 100, false},     {-50, 200, 1, 100, true},
        {-50, 200, -10, 100, false}, {100, 100, 50, 150, false},  {150, 100, 50, 200, false},
        {1, INT_MAX, INT_MAX - 1, INT_MAX, true}, {INT_MIN, 0, INT_MIN, INT_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aStart << '-' << c.aEnd << " with " << c.bStart << '-' << c.bEnd);
        EXPECT_EQ(overlaps(c.aStart, c.aEnd, c.bStart, c.bEnd), c.want);
        // The swapped call must agree, so the rule cannot depend on argument order.
        EXPECT_EQ(overlaps(c.bStart, c.bEnd, c.aStart, c.aEnd), c.want);
    }
}

// Over 400 rounds with 1 to 25 rows, every row MarkOverlaps leaves matching must have a pairwise
// partner, and every row it marks non-matching must have none.
TEST_F(OverlapTest, MarkOverlapsAgreesWithThePairwiseRule)
{
    // A fixed seed keeps the rounds identical between runs.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 400; ++round) {
        setRows(randomTable(rng, 1 + round % 25));
        BuildNameList(state);
        // Each name's total is 1.5, so every matching row must show it as "1.50" in the total
        // column.
        state.NameTotalCM.assign(std::size_t(state.NameList.count()), 1.5f);
        MarkOverlaps(state, host);
        const Grid& g = state.tmsGrid;
        for (int r = 1; r < g.RowCount(); ++r) {
            const bool expected = matchesPlainly(g, r, english);
            ASSERT_EQ(expected, !isNonMatching(g, r))
                << "round " << round << " row " << r << ": "
                << (g.Cell(ColChr, r) + ' ' + g.Cell(ColStart, r) + '-' + g.Cell(ColEnd, r)).toStdString();
            if (expected)
                EXPECT_EQ("1.50", g.Cell(ColTotal, r));
        }
    }
}

// One scan case: a reference in row 1 and a candidate in row 2. The expected match rows are
// written as name|chromosome|overlap start|overlap length|cM.
struct ScanCase {
    const char* label;
    SegmentRow ref, cand;
    QStringList rows; // match rows written for the reference (row 1 of the table)
};

TEST_F(OverlapTest, ScanMatchesWritesOneRowPerOverlap)
{
    // The overlap cM is pro-rated from whichever segment has the smaller cM. In the first case the
    // reference has 12 cM over 100, the candidate has 20 cM over 150, and they overlap 150-200: 12
    // × 50 / 100 = 6.0. With a 3 cM candidate the answer is 3 × 50 / 150 = 1.0. Start and length
    // keep group separators, and " X " is written as "X".
    const ScanCase cases[] = {
        {"partial, candidate larger: pro-rated from the reference",
         {"R", "1", "100", "200", "12.0"}, {"C", "1", "150", "300", "20.0"}, {"C|1|150|50|6.0"}},
        {"partial, candidate smaller: pro-rated from the candidate",
         {"R", "1", "100", "200", "12.0"}, {"C", "1", "150", "300", "3.0"}, {"C|1|150|50|1.0"}},
        {"candidate within the reference", {"R", "1", "100", "200", "12.0"}, {"C", "1", "120", "180", "7.5"},
         {"C|1|120|60|7.5"}},
        {"reference within the candidate", {"R", "1", "120", "180", "7.5"}, {"C", "1", "100", "200", "12.0"},
         {"C|1|120|60|7.5"}},
        {"identical segments: the candidate's cM", {"R", "1", "100", "200", "12.0"},
         {"C", "1", "100", "200", "9.0"}, {"C|1|100|100|9.0"}},
        {"touching after", {"R", "1", "100", "200", "12"}, {"C", "1", "200", "300", "20"}, {}},
        {"touching before", {"R", "1", "100", "200", "12"}, {"C", "1", "0", "100", "20"}, {}},
        {"same name counts", {"R", "2", "100", "200", "12"}, {"R", "2", "150", "250", "12"}, {"R|2|150|50|6.0"}},
        {"X matches exactly X", {"R", "X", "100", "200", "12"}, {"C", " X ", "150", "250", "12"}, {"C|X|150|50|6.0"}},
        {"X does not match x", {"R", "X", "100", "200", "12"}, {"C", "x", "150", "250", "12"}, {}},
        {"other chromosome", {"R", "1", "100", "200", "12"}, {"C", "11", "150", "250", "12"}, {}},
        {"overlap starting at 0", {"R", "1", "0", "200", "12"}, {"C", "1", "0", "100", "12"}, {}},
        {"negative start, overlap above 0", {"R", "1", "-50", "200", "12"}, {"C", "1", "1", "100", "4"},
         {"C|1|1|99|4.0"}},
        {"unreadable position", {"R", "1", "100", "200", "12"}, {"C", "1", "1x0", "300", "12"}, {}},
        {"unreadable cM counts as 0", {"R", "1", "100", "200", "12"}, {"C", "1", "150", "300", "?"},
         {"C|1|150|50|0.0"}},
        {"formatted cells read back", {"R", "1", "   1,000,000", "   3,000,000", "       12.00"},
         {"C", "1", "   2,000,000", "   4,000,000", "    1,012.00"}, {"C|1|2,000,000|1,000,000|6.0"}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The index and the whole-table scan must write the same rows for every case.
        for (bool indexed : {false, true}) {
            SCOPED_TRACE(indexed ? "indexed" : "plain");
            setRows({c.ref, c.cand});
            // Cut the match grid back to its header and restart the counter, so rows from the
            // previous case cannot leak into this one.
            state.MatchGrid.SetRowCount(1);
            state.MatchRow = 0;
            const OverlapIndex index(state.tmsGrid, english);
            ScanMatches(state, 1, indexed ? &index : nullptr);
            // Trim the grid to the rows this scan actually wrote before reading them back.
            state.MatchGrid.SetRowCount(state.MatchRow + 1);
            EXPECT_EQ(c.rows, matchRows());
        }
    }
    // The cells are padded to twelve characters.
    EXPECT_EQ("   2,000,000", state.MatchGrid.Cell(2, 1));
    EXPECT_EQ("   1,000,000", state.MatchGrid.Cell(3, 1));
}

// Every row's scan, the match rows joined, from the index or from the whole table.
QStringList scanAll(SharedState& s, bool indexed)
{
    // Starts from an empty match grid, so MatchRow counts only the rows written by this call.
    Grid& m = s.MatchGrid;
    m.Clear();
    s.MatchRow = 0;
    const OverlapIndex index(s.tmsGrid, english);
    QStringList out;
    for (int r = 1; r < s.tmsGrid.RowCount(); ++r) {
        // This row's scan appends its match rows at before+1 through MatchRow, so they are
        // collected per reference row.
        const int before = s.MatchRow;
        ScanMatches(s, r, indexed ? &index : nullptr);
        QStringList rows;
        for (int i = before + 1; i <= s.MatchRow; ++i)
            rows << (m.Cell(0, i) + '|' + m.Cell(1, i) + '|' + m.Cell(2, i) + '|' + m.Cell(3, i) + '|' + m.Cell(4, i));
        // Prefixing the row number makes a mismatch point at the reference row that differs.
        out << QString::number(r) + ": " + rows.join(u';');
    }
    return out;
}

// Across 150 random tables of 2 to 41 rows, the indexed and whole-table scans must agree with and
// without LimitToChromosome. They must also agree after about a third of the rows are deleted.
TEST_F(OverlapTest, IndexAndWholeTableGiveTheSameRowsAlsoAfterDeletes)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        setRows(randomTable(rng, 2 + round % 40));
        for (bool limit : {false, true}) {
            state.LimitToChromosome = limit;
            EXPECT_EQ(scanAll(state, false), scanAll(state, true));
        }
        // Delete a few rows, as the user may, and scan again on the table as it stands.
        Grid& g = state.tmsGrid;
        // Every table has at least two data rows, so the range 1 to RowCount-1 is never empty.
        std::uniform_int_distribution<int> pick(1, g.RowCount() - 1);
        std::vector<int> doomed;
        for (int i = 0; i < (g.RowCount() - 1) / 3; ++i)
            doomed.push_back(pick(rng));
        // Draws can repeat, so sorting and removing duplicates makes DeleteRows see each row at
        // most once.
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        g.DeleteRows(doomed);
        // Rebuilds the chromosome row tables for the shortened table before the chromosome-limited
        // scans run on it.
        IndexChromosomeRows(state);
        state.LimitToChromosome = true;
        EXPECT_EQ(scanAll(state, false), scanAll(state, true));
    }
}

} // namespace
