// The main window's commands on the table: find, find next, delete, the key table, the double
// click, the threshold box as a user types into it, and long passes (input dropped, cancel).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "TestHost.h"
#include "platform/GridView.h"
#include "platform/ScriptedDialogs.h"
#include "shell/Commands.h"
#include "shell/Main.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"

using namespace velt;

namespace {

// Writes bytes to a file in dir and returns its path. The file is closed when f leaves scope, so
// the command that opens it reads complete data.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The seven-column header of a segment CSV, shared by kSample and bigFile so that generated files
// parse the same way.
const QByteArray kHeader =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n";
// Loaded, the rows read Ann, Bob, Cy, Dee, Bob in table rows 1 to 5. After processing only Ann and
// Bob remain, and Ann and Bob overlap on chromosome 1.
const QByteArray kSample =
    kHeader
    + "Tess,Ann,1,100,200,10,500\r\nTess,Bob,1,150,300,12,400\r\nTess,Cy,2,100,200,3,900\r\n"
      "Tess,Dee,1,300,400,8,700\r\nTess,Bob,X,100,900,20,800\r\n";

// Enough overlapping rows and names that the passes pause for events (more than 1000 rows,
// more than 200 names).
QByteArray bigFile(int rows)
{
    // Rows come in groups of 22, one per chromosome, all starting at the same place. Each group
    // starts 400 later, so a 2000-long segment overlaps the next four groups on its chromosome and
    // only touches the fifth. For example, row 0 is Match 0 on chromosome 1 at 1000–3000, and row
    // 22 is Match 22 on chromosome 1 at 1400–3400.
    QByteArray out = kHeader;
    for (int i = 0; i < rows; ++i) {
        const int start = 1000 + (i / 22) * 400;
        // i % 250 cycles through 250 match names, so 1500 rows give 250 distinct names. Every row
        // has 7.5 cM, above the default threshold of 5.0, so no row is dropped for size.
        out += QStringLiteral("Tess,Match %1,%2,%3,%4,7.5,900\r\n")
                   .arg(i % 250)
                   .arg(i % 22 + 1)
                   .arg(start)
                   .arg(start + 2000)
                   .toLatin1();
    }
    return out;
}

// A main window with scripted dialogs and a loaded (optionally processed) file.
struct Window {
    // Loads file through the scripted open dialog, and runs Do It! as well when process is true.
    // It then clears asked, so each test sees only the dialogs its own steps raise. The form is
    // shown so that key clicks and focus reach its widgets.
    explicit Window(const QByteArray& file = kSample, bool process = false)
    {
        form.setDialogs(&dialogs);
        form.show();
        dialogs.files.push_back(FileChoice{writeFile(dir, "segments.csv", file), 1});
        form.MMFileOpenClick();
        if (process)
            form.bDoItClick();
        dialogs.asked.clear();
    }
    // The grid behind the main table. Row 0 holds the headers and data starts at row 1.
    Grid& table() { return form.state().tmsGrid; }
    std::vector<int> selected() { return table().SelectedRows(); }
    // The Name column of every data row in table order, skipping header row 0.
    QStringList names()
    {
        QStringList out;
        for (int r = 1; r < table().RowCount(); ++r)
            out << table().Cell(ColName, r);
        return out;
    }
    // Sends a key press and release to the grid widget itself, so the form's table key handling
    // receives it as a user's key.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(form.tmsGrid, Qt::Key(k), mods);
    }

    // Declared in this order so the form is built last and destroyed first, before the dialogs it
    // points to and the directory that holds its file.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TMainForm form{false};
};

// Rows of a small table typed in directly: Name, Chr, Start, End, cM.
void setRows(Grid& g, const std::vector<QStringList>& rows)
{
    // Row 0 is kept for the headers, so the grid gets one row more than given. Cell c of rows[r]
    // lands in column c of row r + 1; for example, the first row's cM in column 4 goes to row 1.
    g.Clear();
    g.SetRowCount(int(rows.size()) + 1);
    SetTableHeaders(g);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetCell(c, r + 1, rows[r][c]);
}

