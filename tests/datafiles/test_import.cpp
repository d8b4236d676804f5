/*
 * Writes each case's bytes into a temporary folder, loads them with loadSegmentFile into a
 * SharedState and a TestHost, and reads back the segment table, caption, status and flags. All
 * cases of a table-driven loop share one fixture, so each case first reinitialises the state. The
 * host and the folder are not reset and keep whatever earlier cases left. The cases cover header
 * layouts, the validity check, decimal separators under another locale, name decoding, empty or
 * unreadable files, the open command's dialog and companion colour file, and the width the table
 * keeps.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestHost.h"
#include "datafiles/Import.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

// US English reads a point as the decimal separator, so cM cells such as 10.5 are taken as
// written.
const QLocale english(QLocale::English, QLocale::UnitedStates);

class ImportTest : public ::testing::Test {
protected:
    // Only the state is reset here; the table-driven tests call SetUp again at the top of each
    // case so every case starts from an empty table.
    void SetUp() override { initialiseState(state, english); }

    // Creates or overwrites name in the temporary folder and returns its full path; a failed open
    // records a test failure but the path is still returned.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // f is closed by its destructor as this returns, so the bytes are on disk before the
        // caller opens the path.
        return path;
    }

    // Every call with the default name overwrites the same segments.csv, so a later load in one
    // test replaces the earlier file.
    bool load(const QByteArray& bytes, const QString& name = "segments.csv")
    {
        return loadSegmentFile(state, host, write(name, bytes));
    }

    QStringList names() const
    {
        // Row 0 holds the column captions, so match names start at row 1.
        QStringList out;
        for (int r = 1; r < state.tmsGrid.RowCount(); ++r)
            out << state.tmsGrid.Cell(ColName, r);
        return out;
    }

    QTemporaryDir dir;
    SharedState state;
    TestHost host;
};

} // namespace

TEST_F(ImportTest, RecognisesEachHeaderLayout)
{
    // caption is the expected window caption and names the match names in row order; ftdna is both
    // the expected FTDNALayout flag and the expected MMFileICWEnabled after the load.
    struct Case {
        const char* label;
        QByteArray file;
        QString caption;
        QStringList names;
        bool ftdna;
    };
    // The caption's tester comes from the first column of the Name,Match Name and Profile Name
    // files, from the part before " vs " in comparison files, and from the first row's name when
    // Name is the only name column; headerless, unknown-header and semicolon files give the plain
    // caption. Blanks, quotes and a byte-order mark around cells are removed, so " 1", "\" 1\""
    // and "Ann " read as "1" and "Ann".
    const Case cases[] = {
        {"FTDNA",
         "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
         "Tess,Ann, 1,100,200,10.5,500\r\nTess,Bob, 2,100,200,8,400\r\nTess,Cy, X,100,900,20,900\r\n",
         "Autosomal comparison results for Tess", {"Ann", "Bob", "Cy"}, true},
        {"comparison",
         "Comparison,Chromosome,Start Point,End Point,Genetic Distance,# SNPs\n"
         "Tess vs Ann,1,100,200,10.5,500\nTess vs Bob,2,100,200,8,400\nTess vs Cy,3,100,900,20,900\n",
         "Autosomal comparison results for Tess", {"Ann", "Bob", "Cy"}, false},
        {"profile",
         "Profile Name,Match Name,Chromosome,Start,End,cM,SNPs\n"
         "Tess,Ann,1,100,200,10.5,500\nTess,Bob,2,100,200,8,400\nTess,Cy,3,100,900,20,900\n",
         "Autosomal comparison results for Tess", {"Ann", "Bob", "Cy"}, false},
        {"name",
         "Name,Chromosome,Start Point,End Point,# cM,# SNPs\n"
         "Ann,1,100,200,10.5,500\nBob,2,100,200,8,400\nCy,3,100,900,20,900\n",
         "Autosomal comparison results for Ann", {"Ann", "Bob", "Cy"}, false},
        {"no header, first line a segment",
         "Ann,1,100,200,10.5,500\nBob,2,100,200,8,400\nCy,3,100,900,20,900\n",
         "Autosomal comparison results", {"Ann", "Bob", "Cy"}, false},
        {"FTDNA 2023, no tester column",
         "\xEF\xBB\xBFMatch Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\n"
         "Ann , 1,100,200,10.5,500\nBob, 2,100,200,8,400\nCy, X,100,900,20,900\n",
         "Autosomal comparison results", {"Ann", "Bob", "Cy"}, true},
        {"FTDNA 2023 in upper case",
         "MATCH NAME,CHROMOSOME,START LOCATION,END LOCATION,CENTIMORGANS,MATCHING SNPS\n"
         "\"Ann\",\" 1\",100,200,10.5,500\n\"Bob\",\" 2\",100,200,8,400\n\"Cy\",\" X\",100,900,20,900\n",
         "Autosomal comparison results", {"Ann", "Bob", "Cy"}, true},
        {"unknown header is dropped",
         "Who,Where,From,To,Size,Count\nAnn,1,100,200,10.5,500\nBob,2,100,200,8,400\nCy,3,100,900,20,900\n",
         "Autosomal comparison results", {"Ann", "Bob", "Cy"}, false},
        {"empty first column is dropped",
         ";Ann;1;100;200;10.5;500\n;Bob;2;100;200;8;400\n;Cy;3;100;900;20;900\n",
         "Autosomal comparison results", {"Ann", "Bob", "Cy"}, false},
    };
    // SetUp already ran once before the test body; calling it again per case clears the table the
    // previous case loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // Cleared before each load so the last check shows the load itself enabling the entry;
        // here only the cases with FTDNALayout set turn it on.
        state.MainForm.MMFileICWEnabled = false;
        EXPECT_TRUE(load(c.file));
        EXPECT_TRUE(state.DataLoaded);
        EXPECT_EQ(state.MainForm.Caption, c.caption);
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(state.FTDNALayout, c.ftdna);
        EXPECT_EQ(state.tmsGrid.Cell(ColChr, 1), "1");
        EXPECT_EQ(state.tmsGrid.Cell(ColCM, 1), "10.5");
        // The load also adds a Total column, captioned in row 0.
        EXPECT_EQ(state.tmsGrid.Cell(ColTotal, 0), "Total");
        EXPECT_EQ(state.tmsGrid.Cell(ColSNPs, 1), "500");
        // The status counts data rows: three rows give "3 records".
        EXPECT_EQ(state.MainForm.lblStatus, "3 records");
        EXPECT_EQ(state.MainForm.MMFileICWEnabled, c.ftdna);
    }
}

TEST_F(ImportTest, FtdnaEnablesIcwAndALaterLayoutKeepsItEnabled)
{
    load("Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\n"
         "T,A,1,1,2,5,1\nT,B,1,1,2,5,1\nT,C,1,1,2,5,1\n");
    EXPECT_TRUE(state.MainForm.MMFileICWEnabled);
    // A headerless file clears FTDNALayout, but the entry enabled by the earlier load stays on.
    load("A,1,1,2,5,1\nB,1,1,2,5,1\nC,1,1,2,5,1\n");
    EXPECT_FALSE(state.FTDNALayout);
    EXPECT_TRUE(state.MainForm.MMFileICWEnabled);
}

TEST_F(ImportTest, ComparisonNamesWithoutVsAreKept)
{
    // A cell without " vs " is kept whole as the name, and " vs Cy" gives Cy; neither caption
    // names Tess, the tester of row 2.
    load("Comparison,Chromosome,Start Point,End Point,Genetic Distance,# SNPs\n"
         "Ann,1,100,200,10.5,500\nTess vs Bob,2,100,200,8,400\n vs Cy,3,100,900,20,900\n");
    // A first row with no " vs " yields "for " with nothing after it, while below a first row with
    // an empty tester part yields the plain caption.
    EXPECT_EQ(state.MainForm.Caption, "Autosomal comparison results for ");
    EXPECT_EQ(names(), QStringList({"Ann", "Bob", "Cy"}));
    load("Comparison,Chromosome,Start Point,End Point,Genetic Distance,# SNPs\n"
         " vs Ann,1,100,200,10.5,500\nTess vs Bob,2,100,200,8,400\nT vs Cy,3,100,900,20,900\n");
    EXPECT_EQ(state.MainForm.Caption, "Autosomal comparison results");
}

TEST_F(ImportTest, ValidityCheck)
{
    // valid is expected both from load and in DataLoaded.
    struct Case { const char* label; QByteArray file; bool valid; };
    // Fewer than three data rows are refused and x or X passes as a chromosome. With semicolons,
    // an English locale still reads 5,5 as cM when every row writes it so, but one row with 5.5
    // fixes the separator on the point, the comma cells stay unread and the file is refused.
    const Case cases[] = {
        {"two data rows", "A,1,1,2,5,1\nB,1,1,2,5,1\n", false},
        {"X in the second and third rows", "A,1,1,2,5,1\nB,X,1,2,5,1\nC,x,1,2,5,1\n", true},
        {"decimal comma in an English locale", "A;1;1;2;5,5;1\nB;1;1;2;5,5;1\nC;1;1;2;5,5;1\n", true},
        {"both separators: the locale's wins, the comma cells stay unread",
         "A;1;1;2;5.5;1\nB;1;1;2;5,5;1\nC;1;1;2;5,5;1\n", false},
        {"text positions", "A,1,1,2,5,1\nB,1,a,2,5,1\nC,1,1,2,5,1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // SetUp does not touch the host, so its record of dialogs is cleared before each case.
        host.scripted.asked.clear();
        EXPECT_EQ(load(c.file), c.valid);
        EXPECT_EQ(state.DataLoaded, c.valid);
        if (!c.valid) {
            // A refused load shows exactly one message, with nothing after "Invalid data file".
            ASSERT_EQ(host.scripted.messages().size(), 1u);
            EXPECT_EQ(host.scripted.messages()[0], "Invalid data file");
            EXPECT_GT(state.tmsGrid.RowCount(), 1) << "the table keeps the rows read";
        }
    }
}

// Every service writes cM with a point; a decimal-comma locale must still read the files,
// and read 10.9 as ten point nine, not as 109 with a thousands separator.
TEST_F(ImportTest, CMWrittenWithTheOtherSeparatorIsRewrittenIntoTheLocalesForm)
{
    // German uses a decimal comma, so cM written with a point must be rewritten to be read.
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char* label;
        QByteArray file;
        bool valid;
        QStringList cM;
    };
    const QByteArray ftdna = "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\n";
    // A point in any numeric cM cell, even below rows of whole numbers, turns each such point into
    // a comma; whole numbers need no change. A cell already in the locale's form, "10,5", stops
    // the rewrite and the file is refused with every cell as written. Cells that are not one
    // number, such as "n.a" or "1.2.3", stay as they are while their neighbours are rewritten.
    const Case cases[] = {
        {"FTDNA file with points", ftdna + "T,Ann, 1,1,2,10.5,1\nT,Bob, 1,1,2,7.50,1\nT,Cy, X,1,2,12.0646925,1\n",
         true, {"10,5", "7,50", "12,0646925"}},
        {"whole numbers first, a point further down",
         ftdna + "T,Ann, 1,1,2,10.9,1\nT,Bob, 1,1,2,8,1\nT,Cy, 1,1,2,9,1\n", true, {"10,9", "8", "9"}},
        {"a cell with the locale's comma stops the guess",
         ftdna + "T,Ann, 1,1,2,\"10,5\",1\nT,Bob, 1,1,2,7.5,1\nT,Cy, 1,1,2,9,1\n", false, {"10,5", "7.5", "9"}},
        {"text in the column is left alone", ftdna + "T,Ann, 1,1,2,n.a,1\nT,Bob, 1,1,2,7.5,1\nT,Cy, 1,1,2,9.25,1\nT,Di, 1,1,2,1.2.3,1\n",
         true, {"n.a", "7,5", "9,25", "1.2.3"}},
        {"no header: the first row is a segment row once rewritten",
         "Ann,1,1,2,10.5,1\nBob,1,1,2,7.5,1\nCy,1,1,2,9.25,1\n", true, {"10,5", "7,5", "9,25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Called directly rather than SetUp, which would bring back the English locale.
        initialiseState(state, german);
        EXPECT_EQ(load(c.file), c.valid);
        QStringList cM;
        // Collected even for a refused file, whose rows stay in the table as read.
        for (int r = 1; r < state.tmsGrid.RowCount(); ++r)
            cM << state.tmsGrid.Cell(ColCM, r);
        EXPECT_EQ(cM, c.cM);
    }
}

TEST_F(ImportTest, NamesAreTrimmedAndReDecodedOnlyWhenThatIsSafe)
{
    // Each row begins with the delimiter, so prepending a case's bytes fills only the first row's
    // name cell.
    const QByteArray rows = ",1,1,2,5,1\nB,1,1,2,5,1\nC,1,1,2,5,1\n";
    // decode sets DecodeNamesAsUtf8, and want is the first row's name as stored.
    struct Case { const char* label; QByteArray first; bool decode; QString want; };
    // Blanks and control characters are trimmed and an empty name becomes "--". Bytes that form
    // UTF-8 are read as UTF-8 only with decoding on, else byte by byte as Windows-1252. Bytes that
    // are not UTF-8 decode through Windows-1252. After a byte-order mark the name is UTF-8 even
    // for a letter that code page lacks.
    const Case cases[] = {
        {"blanks and controls", " \tAnn \x01", true, "Ann"},
        {"empty name", "  ", true, "--"},
        {"UTF-8 without BOM", "Jos\xC3\xA9", true, QString::fromUtf8("José")},
        {"UTF-8 without BOM, decoding off", "Jos\xC3\xA9", false, QString::fromUtf8("JosÃ©")},
        {"Windows-1252", "Jos\xE9", true, QString::fromUtf8("José")},
        {"UTF-8 with BOM", "\xEF\xBB\xBFJos\xC3\xA9", true, QString::fromUtf8("José")},
        {"UTF-8 with BOM, a character outside the code page", "\xEF\xBB\xBF\xC5\x81" "ukasz", true,
         QString::fromUtf8("Łukasz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        state.DecodeNamesAsUtf8 = c.decode;
        ASSERT_TRUE(load(c.first + rows));
        EXPECT_EQ(state.tmsGrid.Cell(ColName, 1), c.want);
    }
}

TEST_F(ImportTest, EmptyAndUnreadableFilesEndInAMessageAndTheEmptyState)
{
    EXPECT_FALSE(load(""));
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_EQ(host.scripted.messages()[0], "File is empty");
    EXPECT_FALSE(state.DataLoaded);
    // A failed first load leaves the caption without a tester name.
    EXPECT_EQ(state.MainForm.Caption, "Autosomal comparison results");

    // The host keeps messages across loads, so the missing file's message is the second; only that
    // it has text is checked, not its wording.
    EXPECT_FALSE(loadSegmentFile(state, host, dir.filePath("missing.csv")));
    ASSERT_EQ(host.scripted.messages().size(), 2u);
    EXPECT_FALSE(host.scripted.messages()[1].isEmpty());

    // The length is passed because the data starts with a NUL byte, where the char-pointer
    // constructor would stop.
    EXPECT_FALSE(load(QByteArray("\x00\x01\x02\xFF\xFE garbage", 13)));
    EXPECT_FALSE(state.DataLoaded);
}

TEST_F(ImportTest, OpenCommandDialogCompanionColorFileAndCancel)
{
    const QString path = write("scan.csv", "A,1,1,2,5,1\nB,1,1,2,5,1\nC,1,1,2,5,1\n");
    host.scripted.files.push_back(FileChoice{path, 1});
    // The command asks for a file, loads it, and records its path and the .cds path of the same
    // base name beside it.
    MMFileOpenClick(state, host);
    ASSERT_FALSE(host.scripted.asked.empty());
    const FileDialogOptions& o = host.scripted.asked[0].options;
    EXPECT_EQ(o.title, "VELT - open data file");
    EXPECT_EQ(o.defaultSuffix, "csv");
    // The filter pairs a label with its patterns, each part ended by |.
    EXPECT_TRUE(o.filter.startsWith("Autosomal files (*.dat; *.csv)|*.dat;*.csv|"));
    EXPECT_TRUE(state.DataLoaded);
    EXPECT_EQ(state.DataFilePath, path);
    EXPECT_FALSE(state.CustomColors);
    EXPECT_EQ(state.CompanionColorFilePath, dir.filePath("scan.cds"));

    // Once a .cds file of that base name exists, opening the same file sets CustomColors; the
    // dialog then starts from the last file's name and folder.
    write("scan.cds", "anything");
    host.scripted.files.push_back(FileChoice{path, 1});
    MMFileOpenClick(state, host);
    EXPECT_TRUE(state.CustomColors);
    EXPECT_EQ(host.scripted.asked.back().options.fileName, "scan.csv");
    EXPECT_EQ(host.scripted.asked.back().options.directory, dir.path());

    // The third open is cancelled; that clears CustomColors but leaves the loaded data and
    // browserShown as they were.
    host.follow(state);
    host.browserShown = true;
    MMFileOpenClick(state, host); // cancelled
    EXPECT_FALSE(state.CustomColors);
    EXPECT_TRUE(state.DataLoaded) << "a cancelled dialog changes nothing else";
    EXPECT_TRUE(host.browserShown);
}

TEST_F(ImportTest, CaptionNamesTheTesterDecodedAsTheNamesAre)
{
    // The file is UTF-8 without a byte-order mark; the tester in the caption is decoded the same
    // way as the names, so á shows as one letter.
    const QByteArray file = "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\r\n"
                            "Siobh\xC3\xA1n,Ann,1,100,200,10.5,500\r\nSiobh\xC3\xA1n,Bob,2,100,200,8,400\r\n"
                            "Siobh\xC3\xA1n,Cy,X,100,900,20,900\r\n";
    ASSERT_TRUE(load(file));
    EXPECT_EQ(state.MainForm.Caption, QString::fromUtf8("Autosomal comparison results for Siobhán"));
}

TEST_F(ImportTest, ALoadStartsFromTheWidthOfItsOwnFile)
{
    // A refused ten-column file must not leave three empty columns to the next one.
    EXPECT_FALSE(load("a,b,c,d,e,f,g,h,i,j\r\nx,y,z,1,2,3,4,5,6,7\r\n", "wide.csv"));
    ASSERT_TRUE(load("Ann,1,100,200,10.5,500\r\nBob,2,100,200,8,400\r\nCy,3,100,900,20,900\r\n"));
    // SegmentColumns is the table's normal width; the refused ten-column file's width must not
    // carry into this load.
    EXPECT_EQ(state.tmsGrid.ColumnCount(), SegmentColumns);
}

TEST_F(ImportTest, ColumnsThatNoRowFillsAreDropped)
{
    // A header line with a long tail of delimiters: every row used to carry, paint and write
    // all of its empty columns. A filled column past the segment's own is kept.
    const QByteArray tail(5000, ',');
    // 5000 trailing commas give the header line thousands of empty columns; no row fills any of
    // them, so the table keeps just SegmentColumns.
    ASSERT_TRUE(load("Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs" + tail
                     + "\r\nMe,Ann,1,100,200,10.5,500\r\nMe,Bob,2,100,200,8,400\r\nMe,Cy,2,100,900,9,600\r\n"));
    EXPECT_EQ(state.tmsGrid.ColumnCount(), SegmentColumns);
    ASSERT_TRUE(load("Ann,1,100,200,10.5,500,,note\r\nBob,2,100,200,8,400\r\nCy,3,100,900,20,900\r\n"));
    // The width runs to the last filled column: "note" sits at index 7, giving 8 columns, and the
    // empty cell before it stays.
    EXPECT_EQ(state.tmsGrid.ColumnCount(), 8);
    EXPECT_EQ(state.tmsGrid.Cell(7, 1), "note");
}
