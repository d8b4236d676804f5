/*
 * Tests the browser windows' logic without any widgets. That covers bar and label rectangles in
 * design units, and the per-chromosome pass that turns selected table rows into bars and counts.
 * It also covers the names list (fill, checks, find, keys, cell look), the hit index for pointing
 * at bars, key-to-chromosome stepping, the closing question and RowCache refreshing. Tables come
 * from the Table fixture, which selects every row unless told otherwise.
 */
#include <random>

#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "browsers/BrowserLogic.h"
#include "colours/Hsl.h"
#include "colours/Painting.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;
using velt::test::Table;
using velt::test::Row;
using velt::test::english;
using velt::test::names;

TEST(BrowserLayout, BarsAndLabelsInDesignUnits)
{
    struct Case {
        int chromosome;
        QRectF bar, number, count;
        QString name;
    };
    // Each chromosome sits 32 units below the previous one: chromosome 13 is at 8 + 12 × 32 = 392.
    // Bar widths differ per chromosome, and X's bar starts at 711 while its labels start at 712.
    // Numbers outside 1 to 23 give empty rectangles and an empty name.
    const Case cases[] = {
        {1, {32, 8, 601, 25}, {8, 8, 20, 25}, {32, 8, 57, 25}, "1"},
        {13, {32, 392, 278, 25}, {8, 392, 20, 25}, {32, 392, 57, 25}, "13"},
        {22, {32, 680, 111, 25}, {8, 680, 20, 25}, {32, 680, 57, 25}, "22"},
        {23, {32, 711, 376, 25}, {8, 712, 20, 25}, {32, 712, 57, 25}, "X"}, // X's bar one above its labels
        {0, {}, {}, {}, ""},
        {24, {}, {}, {}, ""},
        {-5, {}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chromosome);
        EXPECT_EQ(chromosomeBarRect(c.chromosome), c.bar);
        EXPECT_EQ(numberLabelRect(c.chromosome), c.number);
        EXPECT_EQ(countLabelRect(c.chromosome), c.count);
        EXPECT_EQ(chromosomeName(c.chromosome), c.name);
    }
    EXPECT_EQ(detailBarRect(), QRectF(10, 10, 538, 419));
}