// Runs fn at a pause of the next long pass, after skipping the first few.
void duringPass(TMainForm& form, std::function<void()> fn, int skip = 0)
{
    // Each singleShot(0) fires the next time events are processed. While the form is busy, each
    // firing counts one pause off skip, and fn runs only at a busy pause with skip at 0. When the
    // form is not busy, the same skip is scheduled again to wait for the pass. With skip 2, fn
    // runs at the third pause. fn is copied into each timer, but form is held by reference, so it
    // must outlive the pass.
    QTimer::singleShot(0, &form, [&form, fn, skip] {
        if (form.busy() && skip == 0)
            fn();
        else
            duringPass(form, fn, form.busy() ? skip - 1 : skip);
    });
}

} // namespace

// ---------------------------------------------------------------- find (logic)

TEST(FindName, NamesComeFirstThenTheOtherColumnsInTurn)
{
    // Runs bFindClick on a bare SharedState with a TestHost and no window. The search covers the
    // name column first, then each other column in turn, and the first matching row becomes the
    // selection and the top row.
    SharedState s;
    initialiseState(s, QLocale::c());
    setRows(s.tmsGrid, {{"Ann Jones", "1", "100", "200", "7.5"},
                        {"Bob SMITH", "X", "100", "200", "7.5"},
                        {"Cy Smithers", "2", "123", "200", "8"},
                        {"Dee", "3", "500", "900", "12.3"}});
    struct Case {
        const char* text;
        int row; // -1: not found
    } cases[] = {
        {"smi", 2},  // topmost name, any case
        {"x", 2},    // no name holds x: the chromosome column counts
        {"123", 3},  // Start Loc before End Loc and cM
        {"12.3", 4}, // cM, the last column searched
        {"zz", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestHost host;
        s.tmsGrid.SetSelection(CellRange{0, 4, 6, 4}); // a stale selection must go
        host.scripted.inputs.push_back(QString::fromLatin1(c.text));
        bFindClick(s, host);
        // A miss asks twice, first the Find Name input and then the not-found message. A hit asks
        // only for the input.
        ASSERT_EQ(host.scripted.asked.size(), c.row < 0 ? 2u : 1u);
        EXPECT_EQ(host.scripted.asked[0].text, "Find Name");
        if (c.row < 0) {
            EXPECT_EQ(host.scripted.messages(), std::vector<QString>{"\"zz\" not found"});
            EXPECT_TRUE(s.tmsGrid.SelectedRows().empty());
        } else {
            EXPECT_EQ(s.tmsGrid.SelectedRows(), std::vector<int>{c.row});
            EXPECT_EQ(s.tmsGrid.Selection().top, c.row);
            // The hit becomes the whole selection and the grid's top row, so the found row is
            // scrolled into view.
            EXPECT_EQ(s.tmsGrid.TopRow(), c.row);
        }
    }
    // Cancelled, or confirmed empty: nothing happens to the selection.
    for (std::optional<QString> answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        TestHost host;
        s.tmsGrid.SetSelection(CellRange{0, 3, 6, 3});
        // An empty optional is a cancelled input and an empty string is one confirmed with nothing
        // typed. Both leave row 3 selected, and the only dialog is the input itself.
        host.scripted.inputs.push_back(answer);
        bFindClick(s, host);
        EXPECT_EQ(host.scripted.asked.size(), 1u);
        EXPECT_EQ(s.tmsGrid.SelectedRows(), std::vector<int>{3});
    }
}

TEST(FindName, FindOnAnEmptyTableSaysNotFound)
{
    SharedState s;
    initialiseState(s, QLocale::c());
    // No rows are set here, and the search still ends in the not-found message.
    TestHost host;
    host.scripted.inputs.push_back(QStringLiteral("ann"));
    bFindClick(s, host);
    EXPECT_EQ(host.scripted.messages(), std::vector<QString>{"\"ann\" not found"});
}

// ---------------------------------------------------------------- the window's commands

TEST(TableCommands, FindThenF3CollectsEveryHitThenAsksForANewSearch)
{
    // Find selects the first hit, and each F3 adds the next hit to the selection. F3 past the last
    // hit says No more matches and sets FindExhausted. The next F3 asks New search?: No keeps the
    // selection, and Yes runs Find Name again.
    Window w;
    // Ann, Bob, Cy, Dee, Bob as loaded; "b" is in both Bob rows only.
    w.dialogs.inputs.push_back(QStringLiteral("b"));
    QTest::mouseClick(w.form.bFind, Qt::LeftButton);
    EXPECT_EQ(w.selected(), std::vector<int>{2});

    // F3 adds row 5, the second Bob, to the selection instead of replacing row 2.
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.selected(), (std::vector<int>{2, 5}));
    EXPECT_TRUE(w.dialogs.asked.size() == 1u) << "no message while hits come";

    w.key(Qt::Key_F3);
    EXPECT_EQ(w.dialogs.messages().back(), "No more matches");
    EXPECT_EQ(w.selected(), (std::vector<int>{2, 5})) << "hits stay selected, ready to delete";
    EXPECT_TRUE(w.form.state().FindExhausted);

    // The search starts over: the first hit now asks. No does nothing.
    w.key(Qt::Key_F3);
    ASSERT_EQ(w.dialogs.asked.back().kind, ScriptedDialogs::Asked::Question);
    EXPECT_EQ(w.dialogs.asked.back().text, "New search?");
    // After the question, the hits of the old search are still selected.
    EXPECT_EQ(w.selected(), (std::vector<int>{2, 5}));

    // Yes starts Find name afresh.
    w.dialogs.answers.push_back(true);
    w.dialogs.inputs.push_back(QStringLiteral("dee"));
    w.key(Qt::Key_F3);
    EXPECT_EQ(w.dialogs.asked.back().text, "Find Name");
    EXPECT_EQ(w.selected(), std::vector<int>{4});
    EXPECT_FALSE(w.form.state().FindExhausted);
    // After the fresh search, focus is back on the grid. When the session has no active window,
    // focus cannot be observed, so that case is accepted.
    EXPECT_TRUE(w.form.tmsGrid->hasFocus() || !QApplication::activeWindow());
}

