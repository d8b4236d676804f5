/*
 * Drives the Assign Colors window's functions against a SharedState loaded from a five-person CSV
 * written to a temporary folder. host.scripted supplies file choices and Yes/No answers, and it
 * records every question and message for the checks. The tests keep the order the window needs:
 * Open, then Do It!, then fillColorGrid, check, sbApplyClick and finally FormClose. FormClose
 * copies the grid's colours into ColorList and the table and may write the companion scan.cds.
 * Reset, key mapping, find and the reading of good and broken colour files are driven the same
 * way.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestHost.h"
#include "colours/ColorText.h"
#include "colours/ColorWindow.h"
#include "colours/Painting.h"
#include "datafiles/Import.h"
#include "platform/ColorFile.h"
#include "shell/Commands.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

// Five people, each overlapping another, so every row stays after processing.
const QByteArray kScan =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
    "Tess,Ann Smith,1,100,200,12,500\r\nTess,Bob,1,150,300,20,400\r\nTess,Cy,1,120,180,7.5,900\r\n"
    "Tess,Dee,2,300,400,8,700\r\nTess,Eve,2,350,500,9,800\r\n";
// This is the NameList order and the colour grid's row order, so name i is grid row i + 1 and
// ColorList[i].
const QStringList kNames = {"Ann Smith", "Bob", "Cy", "Dee", "Eve"};

// A failed ASSERT here returns only from writeFile; the calling test keeps running.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The result of open() is not checked, so callers judge the file only by the records returned.
std::vector<ColorRecord> readColorFile(const QString& path)
{
    ColorFile f;
    f.setFileName(path);
    f.open();
    return f.records();
}

class ColorWindowTest : public ::testing::Test {
protected:
    // The command and opener hooks must be set before any click handler runs, because the colour
    // code calls Open and Do It! through them when it asks to load or process.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
        setColorCommands(&velt::MMFileOpenClick, &velt::bDoItClick);
        setColorFileOpener(&velt::openColorFile);
        scan = dir.filePath("scan.csv");
        companion = dir.filePath("scan.cds");
        writeFile(scan, kScan);
        // The Caption follows colorFileApplied, which lets tests see which colour file was
        // applied.
        QObject::connect(&state.doc, &Document::colorFileApplied, &context,
                         [this](const QString& name) { window.Caption = name; });
        QObject::connect(&state.doc, &Document::colorsChanged, &context, [this] { ++colorSignals; });
    }

    // "&Open..." on the sample (or another file), then "Do It!".
    void open(const QString& path)
    {
        // Queues path as the next file dialog answer, read by MMFileOpenClick.
        host.scripted.files.push_back(FileChoice{path, 1});
        MMFileOpenClick(state, host);
    }
    // ASSERTs here end only this helper, so a test that depends on loading may go on and fail
    // later with its own checks.
    void loadAndProcess()
    {
        open(scan);
        ASSERT_TRUE(state.DataLoaded);
        bDoItClick(state, host);
        ASSERT_TRUE(state.DataProcessed);
        ASSERT_EQ(state.NameList.names(), std::vector<QString>(kNames.begin(), kNames.end()));
    }
    // The table row of a person (each has one row in the sample).
    int tableRow(const QString& name) const
    {
        // Row 0 is the header; -1 means the name has no row.
        for (int r = 1; r < state.tmsGrid.RowCount(); ++r)
            if (RowName(state.tmsGrid, r) == name)
                return r;
        return -1;
    }
    // Column 0 holds the checkboxes and column 1 the names.
    QStringList checkedNames() const
    {
        QStringList out;
        const Grid& g = window.tmsColors;
        for (int r = 1; r < g.RowCount(); ++r)
            if (g.CheckBoxState(0, r))
                out << g.Cell(1, r);
        return out;
    }
    // Every row is set, so names that are not listed become unchecked.
    void check(const QStringList& names)
    {
        Grid& g = window.tmsColors;
        for (int r = 1; r < g.RowCount(); ++r)
            g.SetCheckBoxState(0, r, names.contains(g.Cell(1, r)));
    }

    QTemporaryDir dir;
    QString scan, companion;
    SharedState state;
    TestHost host;
    ColorWindowState window;
    // Counts colorsChanged emissions; tests reset it before the step they measure.
    int colorSignals = 0;
    // Declared last, so it is destroyed first, which removes the lambdas that use window before
    // window and state go away.
    QObject context;
};

} // namespace

TEST_F(ColorWindowTest, AssignColorsOffersToOpenOrProcessFirst)
{
    EXPECT_FALSE(MMEditColorsClick(state, host)) << "No: nothing happens";
    EXPECT_EQ(host.scripted.asked.back().text, "Open data file?");
    EXPECT_FALSE(state.DataLoaded);

    // Yes, with scan queued, lets the Open command that the prompt runs find a file.
    host.scripted.answers = {true};
    host.scripted.files.push_back(FileChoice{scan, 1});
    EXPECT_FALSE(MMEditColorsClick(state, host));
    EXPECT_TRUE(state.DataLoaded) << "Yes ran the Open command";

    // The file is loaded but not processed, so the next prompt offers Do It!.
    EXPECT_FALSE(MMEditColorsClick(state, host));
    EXPECT_EQ(host.scripted.asked.back().text, "Process data file?");
    EXPECT_FALSE(state.DataProcessed);
    host.scripted.answers = {true};
    EXPECT_FALSE(MMEditColorsClick(state, host));
    EXPECT_TRUE(state.DataProcessed) << "Yes ran Do It!";

    // Once processed, the window opens and no question is added.
    const size_t asked = host.scripted.asked.size();
    EXPECT_TRUE(MMEditColorsClick(state, host));
    EXPECT_EQ(host.scripted.asked.size(), asked) << "processed: the window opens without a question";
}

TEST_F(ColorWindowTest, GridListsEveryNameAndPreChecksTwoOrMoreSelectedPeople)
{
    loadAndProcess();
    Grid& table = state.tmsGrid;
    // Eve and Bob are selected separately; SelectedNames follows NameList order, so Bob comes
    // first.
    table.UnSelectRows(1, table.RowCount() - 1);
    table.SelectRows(tableRow("Eve"), tableRow("Eve"));
    table.SelectRows(tableRow("Bob"), tableRow("Bob"));
    fillColorGrid(window, state);
    const Grid& g = window.tmsColors;
    // Header row plus one row per name.
    ASSERT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cell(1, 0), "Name");
    EXPECT_EQ(g.Cell(2, 0), "Color");
    EXPECT_TRUE(g.IsHeaderCheckBox(0, 0));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.Cell(1, i + 1), kNames[i]);
        EXPECT_EQ(g.Cell(2, i + 1), state.ColorList[i]);
        // Both the name and colour cells are painted with the person's colour.
        EXPECT_EQ(g.Color(1, i + 1), TextToColor(state.ColorList[i]));
        EXPECT_EQ(g.Color(2, i + 1), TextToColor(state.ColorList[i]));
        EXPECT_TRUE(g.HasCheckBox(0, i + 1));
    }
    EXPECT_EQ(window.SelectedNames, QStringList({"Bob", "Eve"}));
    EXPECT_EQ(checkedNames(), QStringList({"Bob", "Eve"}));

    // A single selected person is kept in SelectedNames but is not pre-checked.
    table.UnSelectRows(1, table.RowCount() - 1);
    table.SelectRows(tableRow("Cy"), tableRow("Cy"));
    fillColorGrid(window, state);
    EXPECT_EQ(window.SelectedNames, QStringList({"Cy"}));
    EXPECT_TRUE(checkedNames().isEmpty()) << "one person selected: nothing pre-checked";
}

TEST_F(ColorWindowTest, RowsOfOnePersonCountOnceAndShortListsLeaveTheGridAlone)
{
    // Two rows, one person written in two cases: still one person.
    state.tmsGrid.SetRowCount(3);
    // The same name in two cases counts once, and SelectedNames keeps the first spelling.
    state.tmsGrid.SetCell(ColName, 1, "Ann");
    state.tmsGrid.SetCell(ColName, 2, "ANN");
    state.tmsGrid.SelectRows(1, 2);
    state.NameList.build({"Ann", "ANN"});
    // This marker shows whether fillColorGrid rewrote the grid.
    window.tmsColors.SetCell(1, 1, "kept");
    fillColorGrid(window, state);
    EXPECT_EQ(window.SelectedNames, QStringList({"Ann"}));
    EXPECT_EQ(window.tmsColors.Cell(1, 1), "kept") << "fewer than 2 names: the grid keeps what it showed";
}

TEST_F(ColorWindowTest, ContrastTextIsWhiteWhenAnyChannelIsBelow63)
{
    const struct {
        Argb color;
        Argb text;
    } cases[] = {
        {0xFF3F3F3F, 0xFF000000}, {0xFF3E3F3F, 0xFFFFFFFF}, {0xFF3F3E3F, 0xFFFFFFFF},
        {0xFF3F3F3E, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFF000000}, {0x00FFFFFF, 0xFF000000}, // alpha plays no part
        {0xFFFF0000, 0xFFFFFFFF},
    };
    // 0x3F is 63: 0xFF3E3F3F has red 62, so the text is white, while 63 in all three channels
    // stays black. Red 0xFFFF0000 turns white because its green is 0.
    for (const auto& c : cases)
        EXPECT_EQ(ContrastTextColor(c.color), c.text) << std::hex << c.color;
}

TEST_F(ColorWindowTest, ApplyingRedToThreeNamesChangesOnlyTheWindowUntilItCloses)
{
    loadAndProcess();
    const QStringList generated = state.ColorList;
    fillColorGrid(window, state);
    check({"Ann Smith", "Cy", "Eve"});
    // DropDownColor holds an ARGB value; TextToColor turns the colour name into one.
    window.DropDownColor = TextToColor("Red");
    // Apply paints the checked rows, writes the colour text, bolds the text and picks a
    // contrasting font, then clears every checkbox.
    sbApplyClick(window, state);

    const Grid& g = window.tmsColors;
    for (int row : {1, 3, 5}) {
        for (int col : {1, 2}) {
            EXPECT_EQ(g.Color(col, row), 0xFFFF0000u);
            EXPECT_EQ(g.FontColor(col, row), 0xFFFFFFFFu);
            EXPECT_EQ(g.FontStyles(col, row), StyleBold);
        }
        EXPECT_EQ(g.Cell(2, row), "Red");
    }
    EXPECT_EQ(g.Cell(2, 2), generated[1]) << "unchecked rows keep their colour";
    EXPECT_TRUE(checkedNames().isEmpty());
    EXPECT_FALSE(g.CheckBoxState(0, 0));
    EXPECT_TRUE(state.CustomColors);
    EXPECT_EQ(state.ColorList, generated) << "Apply changes only the window";
    // Apply alone writes no file.
    EXPECT_FALSE(QFileInfo::exists(companion));

    // Closing copies each grid colour into ColorList by name, repaints every table column, emits
    // colorsChanged and writes all names to the companion.
    ASSERT_TRUE(FormClose(window, state, host));
    EXPECT_EQ(state.ColorList, QStringList({"Red", generated[1], "Red", generated[3], "Red"}));
    const Grid& table = state.tmsGrid;
    for (int col = 0; col < SegmentColumns; ++col) {
        EXPECT_EQ(table.Color(col, tableRow("Cy")), 0xFFFF0000u);
        EXPECT_EQ(table.Color(col, tableRow("Bob")), TextToColor(generated[1]));
    }
    EXPECT_GT(colorSignals, 0);
    const std::vector<ColorRecord> saved = readColorFile(companion);
    ASSERT_EQ(saved.size(), 5u) << "the file holds every name, changed or not";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(saved[i], (ColorRecord{kNames[i], state.ColorList[i]}));
}

TEST_F(ColorWindowTest, ClosingWritesTheColorFileOnlyWhenCustomColorsIsSet)
{
    loadAndProcess();
    fillColorGrid(window, state);
    check({"Bob"});
    window.DropDownColor = TextToColor("Red");
    window.ColorListChecked = false; // the free picker is in use, still on white
    // With ColorListChecked false, Apply takes the picker's white instead of DropDownColor.
    sbApplyClick(window, state);
    state.CustomColors = false;      // as if Apply had not set it
    window.Caption = "other.cds";
    // With CustomColors false, closing neither writes a file nor copies Bob's white into
    // ColorList, but the grid keeps the white.
    ASSERT_TRUE(FormClose(window, state, host));
    EXPECT_FALSE(QFileInfo::exists(companion));
    EXPECT_EQ(state.ColorList[1], "#FF67FEA5") << "ColorList keeps its entries";
    // Closing puts the default caption back.
    EXPECT_EQ(window.Caption, "Assign Colors");

    // "Null" changes nothing but still sets CustomColors, so the closing writes.
    window.ColorListChecked = true;
    window.DropDownColor = 0;
    check({"Bob"});
    sbApplyClick(window, state);
    EXPECT_TRUE(state.CustomColors);
    // The null colour leaves the boxes checked, unlike a real colour.
    EXPECT_EQ(checkedNames(), QStringList({"Bob"}));
    ASSERT_TRUE(FormClose(window, state, host));
    EXPECT_EQ(readColorFile(companion).size(), 5u);
    EXPECT_EQ(state.ColorList[1], "White") << "the picker's white was applied before";

    // A companion file found at load sets CustomColors: closing without Apply writes.
    QFile::remove(companion);
    // The companion holds only Dee, and it is read when processing runs.
    writeFile(companion, ColorFile::serialize({{"Dee", "Blue"}}));
    loadAndProcess();
    EXPECT_TRUE(state.CustomColors);
    fillColorGrid(window, state);
    ASSERT_TRUE(FormClose(window, state, host));
    const std::vector<ColorRecord> saved = readColorFile(companion);
    ASSERT_EQ(saved.size(), 5u);
    // Dee keeps the file's colour, and the other four are written with the colours they have.
    EXPECT_EQ(saved[3], (ColorRecord{"Dee", "Blue"}));
}

TEST_F(ColorWindowTest, AFailedSaveKeepsTheWindowOpenWithTheUsersColors)
{
    // /dev/full fails every write with "No space left on device".
    if (!QFileInfo::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    loadAndProcess();
    fillColorGrid(window, state);
    check({"Bob"});
    window.DropDownColor = TextToColor("Gold");
    sbApplyClick(window, state);

    state.ColorFilePath = "/dev/full"; // every write fails: a full disk
    // A failed save returns false, shows the system's error text once and leaves the grid as the
    // user set it.
    EXPECT_FALSE(FormClose(window, state, host));
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_TRUE(host.scripted.messages()[0].contains("No space left on device"))
        << host.scripted.messages()[0].toStdString();
    EXPECT_EQ(window.tmsColors.Cell(2, 2), "Gold") << "the user's colours stay in the window";

    // A missing folder fails too and adds a second message.
    state.ColorFilePath = dir.filePath("no-such-folder/scan.cds");
    EXPECT_FALSE(FormClose(window, state, host));
    EXPECT_EQ(host.scripted.messages().size(), 2u);

    state.ColorFilePath = companion; // a second closing, once the file can be written
    EXPECT_TRUE(FormClose(window, state, host));
    EXPECT_EQ(readColorFile(companion)[1], (ColorRecord{"Bob", "Gold"}));
}

TEST_F(ColorWindowTest, NamesNoLongerInNameListAreSkippedOnClosing)
{
    loadAndProcess();
    fillColorGrid(window, state);
    check({"Ann Smith", "Bob"});
    window.DropDownColor = TextToColor("Navy");
    sbApplyClick(window, state);
    // The list changes while the window stays open: Ann Smith and Cy are gone.
    state.NameList.build({"Bob", "Dee", "Eve"});
    state.ColorList = QStringList({"#FF000001", "#FF000002", "#FF000003"});
    // Grid rows are matched to the new NameList by name. Bob takes Navy at index 0, Ann Smith's
    // Navy is dropped, and the file holds the three current names.
    ASSERT_TRUE(FormClose(window, state, host));
    EXPECT_EQ(state.ColorList[0], "Navy");
    EXPECT_EQ(state.ColorList.size(), 3);
    std::vector<ColorRecord> saved = readColorFile(companion);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], (ColorRecord{"Bob", "Navy"}));
    EXPECT_EQ(saved[2].name, "Eve");
}

TEST_F(ColorWindowTest, ResetSetsTheCompanionFileAsideUnderATimeStampAndReprocesses)
{
    // Read at processing, this file gives Bob Red in ColorList[1].
    writeFile(companion, ColorFile::serialize({{"Bob", "Red"}}));
    loadAndProcess();
    ASSERT_EQ(state.ColorList[1], "Red");
    fillColorGrid(window, state);
    // A fixed clock makes the backup name predictable.
    window.now = [] { return QDateTime(QDate(2024, 12, 9), QTime(14, 5, 59)); };
    bool closed = false;
    // Reset calls this callback to close the window; closed proves that it ran.
    puMResetClick(window, state, host, [&] {
        closed = true;
        EXPECT_TRUE(FormClose(window, state, host));
    });
    // The name is the data file's stem plus the clock's date and minute; the 59 seconds are not
    // part of it.
    const QString backup = dir.filePath("scan-20241209-1405.cds");
    EXPECT_TRUE(closed);
    EXPECT_FALSE(QFileInfo::exists(companion));
    ASSERT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(readColorFile(backup), (std::vector<ColorRecord>{{"Bob", "Red"}}))
        << "the backup holds the file as it was read";
    // After Reset, ColorFilePath names the backup and CustomColors is false, so no new companion
    // was written.
    EXPECT_EQ(state.ColorFilePath, backup);
    EXPECT_FALSE(state.CustomColors);
    EXPECT_TRUE(state.DataProcessed) << "Do It! ran again";
    EXPECT_EQ(state.ColorList[1], "#FF67FEA5") << "generated colours again";
    EXPECT_EQ(QDir(dir.path()).entryList({"*.cds"}), QStringList({"scan-20241209-1405.cds"}));

    // The next load of the data file starts with generated colours.
    loadAndProcess();
    EXPECT_FALSE(state.CustomColors);
}

TEST_F(ColorWindowTest, ResetOfAColorFileUnderAnotherNameLeavesItInPlace)
{
    loadAndProcess();
    const QString other = dir.filePath("favourites.cds");
    writeFile(other, ColorFile::serialize({{"Cy", "Teal"}}));
    // Yes applies favourites.cds, making it the colour file instead of the companion.
    host.scripted.answers = {true};
    open(other);
    ASSERT_EQ(state.ColorList[2], "Teal");
    fillColorGrid(window, state);
    // An empty callback: Reset works without closing the window.
    puMResetClick(window, state, host, {});
    // A colour file that is not the data file's companion is neither moved nor backed up.
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(readColorFile(other), (std::vector<ColorRecord>{{"Cy", "Teal"}}));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.cds"}), QStringList({"favourites.cds"}));
    EXPECT_EQ(state.ColorFilePath, other);
    EXPECT_FALSE(state.CustomColors);
    EXPECT_TRUE(state.DataProcessed);
    EXPECT_EQ(state.ColorList[2], "#FFFE7867");
}

TEST_F(ColorWindowTest, ResetNeverWritesAnotherFilesRecordsIntoTheColorFile)
{
    // scan.cds is read at processing; then other.csv (no companion) is loaded and processed.
    writeFile(companion, ColorFile::serialize({{"Bob", "Red"}}));
    loadAndProcess();
    const QString otherScan = dir.filePath("other.csv");
    writeFile(otherScan, kScan);
    open(otherScan);
    bDoItClick(state, host);
    ASSERT_TRUE(state.DataProcessed);
    // A fixed clock means any backup would have a known name to look for.
    window.now = [] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4)); };
    puMResetClick(window, state, host, {});
    // Neither a new companion for other.csv nor a backup of it is made, and scan.cds stays in
    // place.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other.cds")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other-20250102-0304.cds")))
        << "nothing to set aside: the records in memory belong to scan.cds";
    EXPECT_TRUE(QFileInfo::exists(companion));
}

TEST_F(ColorWindowTest, KeysActOnlyWithTheirExactShiftStateAndAreAlwaysConsumed)
{
    const auto none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
               shift = Qt::ShiftModifier;
    const auto ctrlShift = ctrl | shift, ctrlAlt = ctrl | alt;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        ColorKey action;
    } cases[] = {
        {Qt::Key_A, ctrl, ColorKey::CheckAll},    {Qt::Key_A, ctrlShift, ColorKey::CheckAll},
        {Qt::Key_A, none, ColorKey::Consumed},    {Qt::Key_A, alt, ColorKey::Consumed},
        {Qt::Key_N, ctrl, ColorKey::UncheckAll},  {Qt::Key_N, ctrlShift, ColorKey::UncheckAll},
        {Qt::Key_N, shift, ColorKey::Consumed},   {Qt::Key_F, ctrl, ColorKey::Find},
        {Qt::Key_F, alt, ColorKey::Find},         {Qt::Key_F, none, ColorKey::Consumed},
        {Qt::Key_F, ctrlAlt, ColorKey::Consumed}, {Qt::Key_F, ctrlShift, ColorKey::Consumed},
        {Qt::Key_R, ctrlShift, ColorKey::Reset},  {Qt::Key_R, ctrl, ColorKey::Consumed},
        {Qt::Key_R, none, ColorKey::Consumed},    {Qt::Key_Escape, shift, ColorKey::Close},
        {Qt::Key_Backspace, none, ColorKey::Close}, {Qt::Key_End, ctrl, ColorKey::End},
        {Qt::Key_Home, none, ColorKey::Home},     {Qt::Key_F3, alt, ColorKey::Next},
        {Qt::Key_B, ctrl, ColorKey::NotMine},
    };
    // A and N need Ctrl, with or without Shift; F needs Ctrl or Alt alone; R needs Ctrl+Shift.
    // Escape and Backspace close, and Ctrl+B is NotMine. Any other modifier mix on these keys is
    // Consumed, so the grid never acts on it.
    for (const auto& c : cases)
        EXPECT_EQ(colorKeyAction(c.key, c.mods), c.action) << c.key << " " << int(c.mods);
    // The keypad flag is ignored when matching modifiers.
    EXPECT_EQ(colorKeyAction(Qt::Key_A, ctrl | Qt::KeypadModifier), ColorKey::CheckAll);
}

TEST_F(ColorWindowTest, CheckAllAndNoneTouchEveryBoxAndClearTheSelection)
{
    loadAndProcess();
    fillColorGrid(window, state);
    Grid& g = window.tmsColors;
    // A selection and a scroll make the reset by checkAllNames visible.
    g.SelectRows(2, 3);
    g.SetTopRow(4);
    checkAllNames(window, true);
    EXPECT_EQ(checkedNames(), kNames);
    EXPECT_EQ(g.RowSelectionCount(), 0);
    EXPECT_EQ(g.TopRow(), 1);
    checkAllNames(window, false);
    EXPECT_TRUE(checkedNames().isEmpty());
}

TEST_F(ColorWindowTest, FindAndNextSelectTheHitOrSayWhy)
{
    loadAndProcess();
    fillColorGrid(window, state);
    Grid& g = window.tmsColors;
    // Supplies the text typed into the find prompt.
    host.scripted.inputs = {QString("e")};
    sbFindClick(window, host.scripted);
    EXPECT_EQ(window.ColorFindText, "e");
    EXPECT_EQ(g.SelectedRows(), std::vector<int>({4})) << "Dee is the first name holding an e";
    EXPECT_EQ(g.TopRow(), 4);
    puMNextClick(window, host.scripted);
    EXPECT_EQ(g.SelectedRows(), std::vector<int>({5}));
    // Further hits may come from the colour texts; walk until the search runs out.
    for (int i = 0; i < 20 && host.scripted.messages().empty(); ++i)
        puMNextClick(window, host.scripted);
    // Once the hits run out, "No more matches" is shown exactly once.
    EXPECT_EQ(host.scripted.messages(), std::vector<QString>({"No more matches"}));

    host.scripted.inputs = {QString("zz")};
    sbFindClick(window, host.scripted);
    // A failed search quotes the text in a plain message.
    EXPECT_EQ(host.scripted.messages().back(), "\"zz\" not found");
    EXPECT_EQ(host.scripted.asked.back().kind, ScriptedDialogs::Asked::Message);

    const size_t asked = host.scripted.asked.size();
    // With no input queued, the prompt is cancelled: one question is asked and ColorFindText is
    // cleared.
    sbFindClick(window, host.scripted); // cancelled
    EXPECT_EQ(host.scripted.asked.size(), asked + 1);
    EXPECT_TRUE(window.ColorFindText.isEmpty());
}

TEST_F(ColorWindowTest, AColorFileChosenBeforeProcessingProcessesInstead)
{
    open(scan);
    const QString colors = dir.filePath("favourites.cds");
    writeFile(colors, ColorFile::serialize({{"Cy", "Teal"}}));
    // Choosing a colour file before processing shows a message and runs Do It! instead.
    open(colors);
    EXPECT_EQ(host.scripted.messages(), std::vector<QString>({"Please process file first..."}));
    EXPECT_TRUE(state.DataProcessed) << "then Do It! ran";
    EXPECT_EQ(state.ColorFilePath, companion) << "the chosen file is not remembered";
    EXPECT_EQ(state.ColorList[2], "#FFFE7867");
}

TEST_F(ColorWindowTest, AColorFileChosenAfterProcessingIsAppliedOnYes)
{
    loadAndProcess();
    const QString colors = dir.filePath("favourites.cds");
    writeFile(colors, ColorFile::serialize({{"Cy", "Teal"}, {"Nobody", "Red"}, {"bob", "#FF102030"}}));

    // No answers are queued, so the question gets No: the file is remembered but not applied.
    open(colors); // No
    EXPECT_EQ(host.scripted.asked.back().text, "Opening custom color file\nApply custom colors?");
    EXPECT_EQ(state.ColorFilePath, colors) << "No keeps the chosen file";
    EXPECT_FALSE(state.CustomColors);
    EXPECT_EQ(state.ColorList[2], "#FFFE7867");

    host.scripted.answers = {true};
    colorSignals = 0;
    // Yes applies the file. Names match regardless of case ("bob" gives Bob his colour), and
    // "Nobody" has no row.
    open(colors);
    EXPECT_TRUE(state.CustomColors);
    EXPECT_EQ(state.ColorList[1], "#FF102030");
    EXPECT_EQ(state.ColorList[2], "Teal") << "names not in the table are ignored";
    EXPECT_EQ(state.tmsGrid.Color(ColSNPs, tableRow("Cy")), TextToColor("Teal"));
    // The Caption comes from the colorFileApplied connection made in SetUp.
    EXPECT_EQ(window.Caption, "favourites.cds");
    EXPECT_GT(colorSignals, 0);
    ASSERT_TRUE(FormClose(window, state, host));
    EXPECT_EQ(window.Caption, "Assign Colors") << "until the next closing";
}

TEST_F(ColorWindowTest, ColorFilesThatCannotBeReadChangeNothingAndAreNeverOverwritten)
{
    loadAndProcess();
    const QByteArray good = ColorFile::serialize({{"Cy", "Teal"}, {"Dee", "Blue"}});
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() - 6)},
        {"of another program", QByteArray("\x96\x65\x00\x01 binary table\x00\x01", 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("bad.cds");
        writeFile(path, c.bytes);
        const QStringList before = state.ColorList;
        // Clearing asked makes messages() count only this case.
        host.scripted.asked.clear();
        host.scripted.answers = {true};
        open(path);
        EXPECT_EQ(host.scripted.messages().size(), 1u) << "the reason is shown";
        EXPECT_EQ(state.ColorList, before);
        EXPECT_FALSE(state.CustomColors);
        EXPECT_EQ(state.ColorFilePath, companion);
        EXPECT_EQ(window.Caption, "Assign Colors");
        sbApplyClick(window, state); // even a later save goes to the companion file
        fillColorGrid(window, state);
        // Apply set CustomColors, so closing writes the companion, not bad.cds.
        ASSERT_TRUE(FormClose(window, state, host));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        // Each case must start with CustomColors false for its check after open.
        state.CustomColors = false;
    }

    // A colour text that is no colour: its name and text are reported, the rest applied.
    const QString mixed = dir.filePath("mixed.cds");
    // One colour text is invalid while the other is valid.
    writeFile(mixed, ColorFile::serialize({{"Cy", "Teal"}, {"Dee", "bluish"}}));
    host.scripted.asked.clear();
    host.scripted.answers = {true};
    open(mixed);
    EXPECT_EQ(host.scripted.messages(),
              std::vector<QString>({"Color of \"Dee\": 'bluish' is not a valid integer value"}));
    EXPECT_EQ(state.ColorList[2], "Teal");
    // Dee keeps the colour Do It! generated, while Cy gets Teal.
    EXPECT_EQ(state.ColorList[3], "#FF6781FE") << "Dee keeps the generated colour";
}