TEST(BrowserLayout, SegmentBarsFromPositionsAndLanes)
{
    struct Case {
        const char* what;
        double w, h;
        int lane, lanes;
        double offset;
        long long start, end, length;
        QRectF expected;
    };
    // Lane height is the bar height divided by the lane count, computed as float. The top is lane
    // × lane height plus the offset, and x and width scale start and end by width / length.
    const float lane25 = float(25.0 / 25);
    const float lane418 = float(419.0 / 418);
    // For example, 0-50 of a 200-long chromosome in a 376-wide bar is 94 wide. A zero length or
    // zero lane count gives an empty rectangle.
    const Case cases[] = {
        {"one name fills 0.01 to 25.01", 601, 25, 0, 1, 0.01, 0, 1000, 1000, {0, float(0.01), 601, 25}},
        {"25 names: lanes of 1", 601, 25, 24, 25, 0.01, 0, 1000, 1000, {0, float(24 * double(lane25) + 0.01), 601, 1}},
        {"418 in the single view", 538, 419, 417, 418, 0, 0, 10, 10,
         {0, float(417 * double(lane418)), 538, lane418}},
        {"start 0 at the left end", 376, 25, 0, 2, 0.01, 0, 50, 200, {0, float(0.01), float(376.0 * 50 / 200), float(12.5)}},
        {"end = length at the right end", 111, 25, 1, 2, 0.01, 150, 200, 200,
         {float(150.0 * 111 / 200), float(12.5 + 0.01), float(50.0 * 111 / 200), float(12.5)}},
        {"no length", 100, 25, 0, 1, 0, 0, 10, 0, {}},
        {"no lanes", 100, 25, 0, 0, 0, 0, 10, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF r = segmentBarRect(c.w, c.h, c.lane, c.lanes, c.offset, c.start, c.end, c.length);
        EXPECT_EQ(r, c.expected);
    }
    // Positions far beyond 32 bits of the product still land inside the bar.
    const QRectF big = segmentBarRect(601, 25, 0, 1, 0.01, 0, 248'956'422, 248'956'422);
    EXPECT_FLOAT_EQ(float(big.right()), 601.0f);
}

TEST(BrowserPass, LanesCountsAndTheRowsThatDoNotRead)
{
    Table t({
        {"Ann", "1", "0", "1000", "10.00", "500"},
        {"Bob", "1", "500", "600", "7.00", "300"},
        {"ann", "2", "100", "200", "6.00", "300"}, // letter case differs: still Ann's
        {"Ann", "x", "10", "20", "5.00", "100"},
        {"Ann", "chrX", "30", "40", "5.00", "100"},
        {"Bob", "1", "abc", "600", "7.00", "300"}, // position does not read
        {"Bob", "25", "1", "2", "7.00", "300"},    // no such chromosome
        {"Bob", "", "1", "2", "7.00", "300"},
        {"Cy", "3", "1", "2", "7.00", "300"}, // not checked
    });
    t.s.tmsGrid.SetRowSelect(2, true);
    // With length 1000, Ann's 0-1000 segment spans the whole 601-wide bar.
    t.s.ChromosomeLength[1] = 1000;
    // Two names give two lanes of 12.5. Chromosome 1 counts Ann and Bob but not Bob's unreadable
    // row. "x" and "chrX" both count as X, while chromosome 25, a blank chromosome and unchecked
    // Cy count nowhere.
    const BrowserPass pass = browserPass(t.s, {"Ann", "Bob"});
    ASSERT_TRUE(pass.drawn);
    EXPECT_EQ(pass.counts[1], 2);
    EXPECT_EQ(pass.counts[2], 1);
    EXPECT_EQ(pass.counts[3], 0);
    EXPECT_EQ(pass.counts[23], 2);
    ASSERT_EQ(pass.bars[1].size(), 2u);
    EXPECT_EQ(pass.bars[1][0].laneName, "Ann");
    EXPECT_EQ(pass.bars[1][0].rect, QRectF(0, float(0.01), 601, 12.5));
    EXPECT_EQ(pass.bars[1][1].laneName, "Bob");
    EXPECT_EQ(pass.bars[1][1].rect.top(), double(float(12.5 + 0.01)));
    ASSERT_EQ(pass.bars[2].size(), 1u);
    EXPECT_EQ(pass.bars[2][0].laneName, "Ann"); // the listed name, not the cell's
    EXPECT_EQ(pass.bars[2][0].row, 3);
    EXPECT_EQ(pass.bars[23].size(), 2u);
    EXPECT_EQ(pass.bars[1][0].description, "Chromosome 1: 0 - 1000, 10.00 cM");
    EXPECT_EQ(pass.bars[23][0].description, "Chromosome X: 10 - 20, 5.00 cM");
    EXPECT_EQ(pass.bars[1][0].fill, displayColor(t.s, t.s.NameList.indexOf("Ann")));
    EXPECT_FLOAT_EQ(pass.bars[1][0].outline, 0.2f);

    t.s.MainForm.Settings.Borders = false;
    // Turning Borders off drops the outline to 0.
    EXPECT_FLOAT_EQ(browserPass(t.s, {"Ann"}).bars[1][0].outline, 0.0f);
}

TEST(BrowserPass, OnlySelectedRowsAndAtMost25Names)
{
    std::vector<Row> rows;
    for (const QString& n : names(26))
        rows.push_back({n, "1", "1", "2", "5.00", "10"});
    // 26 names, one row each, with only the first 25 rows selected.
    Table t(rows, false);
    for (int r = 1; r <= 25; ++r)
        t.s.tmsGrid.SetRowSelect(r, true);
    const std::vector<QString> all = names(26);

    const BrowserPass twentyFive = browserPass(t.s, std::vector<QString>(all.begin(), all.begin() + 25));
    EXPECT_TRUE(twentyFive.drawn);
    EXPECT_EQ(twentyFive.bars[1].size(), 25u);
    // 25 lanes share a height of 25, so each is 1 high.
    EXPECT_DOUBLE_EQ(twentyFive.bars[1][24].rect.height(), 1.0);

    t.s.tmsGrid.SetRowSelect(26, true);
    const BrowserPass tooMany = browserPass(t.s, all);
    // 26 names is over the limit of 25: nothing is drawn, but the counts are still filled.
    EXPECT_FALSE(tooMany.drawn);
    EXPECT_TRUE(tooMany.bars[1].empty());
    EXPECT_EQ(tooMany.counts[1], 26); // counted all the same
}

TEST(BrowserNames, ShownNamesAreDistinctSortedAndFirstSpelt)
{
    Table t({
        {"bob", "1", "1", "2"},
        {"Ann", "X", "1", "2"},
        {"BOB", "x", "1", "2"},
        {"Cy", "1", "1", "2"},
        {"Dee", "X ", "1", "2"},
    });
    t.s.tmsGrid.SetRowSelect(4, false); // Cy
    // Names are distinct without regard to case and sorted, and each is shown with its first
    // spelling, "bob" rather than "BOB". Unselected Cy is left out.
    EXPECT_EQ(shownNames(t.s), (std::vector<QString>{"Ann", "bob", "Dee"}));
    const QString x = QStringLiteral("X");
    // With chromosome X given, "X " still counts but "x" does not.
    EXPECT_EQ(shownNames(t.s, &x), (std::vector<QString>{"Ann", "Dee"})); // "x" is not X here
}

TEST(NamesList, FillingChecksTheFirstNamesAndTheHeader)
{
    struct Case {
        const char* window;
        NamesListKind kind;
        int names;
        int checked;
        bool header;
    };
    // The browser checks at most 10 names, and its header is checked only when all are. The detail
    // view checks up to 418, with the header checked only up to 416 names.
    const Case cases[] = {
        {"browser", BrowserNamesKind, 0, 0, true},     {"browser", BrowserNamesKind, 10, 10, true},
        {"browser", BrowserNamesKind, 11, 10, false},  {"detail", DetailNamesKind, 416, 416, true},
        {"detail", DetailNamesKind, 417, 417, false},  {"detail", DetailNamesKind, 418, 418, false},
        {"detail", DetailNamesKind, 419, 418, false},
    };
    Table t({{"Ann", "1", "1", "2"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << " " << c.names);
        Grid g;
        createNamesList(g);
        fillNamesList(g, names(c.names), c.kind, t.s);
        EXPECT_EQ(g.RowCount(), c.names + 1);
        EXPECT_EQ(g.Cell(0, 0), "Name");
        EXPECT_EQ(g.ColWidth(0), 200);
        EXPECT_EQ(g.ColWidth(1), 24);
        EXPECT_EQ(int(collectCheckedNames(g).size()), c.checked);
        EXPECT_TRUE(g.IsHeaderCheckBox(1, 0));
        EXPECT_EQ(g.CheckBoxState(1, 0), c.header);
        // The first unchecked row is the one right after the last checked name.
        if (c.names > c.checked)
            EXPECT_FALSE(g.CheckBoxState(1, c.checked + 1));
    }
    EXPECT_EQ(countText(10, 57), "10 / 57 checked");
    EXPECT_EQ(countText(0, 0), "0 / 0 checked");
}

TEST(NamesList, NameCellsCarryTheDisplayColorAtTheLuminance)
{
    Table t({{"Ann", "1", "1", "2"}, {"Bob", "1", "1", "2"}});
    for (int luminance : {10, 30, 75}) {
        t.s.MainForm.tbLuminance = luminance;
        Grid g;
        createNamesList(g);
        fillNamesList(g, {"Ann", "Bob"}, BrowserNamesKind, t.s);
        // The stored colour is made opaque before conversion. Lightness follows the slider as (100
        // - luminance) / 100, and the hue stays that of Bob's generated colour.
        const Hsl base = ColorToHSL(0xFF000000u | g.Color(0, 2));
        const Hsl generated = ColorToHSL(nameColor(t.s, "Bob"));
        EXPECT_NEAR(base.l, (100 - luminance) / 100.0, 0.01);
        EXPECT_NEAR(base.h, generated.h, 0.01);
        // Bob is row 2 of the list but index 1 in NameList.
        EXPECT_EQ(g.Color(0, 2), displayColor(t.s, 1));
    }
}

TEST(NamesList, SelectionStepCheckAllAndMultiSelect)
{
    Table t({{"Ann", "1", "1", "2"}});
    for (const NamesListKind& kind : {BrowserNamesKind, DetailNamesKind}) {
        Grid g;
        createNamesList(g);
        fillNamesList(g, names(30), kind, t.s);
        const bool header = g.CheckBoxState(1, 0);
        // Checking or unchecking all moves the header box only for kinds with ctrlKeysSetHeader;
        // other kinds keep it as it was.
        setAllChecks(g, false, kind);
        EXPECT_TRUE(collectCheckedNames(g).empty());
        EXPECT_EQ(g.CheckBoxState(1, 0), kind.ctrlKeysSetHeader ? false : header);
        setAllChecks(g, true, kind);
        EXPECT_EQ(collectCheckedNames(g).size(), 30u);
        EXPECT_EQ(g.CheckBoxState(1, 0), kind.ctrlKeysSetHeader ? true : header);

        setAllChecks(g, false, kind);
        g.SetSelectionMode(SelectionMode::DisjunctRows);
        for (int r : {2, 5, 9})
            g.SetRowSelect(r, true);
        // A step without the multi-select flag returns false and checks nothing.
        EXPECT_FALSE(namesSelectionStep(g, false)); // the window clears instead
        EXPECT_TRUE(collectCheckedNames(g).empty());
        EXPECT_TRUE(namesSelectionStep(g, true));
        // Selected rows 2, 5 and 9 hold names N001, N004 and N008, since row r shows name r-1. The
        // step checks them and then clears the selection.
        EXPECT_EQ(collectCheckedNames(g), (std::vector<QString>{"N001", "N004", "N008"}));
        EXPECT_EQ(g.RowSelectionCount(), 0);
    }
    EXPECT_EQ(namesHeaderText(true), "Name (Multi-Select)");
    EXPECT_EQ(namesHeaderText(false), "Name");
}

TEST(NamesList, FindAndFindNextIgnoreCaseAndDoNotWrap)
{
    Table t({{"Ann", "1", "1", "2"}});
    Grid g;
    createNamesList(g);
    fillNamesList(g, {"Al Smithers", "Bob", "John Smith", "Zed"}, BrowserNamesKind, t.s);
    NameFinder f;
    // Matching ignores case and finds "smi" inside "Al Smithers" and "John Smith". After the last
    // match, findNext returns -1 once, then starts again from row 1.
    EXPECT_EQ(f.findFirst(g, "smi"), 1);
    EXPECT_EQ(f.findNext(g), 3);
    EXPECT_EQ(f.findNext(g), -1); // "No more matches"
    EXPECT_EQ(f.findNext(g), 1);  // and the next starts again at the top
    EXPECT_EQ(f.findFirst(g, ""), -1);
    EXPECT_EQ(f.findFirst(g, "xyz"), -1);
    EXPECT_EQ(NameFinder::notFoundMessage(""), "\"\" not found");
}

TEST(NamesList, CellLook)
{
    Grid g;
    createNamesList(g);
    g.SetRowCount(3);
    g.SetCell(0, 1, "Ann");
    g.SetColor(0, 1, 0xFF112233);
    g.SetRowSelect(1, true);
    CellLayout header, plain, check, selected;
    // Header, plain name, check column and selected row cells are laid out at row height 22.
    namesCellLayout(g, 0, 0, 22, header);
    namesCellLayout(g, 0, 2, 22, plain);
    namesCellLayout(g, 1, 2, 22, check);
    namesCellLayout(g, 1, 1, 22, selected);
    EXPECT_EQ(header.align, CellAlign::Center);
    EXPECT_EQ(header.fontSize, 11);
    EXPECT_EQ(header.fontColor, 0xFF808080u);
    EXPECT_TRUE(header.fontStyles & StyleBold);
    EXPECT_EQ(plain.align, CellAlign::Leading);
    EXPECT_EQ(check.align, CellAlign::Center);
    EXPECT_EQ(plain.fill, 0u);
    EXPECT_EQ(selected.fill, 0xFF696969u);
    // A selected row takes the fixed fill, and its text takes the cell's own colour.
    EXPECT_EQ(selected.fontColor, 0xFF112233u);
}

TEST(DetailPass, OnlyExactChromosomeTextAndCaseBlindNames)
{
    Table t({
        {"Ann", "X", "1,000", "2,000", "   12.50", "     1,234"},
        {"ann", " X ", "3,000", "4,000", "7.00", "10"},
        {"Ann", "x", "1", "2", "7.00", "10"}, // lower case: not this view's X
        {"Bob", "X", "5", "6", "7.00", "10"}, // not checked
        {"Ann", "X", "zz", "6", "7.00", "10"}, // does not read
    });
    t.s.NameTotalCM[std::size_t(t.s.NameList.indexOf("Ann"))] = 1234.5f;
    t.s.ChromosomeLength[23] = 4000;
    // Only rows whose chromosome text is exactly X after trimming blanks, whose name matches Ann
    // without regard to case, and whose positions read, become bars. One name fills the full
    // height of 419. 1,000-2,000 on a 4,000 length gives x = 538 × 1000 / 4000 = 134.5.
    const std::vector<SegmentBar> bars = detailPass(t.s, 23, {"Ann"});
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].rect, QRectF(float(538 * 1000.0 / 4000), 0, float(538 * 1000.0 / 4000), 419));
    EXPECT_EQ(bars[1].laneName, "Ann");
    EXPECT_DOUBLE_EQ(bars[1].rect.right(), 538);
    // The cM cell as it stands, blanks included.
    EXPECT_EQ(bars[0].description, " Ann     12.50 cM     1,234 SNPs  starting at 1,000   Total: 1,234.50 cM");
    // Fields are padded but never cut, and "%1" is copied as text rather than treated as a
    // placeholder.
    EXPECT_EQ(detailDescription("A very long name", "12345678901", 5, 0, 0, english),
              "A very long name12345678901 cM         5 SNPs  starting at  0   Total: 0.00 cM");
    EXPECT_EQ(detailDescription("%1", "%2", 1, 2, 3, english),
              "  %1        %2 cM         1 SNPs  starting at  2   Total: 3.00 cM");
    EXPECT_TRUE(detailPass(t.s, 24, {"Ann"}).empty());
    EXPECT_EQ(detailStatusText(23), "Chromosome: X");
    EXPECT_EQ(detailStatusText(7), "Chromosome: 7");
    EXPECT_EQ(detailCaption(23), "Browsing Chromosome X");
}