TEST(TableCommands, CtrlDeleteRemovesExactlyTheSelectedRowsAndKeepsTheState)
{
    // Rows 2, 4 and 5 (Bob, Dee, Bob) are selected, so Ctrl+Delete leaves Ann and Cy. The
    // selection moves to the row now in the first deleted position, Cy in row 2.
    Window loaded; // Ann, Bob, Cy, Dee, Bob
    Grid& t = loaded.table();
    t.SetSelection(CellRange{0, 2, 6, 2}); // the range starts at row 2
    t.SetRowSelect(4, true);
    t.SetRowSelect(5, true);
    ASSERT_EQ(loaded.selected(), (std::vector<int>{2, 4, 5}));
    loaded.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(loaded.names(), (QStringList{"Ann", "Cy"}));
    // The status shows the remaining count right-aligned in a field of 12 characters, the padding
    // that arg(2, 12) produces.
    EXPECT_EQ(loaded.form.lblStatus->text(), QStringLiteral("%1 rows").arg(2, 12));
    EXPECT_EQ(loaded.selected(), std::vector<int>{2}) << "the row now at the first deleted position";
    EXPECT_TRUE(loaded.form.state().DataLoaded);
    EXPECT_TRUE(loaded.dialogs.asked.empty()) << "no confirmation";

    Window w(kSample, true); // processed: Ann, Bob (overlapping on chromosome 1)
    // After processing the state and the lists stay; the table simply has fewer rows.
    const int names = w.form.state().NameList.count();
    // Row 1 is Ann. Deleting it through the Edit menu leaves the header and Bob, RowCount 2, while
    // DataProcessed and the NameList count stay unchanged.
    w.table().SetSelection(CellRange{0, 1, 6, 1});
    w.form.MMEditDelete->trigger();
    EXPECT_EQ(w.table().RowCount(), 2);
    EXPECT_TRUE(w.form.state().DataProcessed);
    EXPECT_EQ(w.form.state().NameList.count(), names);
}

