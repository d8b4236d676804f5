/*
 * Tests GridModel, GridView and the QtDialogs helpers against a real Grid, with Qt Test driving
 * shown widgets. GridModel maps grid row r to model row r-1, and grid row 0 becomes the horizontal
 * header. ViewFixture shows a 400 by 300 view over a 3-column grid with 30 data rows, and it
 * clicks rows and headers by converting with GridModel::modelRow and gridRow. Tests then check
 * that selection, sort keys, scrolling, widths and colours agree on both sides. Dialog tests queue
 * their action with whenModal before calling, because a dialog's exec() blocks until the dialog
 * closes.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "platform/Grid.h"
#include "platform/GridModel.h"
#include "platform/GridView.h"
#include "platform/QtDialogs.h"

using namespace velt;

namespace {

// A grid with a header row "H0".."Hn" and data cells "r<row>c<col>".
void fill(Grid& g, int cols, int dataRows)
{
    // Counts are set before writing so every SetCell lands inside the grid; dataRows + 1 leaves
    // room for header row 0. fill(g, 3, 4) gives H0 to H2 and r1c0 to r4c2.
    g.SetColumnCount(cols);
    g.SetRowCount(dataRows + 1);
    for (int c = 0; c < cols; ++c) {
        g.SetCell(c, 0, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= dataRows; ++r)
            g.SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
}

// Runs `act` on the next modal dialog once it is up; the dialog's exec() then returns.
void whenModal(std::function<void(QWidget*)> act)
{
    // The timer polls every 10 ms because the dialog only appears once the code under test calls
    // exec(), after whenModal has returned. It stops and frees itself on its first hit, so act
    // runs once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

struct ViewFixture : ::testing::Test {
    Grid grid;
    std::unique_ptr<GridView> view;

    void SetUp() override
    {
        fill(grid, 3, 30);
        view = std::make_unique<GridView>(&grid);
        view->resize(400, 300);
        view->show();
        // Waiting for exposure ensures visualRect and mouse clicks hit rows that have actually
        // been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QPoint rowPoint(int gridRow) const
    {
        // Returns the centre of column 1 of a grid row, after converting that row to its model
        // row.
        return view->visualRect(view->model()->index(GridModel::modelRow(gridRow), 1)).center();
    }
    void click(int gridRow, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, rowPoint(gridRow));
    }
    void clickHeader(int col, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* h = view->horizontalHeader();
        // Aims at the middle of the section, clear of the resize edges and the check box at its
        // left.
        const QPoint p(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    }
    std::vector<int> viewSelectedRows() const
    {
        // Reads the view's own selection and converts it back to grid rows. Sorting the result
        // lets it be compared directly with grid.SelectedRows().
        std::vector<int> rows;
        for (const QModelIndex& i : view->selectionModel()->selectedRows())
            rows.push_back(GridModel::gridRow(i.row()));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace

TEST(GridModel, FollowsGridWithHeaderRowAsHeader)
{
    Grid g;
    fill(g, 3, 4);
    GridModel m(&g);
    // Four data rows give four model rows; header row 0 appears only through headerData.
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), "H2");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "r1c1");
    EXPECT_EQ(m.data(m.index(3, 2), Qt::AccessibleTextRole).toString(), "r4c2");

    // Growing the grid (a write beyond the last column, a longer row count) shows up.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    // Writing column 4 and raising the row count each cause a reset, giving 5 columns and 7 model
    // rows.
    g.SetCell(4, 2, "wide");
    g.SetRowCount(8);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.data(m.index(1, 4)).toString(), "wide");

    // A plain cell edit is a data change of that cell, not a reset.
    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    g.SetCell(0, 3, "edited");
    ASSERT_EQ(changes.count(), 1);
    // Grid row 3 is model row 2.
    EXPECT_EQ(changes[0][0].toModelIndex(), m.index(2, 0));
    EXPECT_EQ(resets.count(), 2);
}

TEST(GridModel, RolesFromCellPropertiesAndLayoutCallback)
{
    Grid g;
    fill(g, 3, 3);
    g.SetColor(0, 1, 0xFFFF0000);
    g.SetFontColor(0, 1, 0xFF00FF00);
    g.SetFontStyles(0, 2, StyleItalic);
    // The callback sets size 12 everywhere. The header gets a grey fill, bold and centring, column
    // 2 gets trailing alignment, and grid row 3 gets a black fill and bold when selected.
    g.OnGetCellLayout = [&g](int col, int row, CellLayout& l) {
        l.fontSize = 12;
        if (row == 0) {
            l.fill = 0xFFC0C0C0;
            l.fontStyles = StyleBold;
            l.align = CellAlign::Center;
        } else if (col == 2) {
            l.align = CellAlign::Trailing;
        }
        if (row == 3 && g.RowSelect(row)) {
            l.fill = 0xFF000000;
            l.fontStyles = StyleBold;
        }
    };
    GridModel m(&g);

    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(m.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().pixelSize(), 12);

    // The cell's own colours show where the callback sets none, and are not reported as
    // the callback's choice (that one decides how a selected row looks).
    const QModelIndex red = m.index(0, 0);
    EXPECT_EQ(m.data(red, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(m.data(red, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::green));
    // No fill came from the callback for this cell, so LayoutFillRole is empty even though the
    // cell has its own colour.
    EXPECT_FALSE(m.data(red, GridModel::LayoutFillRole).isValid());
    EXPECT_FALSE(m.data(red, Qt::TextAlignmentRole).isValid());
    EXPECT_TRUE(m.data(m.index(1, 0), Qt::FontRole).value<QFont>().italic());
    // Trailing alignment is reported together with vertical centring.
    EXPECT_EQ(m.data(m.index(1, 2), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignTrailing | Qt::AlignVCenter));

    EXPECT_FALSE(m.data(m.index(2, 0), Qt::FontRole).value<QFont>().bold());
    // Model row 2 is grid row 3. Once selected, the callback makes it bold and reports its black
    // fill through LayoutFillRole.
    g.SetRowSelect(3, true);
    EXPECT_TRUE(m.data(m.index(2, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m.data(m.index(2, 0), GridModel::LayoutFillRole).value<QColor>(), QColor(Qt::black));
}

TEST(GridModel, CheckBoxesToggleThroughSetDataAndHeaderCarriesDown)
{
    Grid g;
    fill(g, 2, 5);
    g.AddHeaderCheckBox(1);
    for (int r = 1; r <= 3; ++r)
        g.AddCheckBox(1, r);
    g.AddCheckBox(1, 5); // past the gap at row 4: the header box does not reach it
    GridModel m(&g);

    // Column 0 has no boxes, so it is not checkable, has no check state and refuses setData.
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::CheckStateRole).isValid());
    ASSERT_TRUE(m.flags(m.index(1, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));

    // Model (1,1) is grid column 1, row 2.
    EXPECT_TRUE(m.setData(m.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(g.CheckBoxState(1, 2));
    EXPECT_EQ(m.data(m.index(1, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);

    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    // Checking the header carries down through grid rows 1 to 3 but not to row 5, beyond the gap.
    EXPECT_TRUE(m.setHeaderData(1, Qt::Horizontal, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Checked);
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(g.CheckBoxState(1, r)) << r;
    EXPECT_FALSE(g.CheckBoxState(1, 5));
    // One dataChanged signal covers all the carried rows; its bottom-right index is model row 2,
    // which is grid row 3.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][1].toModelIndex(), m.index(2, 1)); // the carried rows repaint
}

TEST(GridModel, NestedBulkUpdateGivesOneReset)
{
    Grid g;
    fill(g, 3, 3);
    GridModel m(&g);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&m, &QAbstractItemModel::dataChanged);
    g.BeginUpdate();
    g.BeginUpdate();
    g.SetRowCount(101);
    for (int r = 1; r <= 100; ++r)
        g.SetCell(0, r, "x");
    g.EndUpdate();
    EXPECT_EQ(resets.count(), 0);
    // This deletion happens inside the outer bracket, so it joins the same single reset.
    g.DeleteRow(1);
    g.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    // 101 rows minus the deleted one and the header row leaves 99 model rows.
    EXPECT_EQ(m.rowCount(), 99);
}

TEST_F(ViewFixture, ClicksSetGridSelectionByMode)
{
    enum Action { Click, CtrlClick, ShiftClick };
    struct Case {
        const char* name;
        velt::SelectionMode mode;
        std::vector<std::pair<Action, int>> clicks;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"single: click replaces", velt::SelectionMode::SingleRow, {{Click, 2}, {Click, 4}}, {4}},
        {"single: ctrl-click replaces too", velt::SelectionMode::SingleRow,
         {{Click, 2}, {CtrlClick, 4}}, {4}},
        {"disjunct: click replaces", velt::SelectionMode::DisjunctRows,
         {{CtrlClick, 2}, {Click, 4}}, {4}},
        {"disjunct: ctrl-click adds", velt::SelectionMode::DisjunctRows,
         {{Click, 2}, {CtrlClick, 4}, {CtrlClick, 6}}, {2, 4, 6}},
        {"disjunct: ctrl-click toggles off", velt::SelectionMode::DisjunctRows,
         {{Click, 2}, {CtrlClick, 4}, {CtrlClick, 2}}, {4}},
        {"disjunct: shift-click extends from the anchor", velt::SelectionMode::DisjunctRows,
         {{Click, 5}, {ShiftClick, 3}}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by every case, so the selection is cleared before each case
        // begins.
        grid.SetSelection({});
        grid.SetSelectionMode(c.mode);
        // Each action becomes a click with no modifier, Ctrl or Shift.
        for (auto [action, row] : c.clicks)
            click(row, action == CtrlClick  ? Qt::ControlModifier
                       : action == ShiftClick ? Qt::ShiftModifier
                                              : Qt::NoModifier);
        // The grid's selection and the view's selection must agree after every case.
        EXPECT_EQ(grid.SelectedRows(), c.selected);
        EXPECT_EQ(viewSelectedRows(), c.selected);
    }

    // A plain click also sets the grid's selection range to the whole row.
    click(7);
    EXPECT_EQ(grid.Selection(), (CellRange{0, 7, 2, 7}));
}

TEST_F(ViewFixture, GridSelectionShowsInViewAndKeysFollowIt)
{
    grid.SetSelectionMode(velt::SelectionMode::DisjunctRows);
    grid.SelectRows(3, 4);
    grid.SetRowSelect(9, true);
    EXPECT_EQ(viewSelectedRows(), (std::vector<int>{3, 4, 9}));

    // Down moves the grid's selection on from its range.
    grid.SetSelection({0, 5, 2, 5});
    // The view needs focus for the key events to reach it.
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{6});

    // A key the window consumes does nothing else.
    std::vector<int> keys;
    // The hook returns true to consume the key. Down is consumed and leaves row 6 selected, while
    // Up is not and moves to row 5; both keys still reach the hook.
    view->onKeyPress = [&keys](QKeyEvent* e) {
        keys.push_back(e->key());
        return e->key() == Qt::Key_Down;
    };
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{6});
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{5});
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Up}));
}

TEST_F(ViewFixture, MouseHooksReportGridRowAndLeaveSelectionOnRightClick)
{
    int doubleClicked = -1;
    QPoint rightAt;
    view->onDoubleClick = [&](int row) { doubleClicked = row; };
    view->onRightClick = [&](const QPoint& p) { rightAt = p; };
    click(3);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowPoint(4));
    EXPECT_EQ(doubleClicked, 4);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowPoint(8));
    // The hook receives the position in global coordinates. The right click leaves the selection
    // at row 4, set by the double-click.
    EXPECT_EQ(rightAt, view->viewport()->mapToGlobal(rowPoint(8)));
    EXPECT_EQ(grid.SelectedRows(), std::vector<int>{4});
}

TEST_F(ViewFixture, HeaderClickSortsOnlyInIndexedMode)
{
    for (int r = 1; r <= 30; ++r) {
        // Column 0 cycles 1, 2, 0, and column 1 falls from 99 to 70, so rows with equal column 0
        // differ in column 1.
        grid.SetCell(0, r, QString::number(r % 3));     // 1,2,0,1,2,0...
        grid.SetCell(1, r, QString::number(100 - r));   // tie breaker, falling
    }
    grid.Mode = SortMode::Normal;
    // In normal mode a header click neither sorts nor records a key, so row 1 keeps its "1".
    clickHeader(0);
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_TRUE(grid.SortIndexes.empty());

    grid.Mode = SortMode::Indexed;
    grid.MultiColumn = true;
    QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
    // In indexed mode the click sorts column 0 ascending, shows up as one model reset, and brings
    // a "0" row to the top.
    clickHeader(0);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(grid.SortIndexes.size(), 1u);
    EXPECT_EQ(grid.Cell(0, 1), "0");
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "0");

    clickHeader(1, Qt::ShiftModifier);
    ASSERT_EQ(grid.SortIndexes.size(), 2u);
    EXPECT_EQ(grid.SortIndexes[1].column, 1);
    // Among rows holding 0 (grid rows 3, 6, … 30) column 1 runs from 97 down to 70, so ascending
    // puts 70 first.
    EXPECT_EQ(grid.Cell(1, 1), "70"); // smallest of the rows holding 0

    // Column 1 was ascending and flips to descending, so all 30 rows run from 99 at the top to 70
    // at the bottom.
    clickHeader(1); // without shift the list starts over, with the key flipped
    ASSERT_EQ(grid.SortIndexes.size(), 1u);
    EXPECT_EQ(grid.Cell(1, 1), "99");
    EXPECT_EQ(grid.Cell(1, 30), "70");
}

TEST_F(ViewFixture, HeaderCheckBoxClickTogglesWithoutSorting)
{
    grid.Mode = SortMode::Indexed;
    grid.AddHeaderCheckBox(0);
    for (int r = 1; r <= 30; ++r)
        grid.AddCheckBox(0, r);
    QHeaderView* h = view->horizontalHeader();
    const int box = view->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // Clicks inside the check indicator at the left of header section 0. This toggles the header
    // box, which carries down to row 30, and no sort key is added even in indexed mode.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(4 + box / 2, h->height() / 2));
    EXPECT_TRUE(grid.CheckBoxState(0, 0));
    EXPECT_TRUE(grid.CheckBoxState(0, 30));
    EXPECT_TRUE(grid.SortIndexes.empty());
}

TEST_F(ViewFixture, WheelNotchScrollsOneRowAndTopRowFollowsBothWays)
{
    const int rowHeight = grid.DefaultRowHeight();
    EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), rowHeight);
    // The visible row count is the number of whole rows that fit in the viewport.
    EXPECT_EQ(grid.VisibleRowCount(), view->viewport()->height() / rowHeight);

    // Sends a vertical wheel event with the given angle delta over grid row 2; 120 is one standard
    // wheel notch.
    auto wheel = [this](int delta) {
        const QPointF pos = rowPoint(2);
        QWheelEvent e(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    // One notch down moves the top row from 1 to 2.
    wheel(-120);
    EXPECT_EQ(grid.TopRow(), 2);
    wheel(-60); // half a notch waits for the other half
    EXPECT_EQ(grid.TopRow(), 2);
    wheel(-60);
    EXPECT_EQ(grid.TopRow(), 3);
    // Two notches up from 3 would reach row 1, which is also the lowest allowed top row.
    wheel(240);
    EXPECT_EQ(grid.TopRow(), 1);

    // Grid-side scrolling must move the view as well; its first visible model row follows the
    // grid's top row.
    grid.SetTopRow(6);
    EXPECT_EQ(view->rowAt(0), GridModel::modelRow(6));
    grid.NextPage();
    EXPECT_EQ(view->rowAt(0), GridModel::modelRow(6 + grid.VisibleRowCount()));
}

TEST_F(ViewFixture, ColumnWidthsComeFromGridAndUserDragsGoBack)
{
    // A width set on the grid is applied to the view's column.
    grid.SetColWidth(0, 150);
    EXPECT_EQ(view->columnWidth(0), 150);

    QHeaderView* h = view->horizontalHeader();
    // Drags the right edge of section 1 by 30 pixels; the resulting width must be written back to
    // the grid.
    const QPoint edge(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(h->viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_EQ(grid.ColWidth(1), view->columnWidth(1));
    EXPECT_GT(grid.ColWidth(1), 80);
}

TEST_F(ViewFixture, SelectedRowsPaintInLayoutOrViewColors)
{
    // Row 2 is selected and its cells emptied, so no text covers the pixel sampled near the right
    // edge of column 1.
    grid.SetSelection({0, 2, 2, 2});
    view->setSelectionColors(0xFFB0C4DE, 0xFFFFFFFF);
    view->setHeaderFill(0xFFE6E6E6);
    for (int c = 0; c < 3; ++c)
        grid.SetCell(c, 2, "");
    auto pixelAt = [this](int gridRow) {
        const QImage image = view->viewport()->grab().toImage();
        const QRect r = view->visualRect(view->model()->index(GridModel::modelRow(gridRow), 1));
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(pixelAt(2), QColor(0xB0, 0xC4, 0xDE));
    const QImage header = view->horizontalHeader()->viewport()->grab().toImage();
    EXPECT_EQ(header.pixelColor(10, 3), QColor(0xE6, 0xE6, 0xE6));

    // A fill from the callback on a selected row takes precedence over the view's selection
    // colour.
    grid.OnGetCellLayout = [this](int, int row, CellLayout& l) {
        if (grid.RowSelect(row))
            l.fill = 0xFF000000;
    };
    view->viewport()->update();
    EXPECT_EQ(pixelAt(2), QColor(Qt::black));
}

TEST(GridView, MillionRowsScrollToTheEnd)
{
    Grid g(3, 1);
    // The header plus one million data rows; only the last data row has text.
    g.SetRowCount(1'000'001);
    g.SetCell(0, 1'000'000, "last");
    GridView view(&g);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.model()->rowCount(), 1'000'000);

    view.scrollToBottom();
    // The top grid row sits one above the scroll maximum, matching grid row = model row + 1.
    // Together with the visible count it must reach past row 1,000,000.
    EXPECT_EQ(g.TopRow(), view.verticalScrollBar()->maximum() + 1);
    EXPECT_GT(g.TopRow() + g.VisibleRowCount(), 1'000'000);
    const int lastShown = view.rowAt(view.viewport()->height() - 1);
    EXPECT_EQ(view.model()->index(view.model()->rowCount() - 1, 0).data().toString(), "last");
    EXPECT_GE(GridModel::gridRow(lastShown), 999'990);
}

TEST(QtDialogs, FilterConversion)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // Input filters are description|pattern pairs joined by |. Semicolons between patterns become
    // spaces, *.* becomes *, a lone description is kept, an empty pattern becomes *, and empty
    // input gives no filters.
    const Case cases[] = {
        {"Desc (*.a; *.b)|*.a;*.b|Other|*.x", {"Desc (*.a *.b)", "Other (*.x)"}},
        {"All files (*.*)|*.*", {"All files (*)"}},
        {"CSV (comma separated)|*.csv", {"CSV (comma separated) (*.csv)"}},
        {"Only a description (*.txt)", {"Only a description (*.txt)"}},
        {"Nothing to match|", {"Nothing to match (*)"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(qtNameFilters(QString::fromUtf8(c.filter)), c.expected);
    }
}

TEST(QtDialogs, QuestionDefaultsToNo)
{
    QtDialogs dialogs;
    // Return triggers the default button, No, so the answer is false even for a Warning.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_FALSE(dialogs.question("Delete?", QuestionKind::Warning));
    whenModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        // Clicking Yes explicitly makes question return true.
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(dialogs.question("Delete?", QuestionKind::Confirmation));
}

TEST(QtDialogs, SaveFileReportsChosenFilterAndAddsSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtDialogs dialogs;
    FileDialogOptions o;
    o.title = "Save";
    o.filter = "Text (*.txt)|*.txt|CSV (*.csv)|*.csv";
    // filterIndex is 1-based, so 2 starts the dialog on the CSV filter, and it is reported back
    // the same way.
    o.filterIndex = 2;
    o.defaultSuffix = "csv";
    o.directory = dir.path();
    o.fileName = "proposed";
    QStringList seen;
    whenModal([&seen](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(d);
        seen << d->selectedNameFilter() << d->findChild<QLineEdit*>("fileNameEdit")->text();
        static_cast<QDialog*>(d)->accept(); // QFileDialog hides it, the override still runs
    });
    const auto choice = dialogs.saveFile(o);
    ASSERT_TRUE(choice);
    EXPECT_EQ(seen, (QStringList{"CSV (*.csv)", "proposed"}));
    EXPECT_EQ(choice->filterIndex, 2);
    // The default suffix is appended to the typed name "proposed".
    EXPECT_EQ(choice->path, dir.filePath("proposed.csv"));
}

TEST(QtDialogs, SaveSuffixFollowsTheChosenFilter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QtDialogs dialogs;
    FileDialogOptions o;
    o.filter = ".csv files(*.csv)|*.csv|.xlsx files (*.xlsx)|*.xlsx";
    o.defaultSuffix = "csv";
    o.directory = dir.path();
    o.fileName = "table";
    struct Case {
        int startFilter, pickFilter; // 1-based; 0 leaves the filter alone
        const char* file;
    };
    // The suffix follows the filter in effect when the dialog is accepted, not defaultSuffix:
    // starting on or picking filter 2 gives .xlsx.
    const Case cases[] = {{1, 0, "table.csv"}, {2, 0, "table.xlsx"}, {1, 2, "table.xlsx"}, {2, 1, "table.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        o.filterIndex = c.startFilter;
        whenModal([&c](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_TRUE(d);
            if (c.pickFilter) {
                auto* combo = d->findChild<QComboBox*>("fileTypeCombo");
                ASSERT_TRUE(combo);
                combo->setCurrentIndex(c.pickFilter - 1);
                Q_EMIT combo->activated(c.pickFilter - 1); // as a user's pick
                // Both activation signals are emitted, since the dialog may react to either.
                Q_EMIT combo->textActivated(combo->currentText());
            }
            static_cast<QDialog*>(d)->accept();
        });
        const auto choice = dialogs.saveFile(o);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->path, dir.filePath(c.file));
    }
}
