/*
 * Drives the main window TMainForm end to end: checks its starting menus and widgets, loads CSV
 * files written into a temporary directory, runs Do It! and reads the results back through Qt
 * accessibility. Each test builds its own form with false passed to the constructor and installs a
 * ScriptedDialogs object with setDialogs before any command. A FileChoice is queued before each
 * command that asks for a file. Messages the commands show are read from scripted.messages(), and
 * scripted.asked is cleared between steps so each check sees only the newest dialogs. A subclass
 * that throws from processEvents checks that the window recovers from a failure in the middle of a
 * long pass.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

#include "gensegments/Generator.h"
#include "platform/Error.h"
#include "platform/GridView.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Main.h"

using namespace velt;

namespace {

// Writes bytes to name inside dir and returns the full path. The QFile closes when it leaves
// scope, so the data is on disk before a command opens the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Five rows for one tester, Tess. Ann (100–200) and Bob (150–300) overlap on chromosome 1, Dee
// lies on chromosome 1 from 300, Cy is alone on chromosome 2 and a second Bob row is on X. The
// tests expect 5 records after loading and two rows after processing, with Ann in the first row.
const QByteArray kSample =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
    "Tess,Ann,1,100,200,10,500\r\nTess,Bob,1,150,300,12,400\r\nTess,Cy,2,100,200,3,900\r\n"
    "Tess,Dee,1,300,400,8,700\r\nTess,Bob,X,100,900,20,800\r\n";

} // namespace

// Pins the window's initial look: a fixed width of 611 with no maximise button, the object name,
// text, check state and enable state of every menu action, and the defaults of the status label,
// progress bar, luminance slider, threshold box and buttons.
TEST(MainWindow, StartsAsDescribed)
{
    TMainForm form(false);
    EXPECT_EQ(form.windowTitle(), "VELT utility for Autosomal DNA");
    EXPECT_EQ(form.width(), 611);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed size";
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    struct Item { QAction* action; const char* name; const char* text; bool checked; bool enabled; };
    const Item items[] = {
        {form.MMFileOpen, "MMFileOpen", "&Open...", false, true},
        {form.MMFileICW, "MMFileICW", "Apply ICW...", false, false},
        {form.MMFileSave, "MMFileSave", "&Save As...", false, true},
        {form.MMFileExport, "MMFileExport", "&Export...", false, true},
        {form.MMFileExit, "MMFileExit", "e&Xit", false, true},
        {form.MMEditColors, "MMEditColors", "Assign &Colors...", false, true},
        {form.MMEditFind, "MMEditFind", "&Find Name...", false, true},
        {form.MMEditDelete, "MMEditDelete", "&Delete Row(s)", false, true},
        {form.MMSettingsDeleteRows, "MMSettingsDeleteRows", "&Delete non-matching", true, true},
        {form.MMSettingsOutputSingle, "MMSettingsOutputSingle", "Output &Single Segment", true, true},
        {form.MMSettingsOutputByChromo, "MMSettingsOutputByChromo", "Output all by &Chromosome", false, true},
        {form.MMSettingsOutputByName, "MMSettingsOutputByName", "Output all by &Name", false, true},
        {form.MMSettingsOutputToBrowser, "MMSettingsOutputToBrowser", "Output to &Browser", false, true},
        {form.MMSettingsParseICW, "MMSettingsParseICW", "&Parse ICW Names", false, true},
        {form.MMSettingsBorders, "MMSettingsBorders", "Show &Rectangle Borders", true, false}, // hidden items read as disabled
        {form.MMHelpContents, "MMHelpContents", "&Contents...", false, true},
        {form.MMHelpAbout, "MMHelpAbout", "&About", false, true},
    };
    // SCOPED_TRACE tags any failure in this iteration with the action's object name, so a failing
    // row of the table can be told apart from the others.
    for (const Item& i : items) {
        SCOPED_TRACE(i.name);
        EXPECT_EQ(i.action->objectName(), i.name);
        EXPECT_EQ(i.action->text(), i.text);
        EXPECT_EQ(i.action->isChecked(), i.checked);
        EXPECT_EQ(i.action->isEnabled(), i.enabled);
    }
    // The borders item starts checked but is not shown; the table above also expects it to read as
    // disabled.
    EXPECT_FALSE(form.MMSettingsBorders->isVisible());
    EXPECT_EQ(form.lblStatus->text(), "Status: ");
    EXPECT_TRUE(form.ProgBar->isHidden());
    EXPECT_EQ(form.tbLuminance->minimum(), 10);
    EXPECT_EQ(form.tbLuminance->maximum(), 75);
    EXPECT_EQ(form.tbLuminance->value(), 30);
    EXPECT_EQ(form.edTMSThreshold->text(), "5.0");
    EXPECT_EQ(form.edTMSThreshold->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(form.bFind->text(), "Find");
    EXPECT_EQ(form.bDoIt->text(), "Do It!");
}

// Opens kSample through the scripted file dialog, processes it, and reads the results the way an
// assistive tool would: the table's cells, the status label, the button, the window title and a
// checkable item of the Settings menu.
TEST(MainWindow, OpenProcessAndReadCellsThroughAccessibility)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "scan.csv", kSample);
    TMainForm form(false);
    ScriptedDialogs scripted;
    form.setDialogs(&scripted);
    form.show();

    // MMFileOpenClick takes its file from this queued choice.
    scripted.files.push_back(FileChoice{path, 1});
    form.MMFileOpenClick();
    // Loading titles the window after the tester in the Name column and counts all five records.
    // It also enables Apply ICW, which starts disabled.
    EXPECT_EQ(form.windowTitle(), "Autosomal comparison results for Tess");
    EXPECT_EQ(form.lblStatus->text(), "5 records");
    EXPECT_TRUE(form.MMFileICW->isEnabled());

    // With the default settings Do It! runs the pipeline, which keeps two rows; the progress bar
    // is hidden again once the command returns.
    form.bDoItClick();
    EXPECT_EQ(form.lblStatus->text(), "2 records");
    EXPECT_TRUE(form.state().DataProcessed);
    EXPECT_TRUE(form.bDoIt->isEnabled());
    EXPECT_TRUE(form.ProgBar->isHidden());

    // queryAccessibleInterface gives the interface that assistive tools see. The grid must expose
    // a table interface so that cells can be read by row and column.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(form.tmsGrid);
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    // Accessible row 0 is the first data row, Ann, so the grid's header row is not counted: two
    // rows, matching the status.
    EXPECT_EQ(cells->rowCount(), 2);
    QAccessibleInterface* name = cells->cellAt(0, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(QAccessible::Name), "Ann");
    QAccessibleInterface* total = cells->cellAt(1, 6);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(QAccessible::Name), "12.00");
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form.lblStatus);
    EXPECT_EQ(status->text(QAccessible::Name), "2 records");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.bDoIt)->text(QAccessible::Name), "Do It!");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&form)->text(QAccessible::Name),
              "Autosomal comparison results for Tess");
    // A check item of the Settings menu, as a reader sees it.
    QMenu* settings = form.MMSettingsDeleteRows->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QMenu*>(form.MMSettingsDeleteRows->associatedObjects().first());
    // associatedObjects lists the widgets the action was added to, and the first one is expected
    // to be the Settings menu. A null result stops the test here instead of crashing below.
    ASSERT_NE(settings, nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(settings);
    bool seen = false;
    // The item's name is accepted with or without the & mnemonic marker. seen then proves the item
    // was found at all, not just that no wrong state was met.
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        if (item->text(QAccessible::Name) == "&Delete non-matching" || item->text(QAccessible::Name) == "Delete non-matching") {
            seen = true;
            EXPECT_TRUE(item->state().checkable);
            EXPECT_TRUE(item->state().checked);
        }
    }
    EXPECT_TRUE(seen);
}

// Each unusable file must end in at least one message and leave nothing loaded. A valid file
// opened after all of them proves that the failures left no stale state behind.
TEST(MainWindow, BadFilesEndInAMessageAndTheWindowStaysUsable)
{
    QTemporaryDir dir;
    TMainForm form(false);
    ScriptedDialogs scripted;
    form.setDialogs(&scripted);
    // Five unusable contents: empty, a few control bytes, a single 200000-byte line of one letter,
    // an unbalanced quote, and a short raw byte sequence.
    const QByteArray files[] = {QByteArray(), QByteArray("\x00\x01\x02\x03", 4), QByteArray(200000, 'x'),
                                QByteArray("\"unbalanced,1,2\n"), QByteArray("\xEF\xBB\xBF\xFF\xFE\xC3")};
    int i = 0;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(i);
        // The post-increment names the files bad0.csv to bad4.csv. The choice is queued before the
        // click that uses it.
        scripted.files.push_back(FileChoice{writeFile(dir, QString("bad%1.csv").arg(i++), bytes), 1});
        form.MMFileOpenClick();
        ASSERT_FALSE(scripted.messages().empty());
        EXPECT_FALSE(form.state().DataLoaded);
        // Clearing asked also empties messages(), so the next iteration's assertion sees only its
        // own message.
        scripted.asked.clear();
    }
    // A good file still opens afterwards.
    scripted.files.push_back(FileChoice{writeFile(dir, "good.csv", kSample), 1});
    form.MMFileOpenClick();
    EXPECT_TRUE(form.state().DataLoaded);
}

namespace {

// A main window whose repaint request throws once a long pass is under way: the failure
// then escapes from the middle of the pass, as a bad colour text or a failed allocation
// would.
class FailingMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    // Pass code repaints through processEvents at its pauses. The first call made while busy()
    // after armed is set throws, so the exception leaves from inside a pass; every other call runs
    // the base version.
    void processEvents() override
    {
        if (armed && busy()) {
            // Disarming before the throw means it happens only once, so the recovery command
            // afterwards runs normally, and the test can tell that the throw took place.
            armed = false;
            throw Error(QStringLiteral("forced failure"));
        }
        TMainForm::processEvents();
    }
    // Set by the test just before the command that should fail. If no pause was reached it stays
    // true, and the test asserts against that.
    bool armed = false;
};

} // namespace

// For the pipeline and for both bulk outputs, the forced exception must turn into exactly one
// message. The form must then be idle: not busy, Do It! enabled, progress bar hidden, neither grid
// left updating. A further Do It! must then succeed.
TEST(MainWindow, AFailureInsideALongPassLeavesTheWindowUsable)
{
    QTemporaryDir dir;
    gen::Options options;
    // 20000 generated rows make the passes long enough to pause, so processEvents is reached while
    // busy.
    options.rows = 20000;
    const QString path = writeFile(dir, "many.csv", gen::generateSegments(options));

    struct Case {
        const char* pass;
        QAction* FailingMainForm::*mode; // null: the failure hits the pipeline itself
    };
    const Case cases[] = {
        {"pipeline", nullptr},
        {"by chromosome", &FailingMainForm::MMSettingsOutputByChromo},
        {"by name", &FailingMainForm::MMSettingsOutputByName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        FailingMainForm form(false);
        ScriptedDialogs scripted;
        form.setDialogs(&scripted);
        scripted.files.push_back(FileChoice{path, 1});
        form.MMFileOpenClick();
        ASSERT_TRUE(form.state().DataLoaded);
        // For the bulk outputs the file is first processed with row deletion off. The output pass
        // then has over 1000 table rows and over 200 names, the sizes at which passes pause, so
        // both are asserted.
        if (c.mode) {
            form.MMSettingsDeleteRows->trigger(); // keep every row, so the passes are long
            form.bDoItClick();
            ASSERT_TRUE(form.state().DataProcessed);
            ASSERT_GT(form.state().tmsGrid.RowCount(), 1000);
            ASSERT_GT(form.state().NameList.count(), 200);
            (form.*c.mode)->trigger();
        }
        scripted.asked.clear();
        // Armed only now, so the loading and the first processing above run without failing.
        form.armed = true;
        form.bDoItClick();

        // If armed is still true the override never fired, and the checks that follow would prove
        // nothing.
        ASSERT_FALSE(form.armed) << "the pass never reached a repaint";
        EXPECT_EQ(scripted.messages(), std::vector<QString>{"forced failure"});
        EXPECT_FALSE(form.busy());
        EXPECT_TRUE(form.bDoIt->isEnabled());
        EXPECT_TRUE(form.ProgBar->isHidden());
        // Updating() false shows that both grids left their update mode even though the exception
        // escaped mid-pass.
        EXPECT_FALSE(form.state().tmsGrid.Updating());
        EXPECT_FALSE(form.state().MatchGrid.Updating());

        // The next command runs.
        scripted.asked.clear();
        form.bDoItClick();
        EXPECT_TRUE(scripted.messages().empty());
        EXPECT_TRUE(form.state().DataProcessed);
    }
}

// Before processing, both Save and Export refuse with Nothing to save!. After processing, Save
// writes the chosen file, and Export to a missing folder reports one message naming the file while
// the form stays idle.
TEST(MainWindow, SaveAndExportMenuItemsRunTheirCommands)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "scan.csv", kSample);
    TMainForm form(false);
    ScriptedDialogs scripted;
    form.setDialogs(&scripted);
    scripted.files.push_back(FileChoice{path, 1});
    form.MMFileOpenClick();

    // No FileChoice is queued for these two; before Do It! each is expected only to report Nothing
    // to save!.
    form.MMFileSave->trigger();
    form.MMFileExport->trigger();
    EXPECT_EQ(scripted.messages(), (std::vector<QString>{"Nothing to save!", "Nothing to save!"}));

    form.bDoItClick();
    // Clearing asked after processing drops the earlier messages, so the Export check below counts
    // exactly one.
    scripted.asked.clear();
    scripted.files.push_back(FileChoice{dir.filePath("saved.csv"), 1});
    form.MMFileSave->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.csv")));
    // A failure is the command's message; the window stays usable.
    scripted.files.push_back(FileChoice{dir.filePath("no-such-folder/x.csv"), 1});
    form.MMFileExport->trigger();
    ASSERT_EQ(scripted.messages().size(), 1u);
    EXPECT_TRUE(scripted.messages()[0].contains("x.csv")) << scripted.messages()[0].toStdString();
    EXPECT_FALSE(form.busy());
}