// 3000 random bars over 41 lanes, 2000 random points. The index must return the last bar in the
// list that contains the point, with the left and top edges inside and the right and bottom edges
// outside. The linear scan below gives the reference answer.
TEST(HitIndex, TopmostBarUnderThePointAgreesWithAScan)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, 538), w(0.5, 60);
    std::uniform_int_distribution<int> lane(0, 40);
    std::vector<SegmentBar> bars(3000);
    const double lh = 419.0 / 41;
    for (SegmentBar& b : bars)
        b.rect = QRectF(x(rng), lane(rng) * lh, w(rng), lh);
    SegmentHitIndex index;
    index.rebuild(bars, 419);
    for (int i = 0; i < 2000; ++i) {
        const QPointF p(x(rng), std::uniform_real_distribution<double>(0, 419)(rng));
        int expected = -1;
        for (int j = 0; j < int(bars.size()); ++j) {
            const QRectF& r = bars[std::size_t(j)].rect;
            if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
                expected = j;
        }
        ASSERT_EQ(index.hit(bars, p), expected) << p.x() << "," << p.y();
    }
    EXPECT_EQ(index.hit(bars, QPointF(10, -1)), -1);
    // y = 419 is the bottom edge of the area, so nothing is hit there.
    EXPECT_EQ(index.hit(bars, QPointF(10, 419)), -1);
}