TEST(TableCommands, KeysActOnlyWithTheirExactModifier)
{
    Window w;
    const QStringList all = w.names();
    // A selected row makes any stray delete visible in names().
    w.table().SetSelection(CellRange{0, 3, 6, 3});
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
    } idle[] = {
        {"Delete alone", Qt::Key_Delete, Qt::NoModifier},
        {"Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier},
        {"Enter alone", Qt::Key_Return, Qt::NoModifier},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier},
        {"F4 alone", Qt::Key_F4, Qt::NoModifier},
        {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier},
        {"F7", Qt::Key_F7, Qt::NoModifier},
    };
    // Each key here must leave the names, the processing state, the window's visibility and the
    // dialogs untouched. Visibility checks that no F4 variant closed the window; only Alt+F4 maps
    // to Exit, as the last check below shows.
    for (const Case& c : idle) {
        SCOPED_TRACE(c.what);
        w.key(c.key, c.mods);
        EXPECT_EQ(w.names(), all);
        EXPECT_FALSE(w.form.state().DataProcessed);
        EXPECT_TRUE(w.form.isVisible());
        EXPECT_TRUE(w.dialogs.asked.empty());
    }

    // F5 and F6 toggle the decoding, silently; twice gives it back.
    const bool decode = w.form.state().DecodeNamesAsUtf8;
    w.key(Qt::Key_F5);
    EXPECT_EQ(w.form.state().DecodeNamesAsUtf8, !decode);
    w.key(Qt::Key_F5);
    EXPECT_EQ(w.form.state().DecodeNamesAsUtf8, decode);
    w.key(Qt::Key_F6);
    EXPECT_EQ(w.form.state().DecodeNamesAsUtf8, !decode);
    EXPECT_TRUE(w.dialogs.asked.empty());

    // Home and End select the first and the last row and bring them to the top.
    w.key(Qt::Key_End);
    EXPECT_EQ(w.selected(), std::vector<int>{5});
    EXPECT_EQ(w.table().Selection(), (CellRange{0, 5, 6, 5}));
    w.key(Qt::Key_Home);
    EXPECT_EQ(w.selected(), std::vector<int>{1});
    EXPECT_EQ(w.table().TopRow(), 1);

    // Ctrl+Enter runs "Do It!", here the pipeline.
    w.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(w.form.state().DataProcessed);

    // The pure table agrees on consumption: F1 goes on to other handlers, F7 does not.
    EXPECT_FALSE(tableKeyCommand(Qt::Key_F1, Qt::NoModifier).consumed);
    EXPECT_EQ(tableKeyCommand(Qt::Key_F1, Qt::NoModifier).action, TableKey::HelpContents);
    EXPECT_TRUE(tableKeyCommand(Qt::Key_F7, Qt::NoModifier).consumed);
    // Keypad Enter carries KeypadModifier as well as Control and must still map to DoIt.
    EXPECT_EQ(tableKeyCommand(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier).action,
              TableKey::DoIt);
    EXPECT_EQ(tableKeyCommand(Qt::Key_F4, Qt::AltModifier).action, TableKey::Exit);
}

TEST(TableCommands, DoubleClickRunsDoItOnlyForTheSingleSegmentOutput)
{
    // Only Single output makes a double click emit matchListFilled, once; ByName and ByChromosome
    // ignore it. refreshFromState brings the window in line with the mode written straight into
    // the state.
    for (auto [mode, outputs] : {std::pair{OutputMode::Single, 1}, std::pair{OutputMode::ByName, 0},
                                 std::pair{OutputMode::ByChromosome, 0}}) {
        SCOPED_TRACE(int(mode));
        Window w(kSample, true);
        w.form.state().MainForm.Settings.Output = mode;
        w.form.refreshFromState();
        QSignalSpy filled(&w.form.state().doc, &Document::matchListFilled);
        QWidget* cells = w.form.tmsGrid->viewport();
        // Viewport row 0 shows the first data row, Ann after processing. A point 20 pixels from
        // the left and 5 below the row's top falls inside its first cell.
        const QPoint row1(20, w.form.tmsGrid->rowViewportPosition(0) + 5);
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, row1);
        EXPECT_EQ(filled.count(), outputs);
    }
}

