/*
 * Tests the Grid table and its CellText cell storage with GoogleTest. Most tests build a grid
 * through gridOf, where the initial row 0 is the header and data starts at row 1. They then drive
 * one group of public operations and read results back with column or rowTexts, which skip row 0.
 * The covered operations are growth, deletion, update brackets seen by an observer, check boxes,
 * sorting in normal and indexed modes, find, selection, paging and attached row sources. Two
 * randomized sort tests use fixed seeds and rebuild the expected order with std::stable_sort and
 * an explicit pairwise rule, so any mismatch reproduces exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QStringList>

#include "platform/Error.h"
#include "platform/Grid.h"

using namespace velt;

namespace {

// Builds a grid from rows of cells; row 0 is the header "c0,c1,...".
Grid gridOf(const std::vector<QStringList>& rows)
{
    // The grid is made as wide as the longest input row so every AppendRow fits; rows of 1, 3 and
    // 2 cells give 3 columns.
    int cols = 0;
    for (const auto& r : rows)
        cols = std::max(cols, int(r.size()));
    // The grid starts with one row, row 0. Each given row is appended after it, so the first given
    // row lands at row 1, where column() starts reading.
    Grid g(cols, 1);
    for (const auto& r : rows) {
        // AppendRow takes a std::vector<QString>, so the QStringList is copied into one and then
        // moved in.
        std::vector<QString> cells(r.begin(), r.end());
        g.AppendRow(std::move(cells));
    }
    return g;
}

// Collects one column's texts from row 1 to the last row, leaving out header row 0, so tests can
// compare a whole sorted order at once.
QStringList column(const Grid& g, int col)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.Cell(col, r);
    return out;
}

// Three-way comparison of trimmed integer texts. Any text that is not an integer ranks as 23, so
// "X" and "chrX" tie with each other and sort after "22". "10" against "2" gives 1 by number,
// where text order would give -1.
int chromosomeCompare(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    int x = a.trimmed().toInt(&okA), y = b.trimmed().toInt(&okB);
    if (!okA)
        x = 23;
    if (!okB)
        y = 23;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Counts each notification kind separately, so tests can check how many resets, cell, selection
// and top-row calls a sequence of edits produced.
struct CountingObserver : GridObserver {
    int resets = 0, cells = 0, selections = 0, tops = 0;
    void gridReset() override { ++resets; }
    void cellsChanged(int, int, int, int) override { ++cells; }
    void selectionChanged() override { ++selections; }
    void topRowChanged(int) override { ++tops; }
};

} // namespace

TEST(Grid, CellsGrowAndReadEmptyOutside)
{
    Grid g(2, 3);
    // Reading past both the column count and the row count returns empty text rather than failing.
    EXPECT_EQ(g.Cell(5, 5), "");
    g.SetCell(4, 1, "x");
    // Writing column 4 widens the grid from 2 to 5 columns at once, unlike a write past the last
    // row.
    EXPECT_EQ(g.ColumnCount(), 5);
    // A cell beyond the last row is kept but RowCount does not move until it is set.
    g.SetCell(0, 7, "later");
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(0, 7), "later");
    g.SetRowCount(8);
    EXPECT_EQ(g.Cell(0, 7), "later");
    g.SetRowCount(2);
    g.SetRowCount(8);
    EXPECT_EQ(g.Cell(0, 7), "") << "shrinking drops rows past the count";
}

TEST(Grid, DeleteRowsColumnsAndClear)
{
    Grid g = gridOf({{"a", "1", "p"}, {"b", "2", "q"}, {"c", "3", "r"}, {"d", "4", "s"}});
    // Colours column 1 of row 3 ("c"); once row 2 is deleted that row becomes row 2, which is
    // where the colour must be found.
    g.SetColor(1, 3, 0xFF112233);
    g.DeleteRow(2);
    EXPECT_EQ(column(g, 0), QStringList({"a", "c", "d"}));
    EXPECT_EQ(g.Color(1, 2), 0xFF112233u) << "properties move with the row";
    // The rows are given out of order: rows 3 ("d") and 1 ("a") both go, leaving only "c".
    g.DeleteRows({3, 1});
    EXPECT_EQ(column(g, 0), QStringList({"c"}));
    // Later columns shift left, so the old column 1 text "3" now reads at column 0.
    g.DeleteColumn(0);
    EXPECT_EQ(g.ColumnCount(), 2);
    EXPECT_EQ(g.Cell(0, 1), "3");
    EXPECT_EQ(g.Cell(1, 1), "r");
    // Clear empties texts and properties but keeps the row count of 2: header plus the one
    // remaining row.
    g.Clear();
    EXPECT_EQ(g.Cell(0, 1), "");
    EXPECT_EQ(g.Color(0, 1), 0u);
    EXPECT_EQ(g.RowCount(), 2);
}

TEST(Grid, ClearCellsRangeOnly)
{
    Grid g = gridOf({{"a", "b"}, {"c", "d"}});
    g.SetFontStyles(1, 2, StyleBold);
    // Arguments are left column, top row, right column, bottom row, all inclusive. Here the range
    // is the single cell (1,2), whose text and font styles go while its neighbours stay.
    g.ClearCells(1, 2, 1, 2);
    EXPECT_EQ(g.Cell(1, 2), "");
    EXPECT_EQ(g.FontStyles(1, 2), 0);
    EXPECT_EQ(g.Cell(0, 2), "c");
    EXPECT_EQ(g.Cell(1, 1), "b");
}

TEST(Grid, UpdateBracketsFoldIntoOneResetAtOutermostEnd)
{
    CountingObserver obs; // outlives the grid, which tells its observers when it goes
    Grid g(3, 3);
    g.AddObserver(&obs);
    // Brackets nest. Only the EndUpdate matching the outermost BeginUpdate reports anything, and
    // then it sends one gridReset in place of the separate cell, row and selection notices.
    g.BeginUpdate();
    g.BeginUpdate();
    g.SetCell(0, 1, "a");
    g.DeleteRow(2);
    g.SelectRows(1, 1);
    g.EndUpdate();
    EXPECT_EQ(obs.resets, 0);
    g.EndUpdate();
    EXPECT_EQ(obs.resets, 1);
    // The cell edit and the selection made inside the bracket are folded into the reset and never
    // reported on their own.
    EXPECT_EQ(obs.cells, 0);
    EXPECT_EQ(obs.selections, 0);
    g.SetCell(0, 1, "b");
    EXPECT_EQ(obs.cells, 1) << "outside a bracket a cell change is reported at once";
}

TEST(Grid, CheckBoxesAndHeaderBoxCarriesDownToFirstRowWithout)
{
    Grid g(2, 6);
    // Column 0 gets a header box at row 0 and boxes on rows 1 to 3, none on row 4, and a separate
    // checked box on row 5.
    g.AddHeaderCheckBox(0);
    for (int r = 1; r <= 3; ++r)
        g.AddCheckBox(0, r);
    g.AddCheckBox(0, 5, true); // separated from the block by row 4
    EXPECT_FALSE(g.CheckBoxState(1, 1)) << "no box reads unchecked";
    // Setting the header box carries its state down through rows 1 to 3 and stops at row 4, the
    // first row without a box.
    g.SetCheckBoxState(0, 0, true);
    EXPECT_TRUE(g.CheckBoxState(0, 1));
    EXPECT_TRUE(g.CheckBoxState(0, 3));
    EXPECT_FALSE(g.CheckBoxState(0, 4));
    g.SetCheckBoxState(0, 0, false);
    EXPECT_FALSE(g.CheckBoxState(0, 2));
    EXPECT_TRUE(g.CheckBoxState(0, 5)) << "rows after the gap are not touched";
    g.SetCheckBoxState(0, 2, true);
    EXPECT_FALSE(g.CheckBoxState(0, 3)) << "an ordinary box does not carry";
}

TEST(Grid, SortAutomaticNumericWhenNumbersElseText)
{
    Grid g = gridOf({{"10"}, {"9"}, {"1,234"}, {"b"}, {"A"}, {" 2.5 "}});
    // With this locale "1,234" reads as 1234 and " 2.5 " reads as 2.5 despite its spaces. The
    // column is therefore numbers plus two texts, and numbers come first: 2.5, 9, 10, 1234, then
    // "A" before "b".
    g.NumberLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    g.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(g, 0), QStringList({" 2.5 ", "9", "10", "1,234", "A", "b"}));
    g.SortData(0, SortDirection::Descending);
    EXPECT_EQ(column(g, 0), QStringList({"b", "A", "1,234", "10", "9", " 2.5 "}));
    // With case folding the two texts still order "A" then "b"; mid(4) takes just the last two
    // entries, after the four numbers.
    g.IgnoreCase = true;
    g.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(g, 0).mid(4), QStringList({"A", "b"}));
}

// The automatic format reads numbers as the locale writes them: groups in the whole part,
// an exponent, the locale's minus; a group separator before any digit makes text.
TEST(Grid, SortAutomaticReadsTheLocalesNumberForms)
{
    // In this locale "1e3" is 1000, "2.5E-1" is 0.25 and "1,000.5" is 1000.5. ",5" starts with a
    // group separator, so it is text and sorts after every number.
    Grid g = gridOf({{"1e3"}, {",5"}, {"999"}, {"1,000.5"}, {"-2"}, {"2.5E-1"}});
    g.NumberLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    g.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(g, 0), QStringList({"-2", "2.5E-1", "999", "1e3", "1,000.5", ",5"}));

    // The Swedish locale writes minus as U+2212 and groups with U+00A0 and a decimal comma. Its
    // cells therefore read as -3, 2 and 1000.5.
    Grid sv = gridOf({{"2"}, {"\u22123"}, {"1\u00A0000,5"}});
    sv.NumberLocale = QLocale(QLocale::Swedish, QLocale::Sweden);
    sv.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(sv, 0), QStringList({"\u22123", "2", "1\u00A0000,5"}));
}

TEST(Grid, SortBlanksLastWhenIgnoringBlanks)
{
    Grid g = gridOf({{"3"}, {""}, {"1"}, {""}, {"2"}});
    // Without IgnoreBlanks the empty cells count as smallest and lead an ascending sort.
    g.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(g, 0), QStringList({"", "", "1", "2", "3"}));
    g.IgnoreBlanks = true;
    g.SortData(0, SortDirection::Ascending);
    EXPECT_EQ(column(g, 0), QStringList({"1", "2", "3", "", ""}));
    // With IgnoreBlanks the blanks stay last in descending order too, rather than being reversed
    // to the front.
    g.SortData(0, SortDirection::Descending);
    EXPECT_EQ(column(g, 0), QStringList({"3", "2", "1", "", ""}));
}

TEST(Grid, SortIndexedMultiColumnWithCustomCompareAndRowsMoveWithProperties)
{
    // Column 1 holds chromosome-like keys X, 10, 2, 2, 22, chrX, and column 2 breaks ties. Custom
    // order gives 2, 2, 10, 22, then X and chrX tied at 23. The ties resolve by column 2: d(3)
    // before c(9) and f(1) before a(5).
    Grid g = gridOf({{"a", "X", "5"}, {"b", "10", "1"}, {"c", "2", "9"}, {"d", "2", "3"},
                     {"e", "22", "1"}, {"f", "chrX", "1"}});
    // Row "a" starts at row 1 and ends last, at row 6; its colour must follow it there.
    g.SetColor(0, 1, 0xFFAA0000); // row "a"
    // Row "c" starts at row 3 and ends at row 2; its selection must follow it.
    g.SetRowSelect(3, true);      // row "c"
    // Only column 1 uses the custom compare; column 2 stays automatic and so sorts numerically.
    g.OnSortFormat = [](int col) { return col == 1 ? SortFormat::Custom : SortFormat::Automatic; };
    g.OnCustomCompare = chromosomeCompare;
    g.Mode = SortMode::Indexed;
    g.MultiColumn = true;
    g.SortIndexes = {{1, SortDirection::Ascending}, {2, SortDirection::Ascending}};

    // Once through the string compare, once through a prepared key: both must agree.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // The second pass adds a precomputed key that ranks exactly as chromosomeCompare does, so
        // both code paths must produce the same order.
        if (pass == 1)
            g.OnCustomSortKey = [](QStringView s) {
                bool ok = false;
                const int v = s.trimmed().toInt(&ok);
                return double(ok ? v : 23);
            };
        g.SortIndexed();
        EXPECT_EQ(column(g, 0), QStringList({"d", "c", "b", "e", "f", "a"}));
        EXPECT_EQ(g.Color(0, 6), 0xFFAA0000u);
        EXPECT_TRUE(g.RowSelect(2));
    }
    g.MultiColumn = false; // only the first key: ties keep their order
    // Sorting starts from the current order d,c,b,e,f,a. The 23s f and a keep that order, then e
    // (22) and b (10), then d and c, which tie on 2.
    g.SortIndexes = {{1, SortDirection::Descending}};
    g.SortIndexed();
    EXPECT_EQ(column(g, 0), QStringList({"f", "a", "e", "b", "d", "c"}));
}

TEST(Grid, SortIndexedWithoutIndexesFails)
{
    Grid g = gridOf({{"a"}, {"b"}});
    try {
        // With SortIndexes empty SortIndexed throws Error; FAIL is reached only if nothing is
        // thrown.
        g.SortIndexed();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "No indexes specified for indexed sort");
    }
}

TEST(Grid, HeaderClickAddsFlipsAndShiftAdds)
{
    Grid g = gridOf({{"b", "1"}, {"a", "2"}, {"a", "1"}});
    g.Mode = SortMode::Indexed;
    g.MultiColumn = true;
    // In indexed multi-column mode a first plain click makes a one-key list and sorts ascending.
    // Rows b1, a2, a1 become a2, a1, b1.
    g.HeaderClickSort(0, false);
    ASSERT_EQ(g.SortIndexes.size(), 1u);
    EXPECT_EQ(column(g, 0), QStringList({"a", "a", "b"}));
    // Shift-click on a column not yet in the list appends it as a second key, giving a1, a2, b1.
    g.HeaderClickSort(1, true);
    ASSERT_EQ(g.SortIndexes.size(), 2u);
    EXPECT_EQ(column(g, 1), QStringList({"1", "2", "1"}));
    // Shift-click on a column already in the list flips only that key, giving a2, a1, b1.
    g.HeaderClickSort(1, true);
    EXPECT_EQ(g.SortIndexes[1].direction, SortDirection::Descending);
    EXPECT_EQ(column(g, 1), QStringList({"2", "1", "1"}));
    // A plain click on a listed column drops the other keys and flips this one, here from
    // ascending to descending.
    g.HeaderClickSort(0, false);
    ASSERT_EQ(g.SortIndexes.size(), 1u);
    EXPECT_EQ(g.SortIndexes[0].direction, SortDirection::Descending);
    EXPECT_EQ(column(g, 0), QStringList({"b", "a", "a"}));
    // A plain click on an unlisted column replaces the whole list with that column.
    g.HeaderClickSort(1, false);
    ASSERT_EQ(g.SortIndexes.size(), 1u);
    EXPECT_EQ(g.SortIndexes[0].column, 1);
}

TEST(Grid, FindGoesColumnByColumnAndRestartsAfterAMiss)
{
    Grid g = gridOf({{"Jones", "smith st"}, {"Smithson", "x"}, {"Brown", "SMI"}});
    // An empty search text never matches.
    EXPECT_FALSE(g.FindFirst("").found());
    // Matching is a case-insensitive substring test that walks down column 0 before column 1. The
    // hits are therefore "Smithson" (0,2), then "smith st" (1,1), then "SMI" (1,3).
    FoundCell f = g.FindFirst("smi");
    EXPECT_EQ(f.col, 0);
    EXPECT_EQ(f.row, 2);
    f = g.FindNext();
    EXPECT_EQ(f.col, 1);
    EXPECT_EQ(f.row, 1);
    f = g.FindNext();
    EXPECT_EQ(f.col, 1);
    EXPECT_EQ(f.row, 3);
    // After the last hit FindNext reports a miss once; the next call starts over and finds row 2
    // again.
    EXPECT_FALSE(g.FindNext().found());
    f = g.FindNext();
    EXPECT_EQ(f.row, 2) << "after a miss the search starts again at the top";
    EXPECT_FALSE(g.FindFirst("zzz").found());
}

TEST(Grid, SelectionModes)
{
    Grid g(3, 6);
    // In DisjunctRows mode separate SelectRows calls add up: rows 1, 3 and 4 are selected.
    // Selection() covers only the last call's rows, across all three columns.
    g.SetSelectionMode(SelectionMode::DisjunctRows);
    g.SelectRows(1, 1);
    g.SelectRows(3, 4);
    EXPECT_EQ(g.RowSelectionCount(), 3);
    EXPECT_EQ(g.Selection(), (CellRange{0, 3, 2, 4}));
    g.UnSelectRows(3, 3);
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{1, 4}));
    // In SingleRow mode a range keeps only its first row.
    g.SetSelectionMode(SelectionMode::SingleRow);
    g.SelectRows(2, 5);
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{2}));
    // SetSelection in SingleRow mode selects the range's row, 5. Header row 0 is never selected.
    g.SetSelection(CellRange{0, 5, 2, 5});
    EXPECT_EQ(g.SelectedRows(), (std::vector<int>{5}));
    EXPECT_FALSE(g.RowSelect(0));
}

TEST(Grid, PagingKeepsTopRowInsideTheData)
{
    // 101 rows are the header plus 100 data rows, so the top row can range from 1 to 100.
    Grid g(1, 101);
    g.SetVisibleRowCount(30);
    // NextPage advances by the visible row count: 1 becomes 31.
    g.NextPage();
    EXPECT_EQ(g.TopRow(), 31);
    g.NextPage();
    g.NextPage();
    g.NextPage();
    // 31 becomes 61, then 91; the next step, 121, is clamped to the last row, 100.
    EXPECT_EQ(g.TopRow(), 100);
    g.PreviousPage();
    // From the clamped 100, one page back lands on 70.
    EXPECT_EQ(g.TopRow(), 70);
    // A top row below the first data row is clamped up to 1.
    g.SetTopRow(-5);
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(Grid, SelectingRowsOutsideTheGridSelectsNothingInEitherMode)
{
    for (SelectionMode mode : {SelectionMode::SingleRow, SelectionMode::DisjunctRows}) {
        Grid g(2, 3);
        g.SetSelectionMode(mode);
        // A range wholly below the last row (2) selects nothing. A range partly inside selects
        // only its rows that exist, so 2..9 selects just 2.
        g.SelectRows(10, 10);
        g.SelectRows(3, 7);
        EXPECT_EQ(g.RowSelectionCount(), 0);
        g.SelectRows(2, 9);
        EXPECT_EQ(g.SelectedRows(), std::vector<int>{2});
    }
}

// The sort ranks a column's distinct texts and packs plain keys beside the rows: on random
// tables with case variants, shared and separate strings, blanks and numbers among text, it
// orders rows exactly as comparing the cells pair by pair does.
TEST(Grid, SortMatchesThePairwiseRuleOnRandomTables)
{
    // Names include case variants, accented forms and near duplicates, so folding and code-unit
    // order can differ.
    const QStringList names = {"Smith", "SMITH", "smith", "Ågren", "agren", "Zoë", "zoe", "Ng", "O'Brien", "ob"};
    // A fixed seed makes every round, and any failure, repeat exactly.
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const bool mixed = round % 4 == 3; // numbers and blanks among the names
        std::vector<QStringList> rows;
        for (int i = 0; i < 300; ++i) {
            QString name = names[int(rng() % names.size())];
            if (rng() % 3 == 0)
                name = QString(name.constData(), name.size()); // a string of its own
            if (mixed && rng() % 5 == 0)
                name = rng() % 2 ? QString() : QString::number(int(rng() % 50));
            // The third column holds each row's original index; the final order is read from it.
            rows.push_back({name, QString::number(int(rng() % 20)), QString::number(i)});
        }
        // Direction and folding depend on round modulo 2, 3 and 5, so across 40 rounds every
        // combination of the three choices appears.
        const SortDirection first = round % 2 ? SortDirection::Descending : SortDirection::Ascending;
        const SortDirection second = round % 3 ? SortDirection::Ascending : SortDirection::Descending;
        const bool fold = round % 5 != 0;
        Grid g = gridOf(rows);
        g.IgnoreCase = fold;
        g.MultiColumn = true;
        g.SortIndexes = {{0, first}, {1, second}};
        g.SortIndexed();

        // The rule: blanks, then numbers, then text (folded when told), each key in its
        // direction, ties kept in table order.
        const auto kindOf = [](const QString& s) {
            bool number = false;
            s.toDouble(&number);
            return s.isEmpty() ? 0 : (number ? 1 : 2);
        };
        const auto compareCells = [&](const QString& a, const QString& b, SortDirection dir) {
            int c;
            if (kindOf(a) != kindOf(b))
                c = kindOf(a) < kindOf(b) ? -1 : 1;
            else if (kindOf(a) == 1)
                c = a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
            else
                c = QString::compare(fold ? a.toCaseFolded() : a, fold ? b.toCaseFolded() : b);
            // The result is reduced to -1, 0 or 1 before negating for descending, so a descending
            // compare is the exact mirror.
            c = c < 0 ? -1 : (c > 0 ? 1 : 0);
            return dir == SortDirection::Descending ? -c : c;
        };
        std::vector<QStringList> expected = rows;
        // stable_sort keeps equal rows in table order, which is the tie rule the grid must match.
        std::stable_sort(expected.begin(), expected.end(), [&](const QStringList& a, const QStringList& b) {
            if (const int c = compareCells(a[0], b[0], first))
                return c < 0;
            return compareCells(a[1], b[1], second) < 0;
        });
        QStringList expectedOrder;
        for (const QStringList& r : expected)
            expectedOrder << r[2];
        ASSERT_EQ(column(g, 2), expectedOrder) << "round " << round;
    }
}

// Numbers of every sign and size, zeros of both signs and many ties, on one to three keys
// in either direction: the order is that of < on the values, ties in table order.
TEST(Grid, NumberSortMatchesAStableSortOfTheValues)
{
    const QStringList values = {"-0", "0", "0.0", "-3", "3", "2.5", "-2.5", "1e300", "-1e300", "7",
                                "123456789", "-123456789", "0.001", "-0.001", "42", "1e-300"};
    std::mt19937 rng(11);
    for (int round = 0; round < 24; ++round) {
        // The number of keys cycles 1, 2, 3 with the round; the column after the keys holds the
        // row index.
        const int keys = 1 + round % 3;
        std::vector<QStringList> rows;
        for (int i = 0; i < 500; ++i) {
            QStringList row;
            for (int k = 0; k < keys; ++k)
                row << values[int(rng() % values.size())];
            row << QString::number(i);
            rows.push_back(row);
        }
        std::vector<SortIndex> indexes;
        for (int k = 0; k < keys; ++k)
            indexes.push_back({k, (round / 3 + k) % 2 ? SortDirection::Descending : SortDirection::Ascending});
        Grid g = gridOf(rows);
        g.MultiColumn = true;
        g.SortIndexes = indexes;
        g.SortIndexed();

        std::vector<QStringList> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](const QStringList& a, const QStringList& b) {
            for (const SortIndex& si : indexes) {
                // Swapping the values for a descending key turns < into reverse order. "-0", "0"
                // and "0.0" are all equal under <, so they count as ties.
                double x = a[si.column].toDouble(), y = b[si.column].toDouble();
                if (si.direction == SortDirection::Descending)
                    std::swap(x, y);
                if (x < y)
                    return true;
                if (y < x)
                    return false;
            }
            // When all keys are equal the comparator returns false, and stable_sort leaves those
            // rows in table order.
            return false;
        });
        QStringList expectedOrder;
        for (const QStringList& r : expected)
            expectedOrder << r[keys];
        ASSERT_EQ(column(g, keys), expectedOrder) << "round " << round;
    }
}

namespace {

// Rows "r<i>" / "<i*10>" made on reading; the first column of each row is bold.
class CountingSource final : public RowSource {
public:
    // Texts are made on each read from the 0-based source index. Attached at grid row 1, grid row
    // r shows index r-1.
    explicit CountingSource(int rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return 2; }
    CellText cell(int col, int index) const override
    {
        // Index 2 gives "r2" in column 0 and "20" in column 1.
        return CellText(col == 0 ? QStringLiteral("r%1").arg(index) : QString::number(index * 10));
    }
    // Column 0 of every row gets a colour and bold; column 1 gets the default style.
    Style style(int col, int) const override { return col == 0 ? Style{0xFF112233, 0, StyleBold} : Style{}; }
    // Truncation only ever lowers the row count, never raises it.
    void truncate(int rows) override { m_rows = std::min(m_rows, rows); }
    int m_rows;
};

QStringList rowTexts(const Grid& g, int row)
{
    return {g.Cell(0, row), g.Cell(1, row), g.Cell(2, row)};
}

} // namespace

// A source's rows read like cells; any change that reaches them turns them into cells first,
// emptying them lets the source go, a lower row count shortens it.
TEST(Grid, RowsFromASourceReadAsCellsUntilAChangeReachesThem)
{
    // Each block below starts from a fresh grid. It has "head" in row 0 and the 4-row source
    // attached at row 1, and SetRowCount(5) makes grid rows 1 to 4 come from the source.
    const auto attached = [] {
        Grid g(3, 1);
        g.SetCell(0, 0, QStringLiteral("head"));
        auto source = std::make_shared<CountingSource>(4);
        g.AttachRowSource(source, 1);
        g.SetRowCount(5);
        return std::make_pair(std::move(g), source);
    };
    {
        auto [g, source] = attached();
        // Grid row 2 is source index 1; column 2 lies past the source's two columns and reads
        // empty.
        EXPECT_EQ(rowTexts(g, 2), (QStringList{"r1", "10", ""}));
        EXPECT_EQ(g.CellView(0, 4), u"r3");
        // The source style shows through: column 0 has the colour, and column 1 has no font
        // styles.
        EXPECT_EQ(g.Color(0, 1), 0xFF112233u);
        EXPECT_EQ(g.FontStyles(1, 1), 0);
        EXPECT_EQ(g.Cell(0, 0), "head");
        // The count follows the source's two columns, although the grid was made with three.
        EXPECT_EQ(g.UsedColumnCount(), 2);
        // Find searches source rows as well: "r2" is index 2, which is grid row 3.
        EXPECT_EQ(g.FindFirst(QStringLiteral("r2")).row, 3);
        // Views outlive many later reads.
        const QStringView first = g.CellView(0, 1);
        for (int i = 0; i < 40; ++i)
            (void)g.Cell(1, 1 + i % 4);
        EXPECT_EQ(first, u"r0");
    }
    {
        auto [g, source] = attached();
        g.SetRowCount(3); // shortens the source: rows 1 and 2 stay
        // The source is truncated to 2 rows, grid rows 1 and 2; row 3 now reads empty.
        EXPECT_EQ(source->m_rows, 2);
        EXPECT_EQ(g.Cell(0, 2), "r1");
        EXPECT_EQ(g.Cell(0, 3), "");
    }
    {
        auto [g, source] = attached();
        g.SetCell(2, 3, QStringLiteral("new")); // a write turns every row into cells
        EXPECT_EQ(g.AttachedRowSource(), nullptr);
        EXPECT_EQ(rowTexts(g, 3), (QStringList{"r2", "20", "new"}));
        EXPECT_EQ(rowTexts(g, 4), (QStringList{"r3", "30", ""}));
        // When rows become cells they keep the source style, so the bold moves into cell
        // properties.
        EXPECT_EQ(g.FontStyles(0, 4), StyleBold);
    }
    {
        auto [g, source] = attached();
        // Column 1 holds 0, 10, 20, 30, so descending gives r3 to r0. Every row's column 0 carries
        // the colour, so row 1 still has it.
        g.SortData(1, SortDirection::Descending);
        EXPECT_EQ(column(g, 0), (QStringList{"r3", "r2", "r1", "r0"}));
        EXPECT_EQ(g.Color(0, 1), 0xFF112233u); // properties move with their rows
    }
    {
        auto [g, source] = attached();
        // Deleting grid row 1 removes "r0" and moves the remaining source rows up.
        g.DeleteRow(1);
        EXPECT_EQ(column(g, 0), (QStringList{"r1", "r2", "r3"}));
    }
    {
        auto [g, source] = attached();
        g.ClearCells(0, 2, 1, 2); // part of the rows: the rest stay
        EXPECT_EQ(rowTexts(g, 2), (QStringList{"", "", ""}));
        EXPECT_EQ(rowTexts(g, 3), (QStringList{"r2", "20", ""}));
        g.ClearCells(0, 1, 2, 4);
        EXPECT_EQ(column(g, 0), (QStringList{"", "", "", ""}));
    }
    {
        auto [g, source] = attached();
        g.ClearCells(0, 1, 1, 4); // all of them: the source goes
        EXPECT_EQ(g.AttachedRowSource(), nullptr);
        EXPECT_EQ(column(g, 0), (QStringList{"", "", "", ""}));
        // Clearing every source row removes the style along with the text.
        EXPECT_EQ(g.Color(0, 1), 0u);
    }
}

// A cell keeps its text exactly whichever way it holds it (inside, or as a string of its
// own), through copies, moves and reassignment; the boundaries are 11 and 12 units, a last
// unit of 12 above U+00FF or 0, letters, and strings that own no data.
TEST(CellText, KeepsEveryTextThroughCopiesAndMoves)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("7"),
        QStringLiteral("  51,784,475"),             // 12 units ending in a digit
        QStringLiteral("    1,234.56"),
        QStringLiteral("12345678901"),              // 11 units
        QStringLiteral("123456789012"),             // 12
        QStringLiteral("1234567890123"),            // 13
        QStringLiteral("12345678901") + QChar(0x0661), // 12, last unit above U+00FF
        QStringLiteral("12345678901") + QChar(0),      // 12, last unit 0
        QStringLiteral("12345678901") + QChar(0xE9),   // 12, last unit é (a letter)
        QStringLiteral("Ann"),
        QStringLiteral("Siobhán Ó Súilleabháin"),
        QString::fromRawData(reinterpret_cast<const QChar*>(u"raw 1,234"), 9),
        QStringLiteral(" X"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        // Each text is built two ways, from a QString and from a UTF-16 pointer plus length, and
        // both must read back unchanged.
        const CellText made(text);
        EXPECT_EQ(made.view(), QStringView(text));
        EXPECT_EQ(made.toString(), text);
        EXPECT_EQ(made.isEmpty(), text.isEmpty());
        const CellText fromUnits(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        EXPECT_EQ(fromUnits.view(), QStringView(text));

        CellText copy = made;
        CellText moved = std::move(copy);
        // The moved-from copy must read as empty, while the moved-to object keeps the text.
        EXPECT_TRUE(copy.isEmpty());
        EXPECT_EQ(moved.toString(), text);
        for (const QString& other : cases) { // every kind over every kind
            CellText target(other);
            // Copy-assigning over a target of every kind, then move-assigning a temporary, checks
            // each pairing of storage kinds.
            target = moved;
            EXPECT_EQ(target.toString(), text);
            target = CellText(other);
            EXPECT_EQ(target.toString(), other);
        }
    }
}