TEST(BrowserKeys, NamesListKeys)
{
    const auto ctrl = Qt::ControlModifier, alt = Qt::AltModifier, none = Qt::NoModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        NamesKey browser, detail;
    };
    // Modifiers must match exactly: Ctrl+Shift+A repopulates instead of checking all. The two
    // kinds differ only on Ctrl+Home and Ctrl+End, which the detail list ignores.
    const Case cases[] = {
        {Qt::Key_A, ctrl, NamesKey::CheckAll, NamesKey::CheckAll},
        {Qt::Key_A, none, NamesKey::Repopulate, NamesKey::Repopulate},
        {Qt::Key_A, ctrl | Qt::ShiftModifier, NamesKey::Repopulate, NamesKey::Repopulate},
        {Qt::Key_N, ctrl, NamesKey::UncheckAll, NamesKey::UncheckAll},
        {Qt::Key_N, alt, NamesKey::Repopulate, NamesKey::Repopulate},
        {Qt::Key_C, alt, NamesKey::Clear, NamesKey::Clear},
        {Qt::Key_C, ctrl, NamesKey::Consumed, NamesKey::Consumed},
        {Qt::Key_F, alt, NamesKey::Find, NamesKey::Find},
        {Qt::Key_R, alt, NamesKey::Repopulate, NamesKey::Repopulate},
        {Qt::Key_R, none, NamesKey::Consumed, NamesKey::Consumed},
        {Qt::Key_F3, Qt::ShiftModifier, NamesKey::FindNext, NamesKey::FindNext},
        {Qt::Key_F5, none, NamesKey::BordersOff, NamesKey::BordersOff},
        {Qt::Key_F6, none, NamesKey::BordersOn, NamesKey::BordersOn},
        {Qt::Key_F8, none, NamesKey::MultiSelect, NamesKey::MultiSelect},
        {Qt::Key_Home, ctrl, NamesKey::First, NamesKey::None},
        {Qt::Key_End, none, NamesKey::Last, NamesKey::Last},
        {Qt::Key_End, ctrl, NamesKey::Last, NamesKey::None},
        {Qt::Key_B, none, NamesKey::None, NamesKey::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " " << int(c.mods));
        EXPECT_EQ(namesKey(c.key, c.mods, BrowserNamesKind), c.browser);
        EXPECT_EQ(namesKey(c.key, c.mods, DetailNamesKind), c.detail);
    }
}

