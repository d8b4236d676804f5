/*
 * Tests Save As and Export of the processed table through a fixture that writes a ten-segment CSV
 * into data/, loads it with non-matching rows kept and queues dialog answers on the test host. The
 * tests check that nothing is saved before processing, that Save As writes headerless CSV whatever
 * extension is typed, that Export with the CSV filter swaps the extension and asks before
 * replacing, when a saved spreadsheet is opened afterwards, that cancelling writes nothing, the
 * spreadsheet's cells, formats and fills, and that write failures throw an Error naming the path
 * and reason.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestHost.h"
#include "XlsxRead.h"
#include "datafiles/Export.h"
#include "datafiles/Import.h"
#include "platform/Error.h"
#include "shell/Commands.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

// Used to read positions and cM back from the table's text, which shows 1000000 as 1,000,000.
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Ten segments; Dee's overlaps nothing, so with non-matching rows kept its Total is "X".
const QByteArray kTenSegments =
    "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
    "Tess,Ann,1,1000000,9000000,12.5,1500\r\n"
    "Tess,Bob,1,2000000,8000000,10.25,1200\r\n"
    "Tess,Cy,1,3000000,7000000,8,900\r\n"
    "Tess,Ann,2,5000000,25000000,22,3000\r\n"
    "Tess,Bob,2,6000000,20000000,15,2500\r\n"
    "Tess,Cy,3,100000,6000000,9.5,1000\r\n"
    "Tess,Ann,3,200000,5000000,7.75,800\r\n"
    "Tess,Bob,X,10000000,30000000,18,2000\r\n"
    "Tess,Cy,X,12000000,28000000,14,1700\r\n"
    "Tess,Dee,5,1000000,9000000,6,700\r\n";

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initialiseState(state, english);
        // Keeping non-matching rows gives Dee's lone segment a row with Total "X", the one row the
        // spreadsheet test counts.
        state.MainForm.Settings.DeleteRows = false;
        // Source in data/ and targets in out/, so the folder a dialog opens in shows whether it
        // followed the last-opened file or SaveDlgDirectory.
        ASSERT_TRUE(QDir(dir.path()).mkpath("data") && QDir(dir.path()).mkpath("out"));
        dataFile = dir.filePath("data/segments.csv");
        QFile f(dataFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kTenSegments);
        f.close();
        // The Save As dialog starts in this file's folder.
        state.LastOpenedFile = dataFile;
        ASSERT_TRUE(loadSegmentFile(state, host, dataFile));
    }
    // Both saving commands refuse until DataProcessed is set.
    void process()
    {
        bDoItClick(state, host);
        ASSERT_TRUE(state.DataProcessed);
    }
    // Queues a path and filter index for the next file dialog; the dialog's filter string makes 1
    // CSV and 2 spreadsheet.
    void choose(const QString& path, int filter) { host.scripted.files.push_back(FileChoice{path, filter}); }
    // Searches newest first so the save dialog's options are returned even when a message or
    // question followed it; throws if none was asked.
    const ScriptedDialogs::Asked& lastSaveDialog() const
    {
        for (auto it = host.scripted.asked.rbegin(); it != host.scripted.asked.rend(); ++it)
            if (it->kind == ScriptedDialogs::Asked::Save)
                return *it;
        throw std::runtime_error("no save dialog");
    }
    // Returns empty bytes for a file that can't be opened, so a missing file simply compares
    // unequal.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString dataFile;
    SharedState state;
    TestHost host;
};

} // namespace

// Before processing, each command shows only the message and no save dialog, and out/ stays empty.
TEST_F(ExportTest, NothingToSaveUntilProcessed)
{
    for (auto command : {&MMFileSaveClick, &MMFileExportClick}) {
        host.scripted.asked.clear();
        command(state, host);
        ASSERT_EQ(host.scripted.asked.size(), 1u);
        EXPECT_EQ(host.scripted.asked[0].kind, ScriptedDialogs::Asked::Message);
        EXPECT_EQ(host.scripted.asked[0].text, "Nothing to save!");
    }
    EXPECT_TRUE(QDir(dir.filePath("out")).isEmpty());
}

// Typing table.xls with the CSV filter still writes CSV to exactly that path: a UTF-8 byte-order
// mark, the same bytes as ToCSV, ten CRLF lines for ten segments, no header, and numbers padded
// and grouped as displayed.
TEST_F(ExportTest, SaveAsWritesCsvRowsWithoutHeaderWhateverTheTypedExtension)
{
    process();
    state.SaveDlgDirectory = dir.filePath("out");
    const QString target = dir.filePath("out/table.xls");
    choose(target, 1);
    MMFileSaveClick(state, host);

    const FileDialogOptions& o = lastSaveDialog().options;
    EXPECT_EQ(o.title, "VELT - Save to file...");
    EXPECT_EQ(o.filter, ".csv files(*.csv)|*.csv|.xlsx files (*.xlsx)|*.xlsx");
    EXPECT_EQ(o.filterIndex, 1);
    EXPECT_EQ(o.defaultSuffix, "csv");
    EXPECT_EQ(o.directory, dir.filePath("data")); // the folder of the file last opened
    EXPECT_TRUE(o.fileName.isEmpty());
    EXPECT_TRUE(o.overwritePrompt);

    const QByteArray csv = read(target);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF")) << "CSV text, not a spreadsheet";
    EXPECT_EQ(csv, state.tmsGrid.ToCSV());
    EXPECT_EQ(csv.count("\r\n"), 10);
    EXPECT_FALSE(csv.contains("Name,")) << "no header line";
    EXPECT_TRUE(csv.contains("\"   1,000,000\"")) << "cells as the table shows them";
    EXPECT_EQ(state.SaveDlgDirectory, dir.filePath("out"));
    EXPECT_TRUE(host.opened.isEmpty());
}

// Export proposes the source's base name as .xlsx in SaveDlgDirectory; with the CSV filter,
// mine.xls becomes mine.csv and no .xls file is created.
TEST_F(ExportTest, ExportWithCsvFilterWritesCsvNameInChosenFolder)
{
    process();
    state.SaveDlgDirectory = dir.filePath("out");
    choose(dir.filePath("out/mine.xls"), 1);
    MMFileExportClick(state, host);

    const FileDialogOptions& o = lastSaveDialog().options;
    EXPECT_EQ(o.title, "VELT - export to file...");
    EXPECT_EQ(o.filterIndex, 2);
    EXPECT_EQ(o.fileName, "segments.xlsx");
    EXPECT_EQ(o.directory, dir.filePath("out")); // left as it was
    EXPECT_FALSE(QFile::exists(dir.filePath("out/mine.xls")));
    EXPECT_EQ(read(dir.filePath("out/mine.csv")), state.tmsGrid.ToCSV());
    EXPECT_TRUE(host.scripted.messages().empty());

    // The dialog asked about "mine.xls"; replacing an existing "mine.csv" is asked here.
    QFile::remove(dir.filePath("out/mine.csv"));
    {
        QFile f(dir.filePath("out/mine.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // The No answer to the overwrite question leaves the existing file's content untouched.
    choose(dir.filePath("out/mine.xls"), 1);
    host.scripted.answers.push_back(false);
    MMFileExportClick(state, host);
    EXPECT_EQ(read(dir.filePath("out/mine.csv")), "keep me");
    EXPECT_TRUE(host.scripted.asked.back().text.contains("already exists"));
}

// Steps walk Save, Export with Yes, Save, Export with No, Save; each writes its own sheetN.xlsx so
// host.opened can be checked per step, the PK zip signature shows a spreadsheet was written, and
// Export's second question is always the open prompt.
TEST_F(ExportTest, OpenAfterwardsFollowsTheLastExport)
{
    process();
    struct Step {
        bool exporting;
        bool answer; // to "Open in Excel?"
        bool opened;
    };
    // Off at start; an Export answered Yes turns it on for later Saves, No turns it off.
    const Step steps[] = {{false, false, false}, {true, true, true}, {false, false, true},
                          {true, false, false},  {false, false, false}};
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n);
        const QString target = dir.filePath(QStringLiteral("out/sheet%1.xlsx").arg(n++));
        host.opened.clear();
        host.scripted.asked.clear();
        choose(target, 2);
        if (step.exporting)
            host.scripted.answers.push_back(step.answer);
        (step.exporting ? MMFileExportClick : MMFileSaveClick)(state, host);
        EXPECT_TRUE(read(target).startsWith("PK")) << "a zip, the spreadsheet";
        EXPECT_EQ(host.opened, step.opened ? QStringList{target} : QStringList{});
        if (step.exporting) {
            ASSERT_GE(host.scripted.asked.size(), 2u);
            EXPECT_EQ(host.scripted.asked[1].kind, ScriptedDialogs::Asked::Question);
            EXPECT_EQ(host.scripted.asked[1].text, "Open in Excel?");
        }
    }

    // No program for the file: the user hears of it.
    host.openSucceeds = false;
    // With openSucceeds false the host reports failure, which the command turns into exactly one
    // message.
    choose(dir.filePath("out/again.xlsx"), 2);
    host.scripted.answers.push_back(true);
    MMFileExportClick(state, host);
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_TRUE(host.scripted.messages()[0].contains("no program to open it"));
}

// SaveDlgDirectory keeps its value and the folder stays empty when the dialog is cancelled.
TEST_F(ExportTest, CancelWritesNothingAndKeepsTheFolder)
{
    process();
    state.SaveDlgDirectory = dir.filePath("out");
    MMFileExportClick(state, host); // the empty script cancels
    EXPECT_EQ(state.SaveDlgDirectory, dir.filePath("out"));
    EXPECT_TRUE(QDir(dir.filePath("out")).isEmpty());
}

// Reads the spreadsheet back: 11 rows are the header and ten segments, the header frozen, seven
// columns, and header cells bold text on a grey fill.
TEST_F(ExportTest, SpreadsheetHoldsTheTableWithNumbersAndColors)
{
    process();
    const QString target = dir.filePath("out/table.xlsx");
    saveTableAsXlsx(state, target);
    const test::XlsxSheet sheet = test::readXlsx(target);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.rows(), 11);
    EXPECT_TRUE(sheet.headerFrozen);
    ASSERT_EQ(sheet.widths.size(), 7u);
    EXPECT_GT(sheet.widths[0], sheet.widths[1]) << "Name wider than Chr, as in the table";

    const char* headers[] = {"Name", "Chr", "Start Loc", "End Loc", "cM", "SNPs", "Total"};
    for (int c = 0; c < 7; ++c) {
        const test::XlsxCell& h = sheet.at(QString(QChar('A' + c)) + "1");
        EXPECT_EQ(h.text, headers[c]);
        EXPECT_FALSE(h.number);
        EXPECT_TRUE(h.bold);
        EXPECT_EQ(h.fill, "FFC0C0C0");
    }
    // Every data row: numbers where the table shows numbers, the name's fill on every cell.
    const Grid& t = state.tmsGrid;
    // Only Dee's row is non-matching: its Total stays the text X and its name cell has no fill.
    int nonMatching = 0;
    for (int r = 1; r < t.RowCount(); ++r) {
        SCOPED_TRACE(r);
        const QString row = QString::number(r + 1);
        EXPECT_EQ(sheet.at("A" + row).text, t.Cell(ColName, r));
        const test::XlsxCell& start = sheet.at("C" + row);
        ASSERT_TRUE(start.number);
        // The table's text is parsed back with the locale, so the sheet must store values rather
        // than formatted strings.
        EXPECT_EQ(start.text.toDouble(), *readPosition(t.Cell(ColStart, r), english));
        EXPECT_EQ(start.numFmt, "#,##0");
        const test::XlsxCell& cm = sheet.at("E" + row);
        ASSERT_TRUE(cm.number);
        EXPECT_DOUBLE_EQ(cm.text.toDouble(), *readCM(t.Cell(ColCM, r), english));
        EXPECT_EQ(cm.numFmt, "#,##0.00");
        EXPECT_TRUE(sheet.at("F" + row).number);
        if (isNonMatching(t, r)) {
            ++nonMatching;
            EXPECT_FALSE(sheet.at("G" + row).number);
            EXPECT_EQ(sheet.at("G" + row).text, "X");
            EXPECT_TRUE(sheet.at("A" + row).fill.isEmpty());
        } else {
            EXPECT_TRUE(sheet.at("G" + row).number);
            EXPECT_EQ(sheet.at("G" + row).numFmt, "#,##0.00");
            // Fills are compared opaque: alpha forced to FF and the hex upper-cased, and the
            // name's fill must cover the Total cell too.
            const QString fill = QString::number(t.Color(ColName, r) | 0xFF000000u, 16).toUpper();
            EXPECT_EQ(sheet.at("A" + row).fill, fill);
            EXPECT_EQ(sheet.at("G" + row).fill, fill);
        }
    }
    EXPECT_EQ(nonMatching, 1);
}

// Missing folder, a folder itself and the full device, each with both filters, must throw an Error
// holding the path in native form plus at least 16 more characters of reason; /dev cases are
// skipped where the device is absent.
TEST_F(ExportTest, UnwritableTargetsNameTheFileAndTheReason)
{
    process();
    QDir(dir.path()).mkpath("out/folder");
    struct Case {
        const char* label;
        QString path;
        int filter;
    };
    const Case cases[] = {
        {"missing folder, CSV", dir.filePath("nowhere/t.csv"), 1},
        {"missing folder, spreadsheet", dir.filePath("nowhere/t.xlsx"), 2},
        {"a folder, CSV", dir.filePath("out/folder"), 1},
        {"a folder, spreadsheet", dir.filePath("out/folder"), 2},
        {"full disk, CSV", "/dev/full", 1},
        {"full disk, spreadsheet", "/dev/full", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.path.startsWith("/dev/") && !QFile::exists(c.path))
            continue;
        choose(c.path, c.filter);
        try {
            MMFileSaveClick(state, host);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.path))) << e.message().toStdString();
            EXPECT_GT(e.message().size(), c.path.size() + 16) << "the reason follows";
        }
    }
    // Nothing was created or opened: the folder is still empty and nowhere/ was never made.
    EXPECT_TRUE(QFileInfo(dir.filePath("out/folder")).isDir());
    EXPECT_TRUE(QDir(dir.filePath("out/folder")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_TRUE(host.opened.isEmpty());
}
