/*
 * Tests how the match list leaves the program: as tab-separated clipboard text and as a saved CSV
 * or spreadsheet file. Each test first builds a by-chromosome list from a five-row sample, using
 * the same processing and output calls the main window uses. It then reads the result back, the
 * spreadsheet through readXlsx. File choices are queued on the host's scripted dialogs before the
 * save command runs, and the dialog options that command asked with are checked afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AnalysisFixture.h"
#include "XlsxRead.h"
#include "analysis/MatchFiles.h"
#include "analysis/Pipeline.h"
#include "platform/Error.h"

using namespace velt;
using namespace velt::test;

namespace {

// Positions past a thousand, so the list's cells carry separators and padding.
const std::vector<SegmentRow> sample = {
    {"Ann", "1", "1000000", "9000000", "10"}, {"Bob", "1", "1500000", "3000000", "12"},
    {"Cy", "2", "100", "200", "3"},           {"Dee", "4", "1000", "2000", "6"},
    {"Eve", "4", "1500", "2500", "6"},
};

class MatchFilesTest : public AnalysisTest {
protected:
    // Ann and Bob overlap on chromosome 1, and Dee and Eve on chromosome 4. Each pair gives a
    // reference row and a match row for both names, so 8 data rows plus the header make 9. Cy,
    // alone on chromosome 2, adds nothing.
    void byChromosome()
    {
        setRows(sample);
        state.MainForm.Settings.DeleteRows = false;
        ProcessFile(state, host);
        ASSERT_TRUE(state.DataProcessed);
        state.MainForm.Settings.Output = OutputMode::ByChromosome;
        bDoItClick(state, host);
        ASSERT_EQ(state.MatchGrid.RowCount(), 9);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MatchFilesTest, ClipboardTextIsTabSeparatedWithHeaderAndNoPadding)
{
    byChromosome();
    Grid& m = state.MatchGrid;
    const QStringList all = matchListText(m).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(all.size(), 9) << "one row selected or none: the whole list";
    EXPECT_EQ(all[0], "Name\tChr\tOL Start\tOL Length\t~cM");
    EXPECT_EQ(all[1], "Ann\t1\t\tRef cM:\t10.0");
    // Bob overlaps Ann from 1,500,000 to 3,000,000, so the start and the length are both
    // 1,500,000. The estimate is taken from the grid, trimmed, rather than fixed here.
    EXPECT_EQ(all[2], "Bob\t1\t1,500,000\t1,500,000\t" + m.Cell(4, 2).trimmed());

    m.SetSelectionMode(SelectionMode::DisjunctRows);
    m.SelectRows(2, 2);
    EXPECT_EQ(matchListText(m).count(u'\n'), 9) << "a single selected row still copies the list";
    // In disjunct mode rows 5 and 6 join the selected row 2, so the copy holds the header and
    // three rows.
    m.SelectRows(5, 6);
    const QStringList picked = matchListText(m).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(picked.size(), 4);
    EXPECT_TRUE(picked[1].startsWith("Bob\t1\t1,500,000"));
    EXPECT_TRUE(picked[2].startsWith(m.Cell(0, 5) + "\t"));

    m.SetCell(0, 3, "Tab\there\nand there");
    // Four tabs on each of four lines: the header and the three selected rows.
    EXPECT_EQ(matchListText(m).count(u'\t'), 4 * 4) << "cells never split";
}

TEST_F(MatchFilesTest, SaveListWritesCsvWithHeaderOrSpreadsheet)
{
    byChromosome();
    state.SaveDlgDirectory = dir.path();
    const QString csv = dir.filePath("list.csv");
    host.scripted.files.push_back(FileChoice{csv, 1});
    pMSaveListClick(state, host);
    const FileDialogOptions& o = host.scripted.asked.back().options;
    EXPECT_EQ(o.title, "VELT - Save match list...");
    EXPECT_EQ(o.directory, dir.path());
    EXPECT_TRUE(o.overwritePrompt);
    const QByteArray text = read(csv);
    // The file opens with the byte-order mark and ends each line with CR LF, and unlike the
    // clipboard text it keeps the cell's trailing space in "Ref cM: ".
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBFName,Chr,OL Start,OL Length,~cM\r\nAnn,1,,Ref cM: ,10.0\r\n"));
    EXPECT_EQ(text.count("\r\n"), 9);

    const QString xlsx = dir.filePath("list.xlsx");
    host.scripted.files.push_back(FileChoice{xlsx, 2});
    pMSaveListClick(state, host);
    const XlsxSheet sheet = readXlsx(xlsx);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.rows(), 9);
    EXPECT_TRUE(sheet.headerFrozen);
    EXPECT_EQ(sheet.at("E1").text, "~cM");
    EXPECT_TRUE(sheet.at("E1").bold);
    // A reference row: bold in the name's fill, its label as text and cM as a number.
    const XlsxCell& ref = sheet.at("A2");
    EXPECT_EQ(ref.text, "Ann");
    EXPECT_TRUE(ref.bold);
    // OR-ing in 0xFF000000 sets the alpha byte, so the text is always eight digits: a colour
    // 0xFFCC00 must read back as the fill "FFFFCC00".
    EXPECT_EQ(ref.fill, QString::number(state.MatchGrid.Color(0, 1) | 0xFF000000u, 16).toUpper());
    EXPECT_FALSE(sheet.at("D2").number);
    EXPECT_TRUE(sheet.at("E2").number);
    EXPECT_EQ(sheet.at("E2").numFmt, "0.0");
    // A match row: plain, positions as whole numbers.
    EXPECT_FALSE(sheet.at("A3").bold);
    ASSERT_TRUE(sheet.at("C3").number);
    // The position is stored as the bare number; its thousands separators come only from the #,##0
    // format.
    EXPECT_EQ(sheet.at("C3").text, "1500000");
    EXPECT_EQ(sheet.at("C3").numFmt, "#,##0");
    EXPECT_TRUE(sheet.at("B3").number);
    EXPECT_TRUE(host.scripted.messages().empty());
}

TEST_F(MatchFilesTest, SaveListRefusesAnEmptyListAndReportsUnwritableTargets)
{
    // Runs before any output, so the match list is still empty.
    pMSaveListClick(state, host);
    EXPECT_EQ(host.scripted.messages(), std::vector<QString>{"Nothing to save!"});

    byChromosome();
    host.scripted.files.push_back(FileChoice{dir.filePath("missing/list.csv"), 1});
    EXPECT_THROW(pMSaveListClick(state, host), Error);
    // Writing into a directory that does not exist fails with an Error, and the save does not
    // create that directory.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}