TEST(BrowserKeys, SingleViewStepsThroughTheChromosomes)
{
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int from, to;
    };
    // Ctrl+PageDown and Ctrl+PageUp step and wrap between 23 and 1. Ctrl+Home, Alt+F1 and Ctrl+End
    // jump to 1 or 23. Any other modifier gives 0, meaning no step.
    const Case cases[] = {
        {Qt::Key_PageDown, ctrl, 22, 23}, {Qt::Key_PageDown, ctrl, 23, 1}, {Qt::Key_PageDown, ctrl, 5, 6},
        {Qt::Key_PageUp, ctrl, 1, 23},    {Qt::Key_PageUp, ctrl, 23, 22},  {Qt::Key_Home, ctrl, 17, 1},
        {Qt::Key_End, ctrl, 4, 23},       {Qt::Key_F1, Qt::AltModifier, 9, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 5, 0}, {Qt::Key_PageDown, ctrl | Qt::ShiftModifier, 5, 0},
        {Qt::Key_F1, Qt::NoModifier, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.key << " from " << std::dec << c.from);
        EXPECT_EQ(detailChromosomeKey(c.key, c.mods, c.from), c.to);
    }
}

TEST(BrowserClosing, AllSelectedResetsWithoutAsking)
{
    Table t({{"Ann", "1", "1", "2"}, {"Bob", "1", "1", "2"}, {"Cy", "1", "1", "2"}});
    // Every row is selected, so closing asks nothing, and resetting leaves only row 1 selected.
    EXPECT_FALSE(closingNeedsQuestion(t.s.tmsGrid));
    resetTableSelection(t.s.tmsGrid);
    EXPECT_EQ(t.s.tmsGrid.SelectedRows(), std::vector<int>{1});
    t.s.tmsGrid.SetRowSelect(3, true);
    EXPECT_TRUE(closingNeedsQuestion(t.s.tmsGrid));
}

