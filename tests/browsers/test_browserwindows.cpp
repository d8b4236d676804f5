/*
 * Drives the chromosome browser and its single-chromosome detail window over a shared test table,
 * and checks what each window lists, draws, counts and reports. Each test builds a Windows
 * fixture, which hands both forms the same table state and scripted host. It then calls
 * outputToBrowser to fill the browser. Events go straight to widgets through sendEvent or QTest,
 * and the test reads back labels, name grids, drawn bars and the host's queued messages and
 * questions. The accessibility tests read the same drawn bars through Qt's accessibility
 * interfaces and compare them with the bars' own pixel rectangles and descriptions.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "BrowserFixture.h"
#include "TestHost.h"
#include "analysis/Outputs.h"
#include "browsers/Browser.h"
#include "browsers/ChromosomeBar.h"
#include "browsers/Detail.h"
#include "browsers/NamesPanel.h"
#include "platform/GridView.h"

using namespace velt;
using velt::test::Row;
using velt::test::Table;

namespace {

// Sends the press synchronously, so the handler has run before the test reads any state. No
// matching key release is sent.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Both windows over a small table: Ann has a row spelt "ann" and rows on X, x and chrX.
struct Windows {
    // Chromosome lengths are set only for 1 and 23, before either form is built. The single-view
    // title shows that 23 is X; rows on chromosome 2 get no length here.
    explicit Windows(const std::vector<Row>& rows = defaultRows()) : t(rows)
    {
        t.s.ChromosomeLength[1] = 1000;
        t.s.ChromosomeLength[23] = 1000;
        // Both forms share t.s and host, and the detail form also receives the browser, so the
        // fixture must outlive both.
        browser = new TBrowserForm(nullptr, t.s, host);
        detail = new TDetailForm(nullptr, t.s, host, browser);
    }
    ~Windows()
    {
        // Deleted in reverse order of creation: the detail form goes before the browser it was
        // given.
        delete detail;
        delete browser;
    }
    static std::vector<Row> defaultRows()
    {
        // Fields are name, chromosome, start, end, cM and SNP count, matching the hover text
        // checked in the detail test. Dee's start "bad" is not a number, so her name is listed but
        // her row is neither counted nor drawn.
        return {
            {"Ann", "1", "0", "500", "10.00", "500"},   {"Bob", "1", "250", "1000", "20.00", "900"},
            {"ann", "1", "600", "700", "6.00", "300"},  {"Ann", "X", "0", "100", "5.50", "100"},
            {"Bob", "x", "100", "200", "7.00", "200"},  {"Cy", "chrX", "300", "400", "8.00", "300"},
            {"Dee", "2", "bad", "400", "8.00", "300"},
        };
    }
    // Every message the scripted host has shown so far, oldest first; tests read back() for the
    // latest one.
    std::vector<QString> messages() const { return host.scripted.messages(); }

    Table t;
    TestHost host;
    TBrowserForm* browser;
    TDetailForm* detail;
};

// Qt's accessibility interface for the object; tests assert it is non-null before going deeper
// where it matters.
QAccessibleInterface* accessible(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

// Filling the browser shows it, lists one checked row per name, counts rows per chromosome and
// draws bars in name lanes. Clearing then empties the bars and blanks the labels.
TEST(BrowserWindow, OutputToBrowserListsDrawsAndCounts)
{
    Windows w;
    outputToBrowser(w.t.s);
    ASSERT_TRUE(w.browser->isVisible());
    const Grid& names = w.browser->names->grid;
    // Row 0 is the header, and "ann" folds into Ann, which leaves four names in rows 1 to 4.
    ASSERT_EQ(names.RowCount(), 5);
    EXPECT_EQ(names.Cell(0, 1), "Ann");
    EXPECT_EQ(names.Cell(0, 4), "Dee");
    EXPECT_TRUE(names.CheckBoxState(1, 0));
    EXPECT_EQ(w.browser->lblRecCount->text(), "4 / 4 checked");
    // Ann's "ann" row is hers: drawn in her lane and counted.
    EXPECT_EQ(w.browser->lblCount[1]->text(), "3");
    EXPECT_EQ(w.browser->lblCount[2]->text(), "0"); // Dee's row does not read
    // The X, x and chrX spellings all count towards chromosome 23.
    EXPECT_EQ(w.browser->lblCount[23]->text(), "3");
    const auto& bars = w.browser->rChr[1]->bars();
    // Chromosome 1 has Ann's two rows and Bob's one, ordered by lane, with both Ann bars in her
    // lane.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].laneName, "Ann");
    EXPECT_EQ(bars[1].laneName, "Ann");
    EXPECT_EQ(bars[2].laneName, "Bob");
    EXPECT_TRUE(w.messages().empty());

    w.browser->bClearClick();
    EXPECT_TRUE(w.browser->rChr[1]->bars().empty());
    EXPECT_EQ(w.browser->lblCount[1]->text(), "");
    EXPECT_EQ(w.browser->lblRecCount->text(), "");
}

// With 26 names only some start checked, and drawing is refused once all are checked. The
// per-chromosome count still reports every row, and one message explains the limit.
TEST(BrowserWindow, MoreThan25NamesSaySoAndStillCount)
{
    std::vector<Row> rows;
    // One row per generated name, all on chromosome 3, so its count equals the number of names.
    for (const QString& n : velt::test::names(26))
        rows.push_back({n, "3", "1", "2", "5.00", "10"});
    Windows w(rows);
    outputToBrowser(w.t.s);
    EXPECT_EQ(w.browser->lblRecCount->text(), "10 / 26 checked");
    EXPECT_FALSE(w.browser->names->grid.CheckBoxState(1, 0));
    // Ctrl+A in the names list checks every name, which takes the checked count past the drawable
    // limit.
    press(w.browser->names->tmsNames, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.browser->lblRecCount->text(), "26 / 26 checked");
    EXPECT_TRUE(w.browser->names->grid.CheckBoxState(1, 0));
    EXPECT_TRUE(w.browser->rChr[3]->bars().empty());
    EXPECT_EQ(w.browser->lblCount[3]->text(), "26");
    ASSERT_EQ(w.messages().size(), 1u);
    EXPECT_EQ(w.messages()[0], "Unable to display more than 25 subjects;\runcheck some names or set threshold higher");
}

// Double-clicking where X's count label sits reaches the bar underneath and opens the detail
// window on chromosome 23.
TEST(BrowserWindow, DoubleClickOnTheCountLabelOpensTheSingleView)
{
    Windows w;
    outputToBrowser(w.t.s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.browser));
    QLabel* count = w.browser->lblCount[23];
    // Centre of the count label mapped into browser coordinates, which is where the window-level
    // double click is aimed.
    const QPoint inLabel = count->mapTo(w.browser, count->rect().center());
    ASSERT_EQ(w.browser->childAt(inLabel), w.browser->rChr[23]); // clicks go through the label
    QTest::mouseDClick(w.browser->windowHandle(), Qt::LeftButton, {}, inLabel);
    ASSERT_TRUE(w.detail->isVisible());
    EXPECT_EQ(w.detail->DetailChromosome, 23);
    EXPECT_EQ(w.detail->windowTitle(), "Browsing Chromosome X");
    // Only "X" itself in the single view: Ann's X row, not Bob's x or Cy's chrX.
    ASSERT_EQ(w.detail->names->grid.RowCount(), 2);
    EXPECT_EQ(w.detail->ChrRect->bars().size(), 1u);

    // Ctrl+Enter in the browser brings the single view to the front without redrawing it.
    press(w.browser->names->tmsNames, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.detail->windowTitle(), "Browsing Chromosome X");
}

// Starting at 22, Ctrl+PageDown steps to X and then wraps to 1, and Ctrl+PageUp wraps back from 1
// to X. Hovering a bar shows its description, a Leave event restores the chromosome line, and
// Escape hides the window.
TEST(DetailWindow, KeysStepThroughTheChromosomesAndHoverDescribes)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.detail->showChromosome(22, true);
    QWidget* list = w.detail->names->tmsNames;
    press(list, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w.detail->windowTitle(), "Browsing Chromosome X");
    press(list, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w.detail->windowTitle(), "Browsing Chromosome 1");
    EXPECT_EQ(w.detail->lblStatus->text(), "Chromosome: 1");
    // On chromosome 1 only Ann and Bob have rows, so both are listed and checked.
    EXPECT_EQ(w.detail->lblRecCount->text(), "2 / 2 checked");
    ASSERT_EQ(w.detail->ChrRect->bars().size(), 3u);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.detail));
    ChromosomeBar* bar = w.detail->ChrRect;
    // Bar 0 is Ann's 0-500 row; its description is what the status label shows while the pointer
    // is over it.
    const QPoint over = bar->pixelRect(0).center();
    QTest::mouseMove(bar, over);
    EXPECT_EQ(w.detail->lblStatus->text(), " Ann     10.00 cM       500 SNPs  starting at  0   Total: 0.00 cM");
    QTest::mouseMove(bar, bar->pixelRect(2).center());
    EXPECT_EQ(w.detail->lblStatus->text(), w.detail->ChrRect->bars()[2].description);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar, &leave);
    EXPECT_EQ(w.detail->lblStatus->text(), "Chromosome: 1");

    press(list, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w.detail->windowTitle(), "Browsing Chromosome X");
    press(list, Qt::Key_Escape);
    EXPECT_FALSE(w.detail->isVisible());
}

// Closing asks nothing when only row 1 of the main grid is selected. With rows 1 and 2 selected it
// asks "Clear selected records?". A false answer keeps both rows, and a true answer leaves row 1
// alone selected.
TEST(BrowserWindow, ClosingAsksOnlyWhenSomeRowsAreSelected)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.browser->close();
    EXPECT_TRUE(w.host.scripted.asked.empty());
    EXPECT_EQ(w.t.s.tmsGrid.SelectedRows(), std::vector<int>{1});

    w.t.s.tmsGrid.SetSelection(CellRange{0, 1, 6, 2}); // rows 1 and 2 of 7
    outputToBrowser(w.t.s);
    // Answers are queued before the close that consumes them.
    w.host.scripted.answers.push_back(false);
    w.browser->close();
    ASSERT_EQ(w.host.scripted.asked.size(), 1u);
    EXPECT_EQ(w.host.scripted.asked[0].text, "Clear selected records?");
    EXPECT_EQ(w.t.s.tmsGrid.RowSelectionCount(), 2);

    outputToBrowser(w.t.s);
    w.host.scripted.answers.push_back(true);
    w.browser->close();
    EXPECT_EQ(w.t.s.tmsGrid.SelectedRows(), std::vector<int>{1});
}

// F8 toggles multi-select, relabels both name headers and clears the drawing. In multi-select,
// Alt+R checks the selected names, clears the selection and adds their bars to what is already
// drawn. F5 turns borders off for bars drawn afterwards. Alt+F, F3 and bFindClick search names
// using text taken from the scripted input queue.
TEST(BrowserWindow, MultiSelectFindAndBorderKeys)
{
    Windows w;
    outputToBrowser(w.t.s);
    QWidget* list = w.browser->names->tmsNames;
    press(list, Qt::Key_F8);
    EXPECT_TRUE(w.t.s.MultiSelect);
    EXPECT_EQ(w.browser->names->grid.Cell(0, 0), "Name (Multi-Select)");
    EXPECT_EQ(w.detail->names->grid.Cell(0, 0), "Name (Multi-Select)");
    EXPECT_EQ(w.messages().back(), "Multi-record selection ON");
    EXPECT_TRUE(w.browser->rChr[1]->bars().empty()); // F8 on clears

    Grid& names = w.browser->names->grid;
    // Every name is unchecked first, so only names picked with Alt+R get drawn.
    setAllChecks(names, false, BrowserNamesKind);
    names.SetRowSelect(1, true); // Ann
    press(list, Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(names.CheckBoxState(1, 1));
    EXPECT_EQ(names.RowSelectionCount(), 0);
    EXPECT_EQ(w.browser->rChr[1]->bars().size(), 2u);
    names.SetRowSelect(2, true); // Bob, drawn over Ann's bars, not instead of them
    press(list, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(w.browser->rChr[1]->bars().size(), 5u);

    press(list, Qt::Key_F5);
    EXPECT_FALSE(w.t.s.MainForm.Settings.Borders);
    EXPECT_FLOAT_EQ(w.browser->rChr[1]->bars().back().outline, 0.0f);
    EXPECT_FLOAT_EQ(w.browser->rChr[1]->bars().front().outline, 0.2f); // old bars keep theirs
    press(list, Qt::Key_F8);
    EXPECT_EQ(w.browser->names->grid.Cell(0, 0), "Name");
    EXPECT_EQ(w.messages().back(), "Multi-record selection OFF");

    // "OB" finds Bob in row 2, so the search ignores case and matches inside a name. F3 then
    // reports that no further row matches.
    w.host.scripted.inputs.push_back(QStringLiteral("OB"));
    press(list, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(names.SelectedRows(), std::vector<int>{2});
    press(list, Qt::Key_F3);
    EXPECT_EQ(w.messages().back(), "No more matches");
    w.host.scripted.inputs.push_back(QStringLiteral("zz"));
    w.browser->bFindClick();
    EXPECT_EQ(w.messages().back(), "\"zz\" not found");
}

// Each chromosome bar exposes one accessible child per drawn segment. A child is named by its lane
// and described by its chromosome, range and cM. Its rectangle is the segment's pixel rectangle in
// global coordinates, and hit testing at its centre returns the same child.
TEST(BrowserAccessibility, BarsAndSegmentsAreReadable)
{
    Windows w;
    outputToBrowser(w.t.s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.browser));
    ChromosomeBar* bar = w.browser->rChr[1];
    QAccessibleInterface* iface = accessible(bar);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), "Chromosome 1");
    EXPECT_EQ(iface->rect(), QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    ASSERT_EQ(iface->childCount(), 3);
    QAccessibleInterface* first = iface->child(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QAccessible::Name), "Ann");
    EXPECT_EQ(first->text(QAccessible::Description), "Chromosome 1: 0 - 500, 10.00 cM");
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name), "Ann"); // the "ann" row, named by its lane
    const QRect r = bar->pixelRect(0);
    EXPECT_EQ(first->rect(), QRect(bar->mapToGlobal(r.topLeft()), r.size()));
    EXPECT_EQ(first->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(first), 0);
    EXPECT_EQ(iface->childAt(first->rect().center().x(), first->rect().center().y()), first);
    EXPECT_EQ(accessible(w.browser->rChr[23])->text(QAccessible::Name), "Chromosome X");

    // The names list's header check box reads through its header cell.
    QAccessibleInterface* table = accessible(w.browser->names->tmsNames);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* header = nullptr;
    // The check-box column's header is the one column header with an empty name.
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* c = table->child(i);
        if (c && c->role() == QAccessible::ColumnHeader && c->text(QAccessible::Name).isEmpty())
            header = c;
    }
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(QAccessible::Description), "checked");

    // Clearing removes the segment children from the same interface.
    w.browser->bClearClick();
    EXPECT_EQ(iface->childCount(), 0);
}

// In the detail window a segment's accessible description equals the bar's hover description, and
// the status label reads as static text.
TEST(DetailAccessibility, TheSingleViewsSegmentsCarryTheHoverText)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.detail->showChromosome(1, true);
    QAccessibleInterface* iface = accessible(w.detail->ChrRect);
    EXPECT_EQ(iface->text(QAccessible::Name), "Chromosome 1");
    ASSERT_EQ(iface->childCount(), 3);
    EXPECT_EQ(iface->child(2)->text(QAccessible::Description), w.detail->ChrRect->bars()[2].description);
    EXPECT_EQ(accessible(w.detail->lblStatus)->role(), QAccessible::StaticText);
}
