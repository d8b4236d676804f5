/*
 * Tests the segment-table helpers: chromosome names, recognising a raw segment row, sorting by
 * chromosome, formatting the number columns in place, and per-cell layout. Two SharedState checks
 * cover the threshold override and the start values. putRow fills a Grid row from column 0 and
 * grows the row count, so each test builds a table of its own shape. Data starts at row 1 because
 * row 0 holds the header.
 */
#include <gtest/gtest.h>

#include <random>

#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// Texts go to columns 0, 1, 2 and so on; the row count is raised to row + 1 only when it is
// smaller, so rows can be added in any order without shrinking the table.
void putRow(Grid& g, int row, std::initializer_list<const char*> cells)
{
    int c = 0;
    for (const char* s : cells)
        g.SetCell(c++, row, QString::fromUtf8(s));
    if (g.RowCount() <= row)
        g.SetRowCount(row + 1);
}

} // namespace

TEST(SegmentTable, ChromosomeNumber)
{
    struct Case { const char* text; int want; };
    // 1 to 22 map to themselves, and X in either case, with blanks or a chr prefix, maps to 23;
    // zero, 24, negative, non-numeric, empty and fractional texts give 0.
    const Case cases[] = {{"1", 1}, {" 7 ", 7}, {"22", 22}, {"23", 23}, {"X", 23}, {"x", 23},
                          {"chrX", 23}, {" X", 23}, {"0", 0}, {"24", 0}, {"-1", 0},
                          {"abc", 0}, {"", 0}, {"1.5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChromosomeNumber(QString::fromLatin1(c.text)), c.want);
    }
}

TEST(SegmentTable, SegmentRowsAcceptBlanksAroundCellsAndXChromosomes)
{
    // Grid(7, 1) starts with seven columns and only the header row.
    Grid g(7, 1);
    // Ann has a sixth column and blanks around several cells and still counts; Cy shows that a
    // grouped start is refused, Dee that the decimal separator must be the locale's, Eve that an
    // empty chromosome is refused.
    putRow(g, 1, {"Ann", " 1", " 100", "200 ", " 5.5 ", "300"});
    putRow(g, 2, {"Bob", " X", "100", "200", "5.5", "300"});
    putRow(g, 3, {"Cy", "2", "1,000", "2000", "5.5"});
    putRow(g, 4, {"Dee", "2", "100", "200", "5,5"});
    putRow(g, 5, {"Eve", "", "100", "200", "5.5"});
    EXPECT_TRUE(IsSegmentRow(g, 1, english));
    EXPECT_TRUE(IsSegmentRow(g, 2, english));
    EXPECT_FALSE(IsSegmentRow(g, 3, english)) << "raw files carry no thousands separators";
    EXPECT_FALSE(IsSegmentRow(g, 4, english)) << "a decimal comma is not this locale's";
    EXPECT_TRUE(IsSegmentRow(g, 4, QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_FALSE(IsSegmentRow(g, 5, english));
}

TEST(SegmentTable, ChromosomeSortPutsTwoBeforeTenAndXAfter22)
{
    SharedState s;
    initialiseState(s, english);
    Grid& g = s.tmsGrid;
    const char* chr[] = {"X", "10", "2", "22", "1", "chrX", "9"};
    for (int i = 0; i < 7; ++i)
        putRow(g, i + 1, {"n", chr[i], "1", "2", "3"});
    // The expected order is numeric, not textual, so 2 precedes 10; X and chrX both read as 23 and
    // take the last two places in either order.
    g.SortData(ColChr, SortDirection::Ascending);
    QStringList got;
    // Row 0 is the header, so collection starts at row 1.
    for (int r = 1; r < g.RowCount(); ++r)
        got << g.Cell(ColChr, r);
    EXPECT_EQ(got.mid(0, 5), QStringList({"1", "2", "9", "10", "22"}));
    EXPECT_TRUE(got.mid(5).contains("X") && got.mid(5).contains("chrX"));
}

TEST(SegmentTable, FormatTableNumbersFormatsMatchingRowsOnly)
{
    Grid g(7, 1);
    // Ann's row matches and has each number column padded to width 12 and grouped; Bob's total X
    // and Cy's grouped total keep their rows from being formatted.
    putRow(g, 1, {"Ann", "1", "123456789", "123556789", "7.5", "1200", "12.00"});
    putRow(g, 2, {"Bob", "1", "100", "200", "8", "300", "X"});
    putRow(g, 3, {"Cy", "1", "100", "200", "8", "300", "1,000.00"});
    FormatTableNumbers(g, english);
    EXPECT_EQ(g.Cell(ColStart, 1), " 123,456,789");
    EXPECT_EQ(g.Cell(ColEnd, 1), " 123,556,789");
    EXPECT_EQ(g.Cell(ColCM, 1), "        7.50");
    EXPECT_EQ(g.Cell(ColSNPs, 1), "       1,200");
    // The total is shown with two decimals and the SNP count with none, whatever the raw text had.
    EXPECT_EQ(g.Cell(ColTotal, 1), "       12.00");
    EXPECT_EQ(g.Cell(ColStart, 2), "100") << "non-matching rows keep raw numbers";
    EXPECT_EQ(g.Cell(ColTotal, 3), "1,000.00") << "a total with a separator no longer reads";
    EXPECT_EQ(g.Cell(ColName, 1), "Ann");
}

// Thousands of distinct cM values, SNP counts and totals, recurring in no order: every cell
// is formatted as its own value would be, however the texts meet in the formatter.
TEST(SegmentTable, FormatTableNumbersGivesEachRecurringTextItsOwnValue)
{
    // 20000 rows drawn from 9000 values make each cM, SNP and total text recur many times in
    // random order, so any reuse of an earlier result must still match the row at hand.
    Grid g(7, 1);
    std::mt19937 rng(3);
    const int rows = 20000;
    g.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        const int v = int(rng() % 9000);
        g.SetCell(ColName, r, QStringLiteral("Ann"));
        g.SetCell(ColChr, r, QStringLiteral("1"));
        g.SetCell(ColStart, r, QString::number(v * 1000));
        g.SetCell(ColEnd, r, QString::number(v * 1000 + 5));
        g.SetCell(ColCM, r, QString::number(v / 100.0, 'f', 2));
        g.SetCell(ColSNPs, r, QString::number(v));
        g.SetCell(ColTotal, r, QString::number(v / 10.0, 'f', 1));
    }
    // The raw copy is needed because FormatTableNumbers rewrites the cells in place.
    const Grid raw = g;
    FormatTableNumbers(g, english);
    for (int r = 1; r <= rows; ++r) {
        // Each expected text is built by formatN from the raw cell, 12 wide, with two decimals for
        // cM and total and none for SNPs; ASSERT stops at the first bad row of the 20000.
        ASSERT_EQ(g.Cell(ColCM, r), formatN(raw.Cell(ColCM, r).toDouble(), 12, 2, english)) << r;
        ASSERT_EQ(g.Cell(ColSNPs, r), formatN(raw.Cell(ColSNPs, r).toDouble(), 12, 0, english)) << r;
        ASSERT_EQ(g.Cell(ColTotal, r), formatN(raw.Cell(ColTotal, r).toDouble(), 12, 2, english)) << r;
    }
}

TEST(SegmentTable, CellLayout)
{
    Grid g(7, 3);
    // A colour set on row 1's name cell is the one that later shows as the font colour of another
    // cell in that row.
    g.SetDefaultRowHeight(24);
    g.SetColor(ColName, 1, 0xFFD167FE);
    CellLayout header;
    // Row 0 gets the header layout whatever the column: a fixed fill, bold, centred, size 12.
    tmsGridGetCellLayout(g, false, 3, 0, header);
    EXPECT_EQ(header.fill, 0xFFC0C0C0u);
    EXPECT_TRUE(header.fontStyles & StyleBold);
    EXPECT_EQ(header.align, CellAlign::Center);
    EXPECT_EQ(header.fontSize, 12);

    // The name leads, the chromosome is centred and all five number columns trail.
    const CellAlign aligns[] = {CellAlign::Leading, CellAlign::Center, CellAlign::Trailing,
                                CellAlign::Trailing, CellAlign::Trailing, CellAlign::Trailing,
                                CellAlign::Trailing};
    for (int c = 0; c < 7; ++c) {
        CellLayout l;
        tmsGridGetCellLayout(g, false, c, 2, l);
        EXPECT_EQ(l.align, aligns[c]) << c;
        EXPECT_EQ(l.fill, 0u) << "unselected rows keep their cell colours";
    }
    // Once row 1 is selected its cells turn bold, and the second argument decides the colours:
    // with true, the row's stored colour becomes the font colour on the other fill.
    g.SetRowSelect(1, true);
    CellLayout before, after;
    tmsGridGetCellLayout(g, false, 2, 1, before);
    EXPECT_EQ(before.fontColor, 0xFF000000u);
    EXPECT_EQ(before.fill, 0xFFFFFFFFu);
    EXPECT_TRUE(before.fontStyles & StyleBold);
    tmsGridGetCellLayout(g, true, 2, 1, after);
    EXPECT_EQ(after.fontColor, 0xFFD167FEu);
    EXPECT_EQ(after.fill, 0xFF000000u);
}

TEST(SharedState, CommandLineOverride)
{
    // The override is switched on by each list holding /override, leftovers or -ovr, and not by an
    // empty list or a program name with a file name.
    EXPECT_FALSE(parseThresholdOverride({}));
    EXPECT_FALSE(parseThresholdOverride({"velt", "file.csv"}));
    EXPECT_TRUE(parseThresholdOverride({"/override"}));
    EXPECT_TRUE(parseThresholdOverride({"leftovers"}));
    EXPECT_TRUE(parseThresholdOverride({"x", "-ovr"}));
}

TEST(SharedState, StartValues)
{
    SharedState s;
    initialiseState(s, english);
    // initialiseState gives a 5.0 threshold, single output with row deletion, the ICW file entry
    // off, a header from Name to Total and row 1 selected; chromosome lengths are indexed by
    // number with X at 23.
    EXPECT_EQ(s.MainForm.lblStatus, "Status: ");
    EXPECT_EQ(s.Threshold, 5.0f);
    EXPECT_TRUE(s.MainForm.Settings.DeleteRows);
    EXPECT_EQ(s.MainForm.Settings.Output, OutputMode::Single);
    EXPECT_FALSE(s.MainForm.MMFileICWEnabled);
    EXPECT_EQ(s.tmsGrid.Cell(0, 0), "Name");
    EXPECT_EQ(s.tmsGrid.Cell(6, 0), "Total");
    EXPECT_EQ(s.tmsGrid.ColWidth(3), 90);
    EXPECT_EQ(s.ChromosomeLength[23], 155000000);
    EXPECT_EQ(s.ChromosomeLength[1], 249000000);
    EXPECT_TRUE(s.tmsGrid.RowSelect(1));
}