// ---------------------------------------------------------------- the threshold box

TEST(ThresholdBox, TypingAfterProcessingAsksOnceForTheWholeValue)
{
    // After processing, typing 10 changes nothing until Return. Then a single message asks for a
    // reload and the open dialog follows once. The threshold becomes 10, shown as 10.0, and
    // DataProcessed is cleared.
    Window w(kSample, true);
    QLineEdit* box = w.form.edTMSThreshold;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "10");
    EXPECT_TRUE(w.dialogs.asked.empty()) << "nothing happens while typing";
    EXPECT_TRUE(w.form.state().DataProcessed);
    EXPECT_FLOAT_EQ(w.form.state().Threshold, 5.0f);

    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(w.dialogs.messages(), std::vector<QString>{"File already processed...\nPlease reload file"});
    EXPECT_EQ(w.dialogs.asked.size(), 2u) << "then the open dialog, once";
    EXPECT_FLOAT_EQ(w.form.state().Threshold, 10.0f);
    EXPECT_EQ(box->text(), "10.0");
    EXPECT_FALSE(w.form.state().DataProcessed);

    // Confirming the same text again changes nothing.
    w.dialogs.asked.clear();
    // editingFinished with unchanged text must not repeat the message or the dialog.
    Q_EMIT box->editingFinished();
    EXPECT_TRUE(w.dialogs.asked.empty());
}

TEST(ThresholdBox, ClearingAndRetypingWaitsForTheUser)
{
    // On a loaded, unprocessed file, three Backspaces empty the 5.0 box, the typed text is not
    // used while editing, and moving focus to the grid confirms it. 4.5 is taken and disables both
    // bulk outputs, 7 is taken and shown as 7.0, and an invalid or empty entry restores 5.0.
    struct Case {
        const char* typed;
        float threshold;
        const char* shown;
        bool bulkEnabled;
    } cases[] = {
        {"4.5", 4.5f, "4.5", false},
        {"7", 7.0f, "7.0", true},
        {"abc", 5.0f, "5.0", true},
        {"", 5.0f, "5.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w; // loaded, not processed: no dialog on a change
        QLineEdit* box = w.form.edTMSThreshold;
        // Keyboard focus moves only within an active window, so the test waits for activation
        // before relying on focus changes.
        w.form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        // end(false) puts the cursor after the last character without selecting, so three
        // Backspaces remove exactly the three characters of 5.0.
        box->end(false);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "") << "an emptied box is not refilled under the user's hands";
        QTest::keyClicks(box, c.typed);
        EXPECT_FLOAT_EQ(w.form.state().Threshold, 5.0f);
        // Leaving the box confirms it, as Enter does.
        w.form.tmsGrid->setFocus();
        EXPECT_FLOAT_EQ(w.form.state().Threshold, c.threshold);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(w.form.MMSettingsOutputByChromo->isEnabled(), c.bulkEnabled);
        EXPECT_EQ(w.form.MMSettingsOutputByName->isEnabled(), c.bulkEnabled);
        EXPECT_TRUE(w.dialogs.asked.empty());
    }
}

// ---------------------------------------------------------------- long passes