TEST(RowCache, ReadsRowsOnceAndAgainAfterTheTableChanged)
{
    Table t({
        {"Ann", "1", "1", "2"}, {"Bob", "01", "1", "2"}, {"Ann", " 7 ", "1", "2"}, {"Bob", "X", "1", "2"},
        {"Ann", "23", "1", "2"},
    });
    RowCache cache(t.s.tmsGrid);
    cache.ensure(t.s);
    struct Case {
        int row, chromosome;
        bool exact;
    };
    // "01" reads as chromosome 1 but not exactly, " 7 " reads exactly once blanks are trimmed, and
    // "23" is chromosome 23 but not an exact X.
    for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{3, 7, true}, Case{4, 23, true}, Case{5, 23, false}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(cache.chromosome(c.row), c.chromosome);
        EXPECT_EQ(cache.exactChromosome(c.row), c.exact);
    }
    EXPECT_EQ(browserPass(t.s, {"Ann"}, cache).counts[1], 1);
    t.s.tmsGrid.SetCell(ColName, 2, "Ann"); // the table changed: read again
    // The cache sees the cell change and reads again: row 2 is now Ann's, so chromosome 1 counts
    // 2.
    EXPECT_EQ(browserPass(t.s, {"Ann"}, cache).counts[1], 2);
    {
        GridUpdate update(t.s.tmsGrid); // reported as a reset, not as a cell change
        t.s.tmsGrid.SetCell(ColName, 1, "Bob");
        t.s.tmsGrid.SetRowSelect(3, false);
    }
    // After the update scope ends, row 1 belongs to Bob and row 3 is unselected, so Ann counts 1
    // on chromosome 1 and none on 7.
    EXPECT_EQ(browserPass(t.s, {"Ann"}, cache).counts[1], 1);
    EXPECT_EQ(browserPass(t.s, {"Ann"}, cache).counts[7], 0);
    const QString x = QStringLiteral("X");
    // Row 5's "23" is not exact X text, so only Bob's row 4 shows under X.
    EXPECT_EQ(shownNames(t.s, &x), std::vector<QString>{"Bob"});
}
