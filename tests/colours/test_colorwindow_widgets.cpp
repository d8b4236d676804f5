/*
 * Drives the colour window through the main window the way a user would. Each test builds a
 * Windows fixture that writes the sample scan to a temporary folder, opens and processes it with
 * scripted dialogs, then triggers menu commands, clicks buttons and sends key events. The tests
 * check the controls as created, which rows arrive checked, the grid's shortcuts, how applied
 * colours reach a companion .cds file and come back on a later load and in the batch runner, and
 * what a failed save, a reset and an opened colour file do to the window. File choices, answers
 * and typed input are queued on ScriptedDialogs before the command that consumes them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tools/BatchTestSupport.h"
#include "colours/ColorText.h"
#include "colours/Colors.h"
#include "platform/ColorFile.h"
#include "platform/GridView.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Main.h"

using namespace velt;

namespace {

// Five segments with five distinct match names, so processing gives five table rows plus the
// header, the RowCount of 6 the colour grid is later expected to have; "Ann Smith" adds a name
// containing a space.
const QByteArray kScan =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
    "Tess,Ann Smith,1,100,200,12,500\r\nTess,Bob,1,150,300,20,400\r\nTess,Cy,1,120,180,7.5,900\r\n"
    "Tess,Dee,2,300,400,8,700\r\nTess,Eve,2,350,500,9,800\r\n";

// The main window with its colour window, the sample loaded and processed, scripted dialogs.
struct Windows {
    Windows()
    {
        // The scripted dialogs go in first, because reload() at the end of this constructor
        // already needs them to answer the Open command's file dialog.
        main.setDialogs(&scripted);
        // The colour window gets the main window, its shared state and the window again;
        // attachWindows then takes it in the last slot with the other four left null.
        colors = new TColorForm(&main, main.state(), main);
        main.attachWindows(nullptr, nullptr, nullptr, nullptr, colors);
        // The scan lives in the temporary folder so the companion colour file is written beside it
        // as scan.cds, which the companion-file test looks for.
        scan = dir.filePath("scan.csv");
        QFile f(scan);
        f.open(QIODevice::WriteOnly);
        f.write(kScan);
        f.close();
        reload();
    }
    // Queues one file choice with filter index 1, then Open consumes it and Process runs; calling
    // it again reopens the same scan, which is how a later run is simulated.
    void reload()
    {
        scripted.files.push_back(FileChoice{scan, 1});
        main.MMFileOpenClick();
        main.bDoItClick();
    }
    // Linear search of column 0 from row 1, skipping the header row; returns -1 when the name is
    // absent. The const is cast away only to reach main.state().
    int tableRow(const QString& name) const
    {
        const Grid& g = const_cast<Windows*>(this)->main.state().tmsGrid;
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.Cell(0, r) == name)
                return r;
        return -1;
    }
    QTemporaryDir dir;
    QString scan;
    ScriptedDialogs scripted;
    TMainForm main{false};
    TColorForm* colors = nullptr;
};

// sendEvent delivers the key synchronously to this widget, so grid shortcuts can be tested without
// the window having focus.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Counts set check boxes in column 0 from row 1; after Ctrl+A on the five-name grid it returns 5.
int checkedCount(const Grid& g)
{
    int n = 0;
    for (int r = 1; r < g.RowCount(); ++r)
        n += g.CheckBoxState(0, r) ? 1 : 0;
    return n;
}

} // namespace

// Checks the window as built, before any command shows it: accelerated captions, fixed sizes, a
// drop-down whose 148 entries match NamedColors() in order with a swatch each, starting on "Null"
// with chosen colour 0, and the popup menu with list mode checked.
TEST(ColorWindow, ControlsChoosersAndMenuAsCreated)
{
    Windows w;
    TColorForm& c = *w.colors;
    EXPECT_EQ(c.windowTitle(), "Assign Colors");
    EXPECT_EQ(c.size(), QSize(406, 522));
    EXPECT_EQ(c.sbFind->text(), "&Find");
    EXPECT_EQ(c.sbApply->text(), "&Apply");
    EXPECT_EQ(c.sbClose->text(), "&Close");
    EXPECT_EQ(c.sbApply->size(), QSize(65, 29));

    ASSERT_EQ(c.ccDropDown->count(), 148);
    const auto table = NamedColors();
    for (int i = 0; i < 148; ++i) {
        EXPECT_EQ(c.ccDropDown->itemText(i), table[i].name.toString());
        EXPECT_FALSE(c.ccDropDown->itemIcon(i).isNull()) << "each entry shows a swatch";
    }
    EXPECT_EQ(c.ccDropDown->currentText(), "Null");
    EXPECT_EQ(c.ccDropDown->maxVisibleItems(), 12);
    EXPECT_EQ(c.chosenColor(), 0u);
    EXPECT_FALSE(c.ccDropDown->isHidden());
    EXPECT_TRUE(c.ccQuadrant->isHidden());
    EXPECT_FALSE(c.ccQuadrant->isEnabled());

    QStringList items;
    for (QAction* a : c.puMenu->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"&Find Name...", "&Next Match (F3)", "&Color List...", "&Reset Colors"}));
    EXPECT_TRUE(c.puMList->isChecked());

    c.puMList->trigger(); // the free picker, at opaque white
    EXPECT_FALSE(c.puMList->isChecked());
    EXPECT_TRUE(c.ccDropDown->isHidden());
    EXPECT_FALSE(c.ccDropDown->isEnabled());
    EXPECT_FALSE(c.ccQuadrant->isHidden());
    EXPECT_EQ(c.chosenColor(), 0xFFFFFFFFu);
    // The picker is stubbed so clicking the quadrant opens no real dialog; the stub returns the
    // same colour whatever it is given.
    c.pickColor = [](Argb) { return std::optional<Argb>(0xFF123456); };
    c.ccQuadrant->click();
    EXPECT_EQ(c.chosenColor(), 0xFF123456u);
    // Calling the slot directly, not trigger(), switches back to the drop-down, so both routes
    // into the toggle are covered.
    c.puMListClick();
    EXPECT_TRUE(c.puMList->isChecked());
    EXPECT_FALSE(c.ccDropDown->isHidden());

    const Grid& g = c.window().tmsColors;
    EXPECT_EQ(g.ColWidth(0), 24);
    EXPECT_EQ(g.ColWidth(1), 240);
    EXPECT_EQ(g.ColWidth(2), 120);
    EXPECT_EQ(c.popupPoint(), c.frameGeometry().topLeft() + QPoint(240, 120));
}

// Bob and Dee are second and fourth in the name list, so after the header they sit in colour-grid
// rows 2 and 4, the only two that must arrive checked.
TEST(ColorWindow, AssignColorsShowsTheFilledGridWithThePreCheckedPeople)
{
    Windows w;
    Grid& table = w.main.state().tmsGrid;
    // Clears rows 1 to RowCount-1 first so only the two chosen rows are selected.
    table.UnSelectRows(1, table.RowCount() - 1);
    table.SelectRows(w.tableRow("Bob"), w.tableRow("Bob"));
    table.SelectRows(w.tableRow("Dee"), w.tableRow("Dee"));
    // The question count is recorded so the test can show that opening on processed data asks
    // nothing.
    const size_t asked = w.scripted.asked.size();
    w.main.MMEditColors->trigger();
    ASSERT_TRUE(w.colors->isVisible());
    EXPECT_EQ(w.scripted.asked.size(), asked) << "processed: no question";
    const Grid& g = w.colors->window().tmsColors;
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(checkedCount(g), 2);
    EXPECT_TRUE(g.CheckBoxState(0, 2));
    EXPECT_TRUE(g.CheckBoxState(0, 4));
}

// Shortcuts need their exact modifiers: plain A and Shift+F do nothing, Ctrl+A checks all five
// rows, Ctrl+Shift+N unchecks them, End selects the last row, Alt+F prompts for a name, Ctrl+R
// alone doesn't reset, and Escape hides the window.
TEST(ColorWindow, KeysInTheGridWithAndWithoutTheirShiftState)
{
    Windows w;
    w.main.MMEditColors->trigger();
    TColorForm& c = *w.colors;
    const Grid& g = c.window().tmsColors;
    press(c.tmsColors, Qt::Key_A);
    EXPECT_EQ(checkedCount(g), 0) << "A alone does nothing";
    press(c.tmsColors, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(checkedCount(g), 5);
    press(c.tmsColors, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(checkedCount(g), 0);
    press(c.tmsColors, Qt::Key_End);
    EXPECT_EQ(g.SelectedRows(), std::vector<int>({5}));
    const size_t asked = w.scripted.asked.size();
    press(c.tmsColors, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(w.scripted.asked.size(), asked) << "no Find prompt";
    // The answer is queued before Alt+F; lower-case "cy" still lands on Cy in row 3.
    w.scripted.inputs = {QString("cy")};
    press(c.tmsColors, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(g.SelectedRows(), std::vector<int>({3}));
    press(c.tmsColors, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(c.isVisible()) << "Reset needs Ctrl+Shift";
    press(c.tmsColors, Qt::Key_Escape);
    EXPECT_FALSE(c.isVisible());
}

// Applying Red to the pre-checked Ann Smith and Eve and then closing must write scan.cds;
// ColorList has one entry per name in list order, so indexes 0 and 4 are those two.
TEST(ColorWindow, ColorsAssignedHereComeBackFromTheCompanionFile)
{
    Windows w;
    Grid& table = w.main.state().tmsGrid;
    table.UnSelectRows(1, table.RowCount() - 1);
    table.SelectRows(w.tableRow("Ann Smith"), w.tableRow("Ann Smith"));
    table.SelectRows(w.tableRow("Eve"), w.tableRow("Eve"));
    w.main.MMEditColors->trigger();
    TColorForm& c = *w.colors;
    c.ccDropDown->setCurrentIndex(c.ccDropDown->findText("Red"));
    c.sbApply->click();
    c.sbClose->click();
    ASSERT_FALSE(c.isVisible());

    const QString companion = w.dir.filePath("scan.cds");
    ASSERT_TRUE(QFileInfo::exists(companion));
    const QStringList assigned = w.main.state().ColorList;
    EXPECT_EQ(assigned[0], "Red");
    EXPECT_EQ(assigned[4], "Red");
    // Column 6 of Eve's table row shows the colour reaches past the name column.
    EXPECT_EQ(table.Color(6, w.tableRow("Eve")), 0xFFFF0000u);

    // A later run: the same file loads with the same colours, in the window and in velt-batch.
    w.main.state().ColorList.clear();
    // The list is cleared before reloading, so the colours checked next can only come from
    // scan.cds; CustomColors must be set again afterwards.
    w.reload();
    EXPECT_TRUE(w.main.state().CustomColors);
    EXPECT_EQ(w.main.state().ColorList, assigned);
    EXPECT_EQ(table.Color(0, w.tableRow("Ann Smith")), 0xFFFF0000u);

    // The batch runner, given the scan with --output colors, must print name,colour lines matching
    // the window's list; the byte-order mark is removed and only the last NameList.count() lines
    // are compared, so anything printed before them is ignored.
    const batch::BatchResult r = batch::runInProcess({"--output", "colors", w.scan});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).remove(QChar(0xFEFF)).split("\r\n", Qt::SkipEmptyParts);
    QStringList expected;
    for (int i = 0; i < w.main.state().NameList.count(); ++i)
        expected << w.main.state().NameList.at(i) + "," + assigned[i];
    EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected) << QString::fromUtf8(r.out).toStdString();
}

// Writes to /dev/full fail with "No space left on device", so pointing ColorFilePath there makes
// the save on Close fail; the window must stay open and the last message must carry that reason.
TEST(ColorWindow, AFailedSaveLeavesTheWindowOpen)
{
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    Windows w;
    w.main.MMEditColors->trigger();
    TColorForm& c = *w.colors;
    c.sbApply->click(); // "Null": sets CustomColors only
    w.main.state().ColorFilePath = "/dev/full";
    c.sbClose->click();
    EXPECT_TRUE(c.isVisible());
    ASSERT_FALSE(w.scripted.messages().empty());
    EXPECT_TRUE(w.scripted.messages().back().contains("No space left on device"));
}

// Blue is applied to all rows and saved first, so the reset has assigned colours to replace:
// Ctrl+Shift+R must close the window, reprocess, swap Blue for a generated colour and leave a
// timestamped .cds in place of scan.cds.
TEST(ColorWindow, ResetClosesTheWindowAndReprocessesWithGeneratedColors)
{
    Windows w;
    w.main.MMEditColors->trigger();
    TColorForm& c = *w.colors;
    c.ccDropDown->setCurrentIndex(c.ccDropDown->findText("Blue"));
    press(c.tmsColors, Qt::Key_A, Qt::ControlModifier);
    c.sbApply->click();
    c.sbClose->click();
    ASSERT_EQ(w.main.state().ColorList[1], "Blue");

    w.main.MMEditColors->trigger();
    ASSERT_TRUE(c.isVisible());
    // now() is stubbed so the timestamped file name checked below is predictable, formatted
    // year-month-day then hour-minute.
    c.window().now = [] { return QDateTime(QDate(2024, 12, 9), QTime(14, 5)); };
    press(c.tmsColors, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(c.isVisible());
    EXPECT_TRUE(w.main.state().DataProcessed);
    // The same value BuildColorList yields second in test_namecolors, so the reset falls back to
    // the generated list.
    EXPECT_EQ(w.main.state().ColorList[1], "#FF67FEA5");
    EXPECT_TRUE(QFileInfo::exists(w.dir.filePath("scan-20241209-1405.cds")));
    EXPECT_FALSE(QFileInfo::exists(w.dir.filePath("scan.cds")));
}

// A .cds chosen through Open (filter 4), with one Yes queued, colours Cy Teal in the table and
// gives the colour window its file name as title, which stays when the window is shown and reverts
// to "Assign Colors" on close.
TEST(ColorWindow, AColorFileFromTheOpenCommandNamesTheWindowUntilItCloses)
{
    Windows w;
    const QString path = w.dir.filePath("favourites.cds");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ColorFile::serialize({{"Cy", "Teal"}}));
    f.close();
    w.scripted.files.push_back(FileChoice{path, 4});
    w.scripted.answers = {true};
    w.main.MMFileOpenClick();
    EXPECT_EQ(w.colors->windowTitle(), "favourites.cds");
    EXPECT_EQ(w.main.state().tmsGrid.Color(0, w.tableRow("Cy")), TextToColor("Teal"));
    w.main.MMEditColors->trigger();
    EXPECT_EQ(w.colors->windowTitle(), "favourites.cds");
    w.colors->close();
    EXPECT_EQ(w.colors->windowTitle(), "Assign Colors");
}