TEST(LongPasses, InputDuringAPassIsDroppedAndEscStopsOnlyTheBulkOutputs)
{
    // bigFile(1500) gives more than 1000 rows and 250 names, enough for the passes to pause for
    // events.
    Window w(bigFile(1500));
    QSignalSpy filled(&w.form.state().doc, &Document::matchListFilled);
    const bool decode = w.form.state().DecodeNamesAsUtf8;

    // While the pipeline runs: Esc is no cancel for it, and the user's keys and clicks go.
    duringPass(w.form, [&] {
        EXPECT_TRUE(w.form.bCancel->isHidden()) << "the pipeline offers no cancel";
        QTest::keyClick(w.form.tmsGrid, Qt::Key_Escape);
        QTest::keyClick(w.form.tmsGrid, Qt::Key_F5);
        QTest::keyClick(w.form.tmsGrid, Qt::Key_Return, Qt::ControlModifier);
        QTest::mouseClick(w.form.bFind, Qt::LeftButton);
    });
    w.form.bDoItClick();
    EXPECT_TRUE(w.form.state().DataProcessed);
    EXPECT_EQ(w.form.state().DecodeNamesAsUtf8, decode) << "F5 during the pass was dropped";
    EXPECT_EQ(filled.count(), 0) << "Ctrl+Enter during the pass was dropped";
    EXPECT_TRUE(w.dialogs.asked.empty()) << "the click on Find was dropped";
    EXPECT_FALSE(w.form.busy());

    // The whole by-chromosome output, for comparison.
    w.form.MMSettingsOutputByChromo->trigger();
    w.form.bDoItClick();
    // MatchGrid row 0 is its header, so whole counts the data rows of a complete by-chromosome
    // output.
    const int whole = w.form.state().MatchGrid.RowCount() - 1;
    ASSERT_GT(whole, 100);
    EXPECT_FALSE(w.form.state().MatchForm.lblMatches.contains("stopped"));

    struct Way {
        const char* what;
        std::function<void()> cancel;
    } ways[] = {
        {"Esc", [&] { QTest::keyClick(w.form.tmsGrid, Qt::Key_Escape); }},
        {"button", [&] { QTest::mouseClick(w.form.bCancel, Qt::LeftButton); }},
    };
    // Each mode is triggered once, and both ways of cancelling then run on that same mode.
    for (QAction* mode : {w.form.MMSettingsOutputByChromo, w.form.MMSettingsOutputByName}) {
        mode->trigger();
        for (const Way& way : ways) {
            SCOPED_TRACE(mode->objectName().toStdString() + " " + way.what);
            // A skip of 2 lets two pauses pass before the cancel, so some rows are written first;
            // this is what makes rows greater than 0.
            duringPass(
                w.form,
                [&] {
                    EXPECT_TRUE(w.form.bCancel->isVisible());
                    way.cancel();
                },
                2);
            w.form.bDoItClick();
            const SharedState& s = w.form.state();
            const int rows = s.MatchGrid.RowCount() - 1;
            EXPECT_GT(rows, 0) << "the rows written so far stay";
            EXPECT_LT(rows, whole);
            // The label is the written row count, formatted by formatN with width 12 and no
            // decimals in the state's locale, followed by the stopped marker.
            EXPECT_EQ(s.MatchForm.lblMatches,
                      formatN(rows, 12, 0, s.LocaleFormat) + " rows (output stopped)");
            EXPECT_TRUE(s.DataProcessed);
            EXPECT_TRUE(w.form.bCancel->isHidden());
            EXPECT_TRUE(w.form.bDoIt->isEnabled());
            EXPECT_FALSE(w.form.busy());
        }
    }
    // The next output runs whole again.
    w.form.MMSettingsOutputByChromo->trigger();
    w.form.bDoItClick();
    EXPECT_EQ(w.form.state().MatchGrid.RowCount() - 1, whole);
}

// ---------------------------------------------------------------- looks

TEST(TableLooks, TextStaysReadableOnDarkFillsAndOnSelectedRows)
{
    // A two-row grid, header plus Ann, is enough for tmsGridGetCellLayout. It picks the font and
    // fill from the cell colour, the row's selection and whether the data is processed.
    Grid g(SegmentColumns, 2);
    g.SetCell(ColName, 1, "Ann");
    // Unselected, the text is white when any channel is below 63 and black otherwise: 0xFFFFFF3E
    // has blue 62, while 0x3F3F3F has all channels at 63. Selected and processed, the fill is
    // black, and the dark colour's expected font moves each channel halfway to 255, rounded down:
    // 32 to 143 (0x8F), 48 to 151 (0x97), 127 to 191 (0xBF).
    struct Case {
        const char* what;
        Argb color;
        bool selected, processed;
        Argb font, fill;
    } cases[] = {
        {"light fill, black text", 0xFFB0D0F0, false, true, 0xFF000000, 0},
        {"dark blue fill, white text", 0xFF20307F, false, true, 0xFFFFFFFF, 0},
        {"a channel just below 63", 0xFFFFFF3E, false, true, 0xFFFFFFFF, 0},
        {"every channel at 63", 0xFF3F3F3F, false, true, 0xFF000000, 0},
        {"selected light colour on black", 0xFFB0D0F0, true, true, 0xFFB0D0F0, 0xFF000000},
        {"selected dark colour lightened", 0xFF20307F, true, true, 0xFF8F97BF, 0xFF000000},
        {"selected before processing", 0xFF20307F, true, false, 0xFF000000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every column of row 1 gets the same colour, so the name cell's layout does not depend on
        // which column's colour is read.
        for (int col = 0; col < SegmentColumns; ++col)
            g.SetColor(col, 1, c.color);
        g.SetRowSelect(1, c.selected);
        CellLayout layout;
        tmsGridGetCellLayout(g, c.processed, ColName, 1, layout);
        EXPECT_EQ(layout.fontColor, c.font);
        EXPECT_EQ(layout.fill, c.fill);
    }
}

TEST(TableLooks, StatusShortcutsAndNamesOfTheStrip)
{
    // A usual status fits the label without widening the 611-wide window. An overlong status is
    // still available in full as the tooltip and the accessible name. Then accessible names,
    // tooltips and shortcuts are checked, and the find action is run.
    Window w;
    const QString longStatus = QStringLiteral("240 matches for 298 records");
    w.form.state().MainForm.lblStatus = longStatus;
    // The label is refreshed from the state's status text by statusChanged.
    w.form.statusChanged();
    // Processing events lets the layout resize the label before its width is measured.
    QApplication::processEvents();
    EXPECT_GE(w.form.lblStatus->width(), w.form.lblStatus->fontMetrics().horizontalAdvance(longStatus))
        << "the strip gives a usual status its room";
    const QString huge = QStringLiteral("Identifying overlaps... ").repeated(8);
    w.form.state().MainForm.lblStatus = huge;
    w.form.statusChanged();
    EXPECT_EQ(w.form.lblStatus->toolTip(), huge);
    EXPECT_EQ(w.form.lblStatus->accessibleName(), huge);
    EXPECT_EQ(w.form.width(), 611) << "a long status does not widen the window";

    EXPECT_EQ(w.form.tbLuminance->accessibleName(), "Colour lightness");
    EXPECT_EQ(w.form.tbLuminance->toolTip(), "Colour lightness");
    EXPECT_EQ(w.form.edTMSThreshold->accessibleName(), "Threshold in cM");
    EXPECT_EQ(w.form.edTMSThreshold->toolTip(), "Threshold in cM");
    struct Shortcut {
        QAction* action;
        const char* keys;
    } shortcuts[] = {{w.form.MMFileOpen, "Ctrl+O"},
                     {w.form.MMFileSave, "Ctrl+S"},
                     {w.form.MMEditFind, "Ctrl+F"},
                     {w.form.MMFileExit, "Ctrl+Q"}};
    // toString returns the portable text form by default, so the expected strings are the same on
    // every platform.
    for (const Shortcut& s : shortcuts)
        EXPECT_EQ(s.action->shortcut().toString(), s.keys) << s.action->objectName().toStdString();

    // Ctrl+F opens the find dialog.
    w.dialogs.inputs.push_back(QStringLiteral("dee"));
    // dee is only in row 4's name, so a find started from the menu action selects row 4.
    w.form.MMEditFind->trigger();
    EXPECT_EQ(w.selected(), std::vector<int>{4});
}
