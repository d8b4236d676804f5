/*
 * Checks the In-Common-With step. A segment file that enables MMFileICWEnabled is loaded, and
 * applyICWFile then narrows the segment table to rows whose names the list's records hold, in list
 * order. The name rule icwNameMatches and the ICWMatcher that applies it to many names are
 * compared on fixed and random inputs. Further tests cover how findICWNumberFields and
 * ICWFileValid judge a list, the mismatch question, cancelled matching, parsed names, a German
 * locale, encodings, file errors and the menu command. In each IcwTest case, loadSegments runs
 * before any list is applied.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestHost.h"
#include "datafiles/Import.h"
#include "icw/ICW.h"
#include "platform/Error.h"
#include "shell/Commands.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
// German uses a decimal comma, so the point-written data files must be rewritten on load.
const QLocale german(QLocale::German, QLocale::Germany);

QString icwData(const char* name)
{
    return QStringLiteral(VELT_TEST_DATA "/icw/") + QString::fromLatin1(name);
}

// The older list layout: Shared cM and Longest Block are its 0-based fields 7 and 8 of ten.
const QByteArray kOlderHeader = "Full Name,First Name,Middle Name,Last Name,Match Date,Relationship Range,"
                                "Suggested Relationship,Shared cM,Longest Block,Linked Relationship\n";

class IcwTest : public ::testing::Test {
protected:
    // Each test starts from an empty English state; the German test reinitialises it.
    void SetUp() override { initialiseState(state, english); }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A fixture copied into the temporary folder, so a test may change or remove it.
    QString copy(const QString& name, const char* fixture)
    {
        // Copies a data file into the temporary folder under name and returns the new path.
        QFile src(icwData(fixture));
        EXPECT_TRUE(src.open(QIODevice::ReadOnly));
        return write(name, src.readAll());
    }

    // The file must be of a layout that enables the ICW entry; a failed ASSERT returns only from
    // this helper, not from the test.
    void loadSegments(const QString& path)
    {
        ASSERT_TRUE(loadSegmentFile(state, host, path));
        ASSERT_TRUE(state.MainForm.MMFileICWEnabled);
    }

    // Rows of the segment table as "name|chr|start|end|cM|snps|total".
    QStringList rows() const
    {
        QStringList out;
        const Grid& g = state.tmsGrid;
        for (int r = 1; r < g.RowCount(); ++r) {
            QStringList cells;
            // Every column up to SegmentColumns is joined, so an empty Total cell shows as a
            // trailing "|".
            for (int c = 0; c < SegmentColumns; ++c)
                cells << g.Cell(c, r);
            out << cells.join(u'|');
        }
        return out;
    }

    QTemporaryDir dir;
    SharedState state;
    TestHost host;
};

} // namespace

// The rule needs at least four characters in both names and the list name containing the segment
// name, case ignored; each case also goes through an ICWMatcher built from that one segment name.
TEST(IcwRule, FourCharactersAndContainmentIgnoringCase)
{
    struct Case {
        const char* icw;
        const char* segment;
        bool match;
    };
    const Case cases[] = {
        {"Ann", "Ann", false},               // too short on both sides
        {"Annabel Lee", "Ann", false},       // a 3-character segment name takes nothing
        {"Ann", "Annabel", false},           // a 3-character list name takes nothing
        {"Anna", "Anna", true},              // 4 characters on both sides is enough
        {"Smith, John", "John", true},       // containment, not equality
        {"Smith, John", "smith", true},      // letter case ignored
        {"Smith, John", "Smith, John", true},
        {"John", "John Smith", false},       // the list name must contain the segment name
        {"Ørjan Ødegård", "ØDEGÅRD", true},  // beyond ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.icw) + " / " + c.segment);
        EXPECT_EQ(icwNameMatches(QString::fromUtf8(c.icw), QString::fromUtf8(c.segment)), c.match);
        ICWMatcher m({QString::fromUtf8(c.segment)});
        std::vector<int> rows;
        m.match(QString::fromUtf8(c.icw), rows);
        // A one-name matcher can report only index 0, so a non-empty result means a match.
        EXPECT_EQ(!rows.empty(), c.match);
    }
}

// The automaton must give exactly the pairs of the plain cross product, in the same order.
TEST(IcwRule, FastMatchingEqualsThePlainRuleOnRandomInputs)
{
    // A small alphabet makes overlaps, shared prefixes and suffix chains frequent; ß upper-
    // cases to two letters, so lengths before and after upper-casing differ.
    const QString alphabet = QString::fromUtf8("aAbBnN ßéÉ,");
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    auto word = [&](int minLen, int maxLen) {
        std::uniform_int_distribution<int> len(minLen, maxLen), pick(0, int(alphabet.size()) - 1);
        QString s;
        for (int i = len(rng); i > 0; --i)
            s += alphabet[pick(rng)];
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<QString> segments;
        // Between 1 and 300 segment names per round.
        const int rowsInFile = 1 + int(rng() % 300);
        // About a third of the names repeat an earlier one, so several indices can match one
        // record.
        for (int i = 0; i < rowsInFile; ++i) // repeat some names, as segment files do
            segments.push_back(i > 0 && rng() % 3 == 0 ? segments[rng() % segments.size()] : word(1, 7));
        std::vector<QString> records;
        // Every fourth record is a segment name with up to five letters added, so matches are
        // common; the rest are random words of 1 to 14 characters.
        for (int r = 0; r < 60; ++r)
            records.push_back(r % 4 == 0 ? segments[rng() % segments.size()] + word(0, 5) : word(1, 14));
        ICWMatcher matcher(segments);
        ICWMatcher narrowed(segments, &records); // leaves out names no record can hold
        std::vector<int> fast, fastNarrowed;
        for (const QString& record : records) {
            // plain lists indices in ascending order with repeats, so the matchers must report
            // them the same way.
            std::vector<int> plain;
            for (int h = 0; h < int(segments.size()); ++h)
                if (icwNameMatches(record, segments[std::size_t(h)]))
                    plain.push_back(h);
            // fast and fastNarrowed are reused for every record, so match must replace their
            // contents for the comparison to hold.
            matcher.match(record, fast);
            narrowed.match(record, fastNarrowed);
            ASSERT_EQ(fast, plain) << "round " << round << " record " << record.toStdString();
            ASSERT_EQ(fastNarrowed, plain) << "round " << round << " record " << record.toStdString();
        }
    }
}

// Shared cM or Shared DNA and Longest Block are found by header cell, ignoring case and blanks;
// with no known header cell, fields 7 and 8 are used. A list is then accepted only with nine
// fields, a name in the first field, at least one data row and numbers in both fields, written
// with a point or a comma.
TEST_F(IcwTest, CheckFindsItsNumberFieldsByTheHeaderLine)
{
    struct Case {
        const char* label;
        QByteArray file;
        bool valid;
    };
    const QByteArray header2023 = "Full Name,First Name,Middle Name,Last Name,Match Date,Relationship Range,"
                                  "Shared DNA,Longest Block,Linked Relationship,Ancestral Surnames\n";
    // The 2023 row under an unknown header fails because the fallback reads field 7 (30.2) and
    // field 8 (empty) rather than its cM in field 6.
    const Case cases[] = {
        {"older list", kOlderHeader + "Mary Jones,Mary,,Jones,1/2/2019,r,s,120.5,30.2,\n", true},
        {"2023 list, empty Linked Relationship", header2023 + "Mary Jones,Mary,,Jones,3/27/2023,r,120.5,30.2,,\n",
         true},
        {"header cells in another case, with blanks", "Full Name,a,b,c,d, SHARED DNA ,longest block\n"
                                                     "Mary Jones,Mary,,Jones,x,44,12\n",
         true},
        {"decimal comma", kOlderHeader + "Mary Jones,Mary,,Jones,1/2/2019,r,s,\"120,5\",\"30,2\",\n", true},
        {"unknown header: fields 7 and 8", "a,b,c,d,e,f,g,h,i\nMary Jones,Mary,,Jones,x,y,z,120.5,30.2\n", true},
        {"unknown header, 2023 order", "a,b,c,d,e,f,g,h,i\nMary Jones,Mary,,Jones,x,y,120.5,30.2,\n", false},
        {"fewer than 9 fields", "a,b,c,d,e,f,g,h\nMary Jones,Mary,,Jones,x,y,z,120.5\n", false},
        {"empty first name", kOlderHeader + ",Mary,,Jones,1/2/2019,r,s,120.5,30.2,\n", false},
        {"header line only", kOlderHeader, false},
        {"a segment file", "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs\n"
                           "Tess,Mary Jones,1,100,200,10.5,500\n",
         false},
        {"text in Shared cM", kOlderHeader + "Mary Jones,Mary,,Jones,1/2/2019,r,s,lots,30.2,\n", false},
    };
    // The segments are loaded once; each case only replaces the list grid.
    loadSegments(icwData("segments-older.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        state.tmsICW.LoadFromCSVData(c.file);
        const ICWNumberFields fields = findICWNumberFields(state.tmsICW);
        state.tmsICW.DeleteRow(1);
        EXPECT_EQ(ICWFileValid(state, host, fields), c.valid);
    }
    EXPECT_TRUE(host.scripted.asked.empty()) << "no list here is longer than the table";
}

TEST_F(IcwTest, MismatchQuestionComesFirstAndNoRefuses)
{
    loadSegments(icwData("segments-older.csv")); // 6 rows
    QByteArray list = kOlderHeader;
    // Seven records against six table rows bring up the mismatch question.
    for (int i = 0; i < 7; ++i)
        list += "Mary Jones,Mary,,Jones,1/2/2019,r,s,120.5,30.2,\n";
    const QString path = write("long.csv", list);

    // The first question is answered no.
    host.scripted.answers = {false};
    EXPECT_FALSE(applyICWFile(state, host, path));
    EXPECT_EQ(host.scripted.messages(), std::vector<QString>{"Invalid ICW file"});
    EXPECT_EQ(state.MainForm.lblStatus, "");
    EXPECT_EQ(state.tmsGrid.RowCount(), 7) << "a refused list leaves the table";
    EXPECT_TRUE(state.MainForm.MMFileICWEnabled);
    // The caption names the list before the question, so it stays after the refusal.
    EXPECT_EQ(state.MainForm.Caption, "FTDNA In-Common-With results: long.csv");

    host.scripted.asked.clear();
    host.scripted.answers = {true};
    EXPECT_TRUE(applyICWFile(state, host, path));
    ASSERT_EQ(host.scripted.asked.size(), 1u);
    EXPECT_EQ(host.scripted.asked[0].kind, ScriptedDialogs::Asked::Question);
    EXPECT_EQ(host.scripted.asked[0].text, "Possible data file mismatch; proceed?");
    // With yes, each of the seven Mary Jones records takes both Mary Jones rows: 1 caption row + 7
    // × 2 = 15.
    EXPECT_EQ(state.tmsGrid.RowCount(), 1 + 7 * 2);
}

TEST_F(IcwTest, OlderLayoutsRebuildTheTableInListOrder)
{
    loadSegments(icwData("segments-older.csv"));
    // Set by hand, so the check below shows the apply leaves the status label alone.
    state.MainForm.lblStatus = "6 records";
    // Turned off here, so the check below shows the apply turning it on.
    state.MainForm.Settings.DeleteRows = false;
    host.follow(state);
    ASSERT_TRUE(applyICWFile(state, host, icwData("icw-older.csv")));
    // Rows follow the list, Mary Jones before John Smith; rows of names not in the list are gone
    // and Total stays empty.
    EXPECT_EQ(rows(), QStringList({
                          "Mary Jones|1|2000000|8000000|8.25|900|",
                          "Mary Jones|X|100000|900000|5.5|600|",
                          "John Smith|1|1000000|9000000|12.5|1500|",
                          "John Smith|2|3000000|12000000|9.75|1100|",
                      }));
    EXPECT_EQ(state.tmsGrid.Cell(ColTotal, 0), "Total");
    EXPECT_EQ(state.MainForm.Caption, "FTDNA In-Common-With results: icw-older.csv");
    EXPECT_EQ(state.MainForm.lblStatus, "6 records");
    EXPECT_FALSE(state.DataProcessed);
    EXPECT_TRUE(state.MainForm.Settings.DeleteRows);
    EXPECT_EQ(state.MainForm.Settings.Output, OutputMode::ToBrowser);
    EXPECT_FALSE(state.MainForm.MMFileICWEnabled);
    // One progress run is started and ended.
    EXPECT_EQ(host.progressStarts, 1);
    EXPECT_FALSE(host.progressActive);
    EXPECT_TRUE(host.calls.contains("dataLoaded")) << "an open browser closes";

    // The narrowed table is processed as any loaded one.
    bDoItClick(state, host);
    EXPECT_TRUE(state.DataProcessed);
}

TEST_F(IcwTest, StoppedMatchingLeavesTheTableAndSettingsAsTheyWere)
{
    loadSegments(icwData("segments-older.csv"));
    state.MainForm.Settings.DeleteRows = false;
    const QStringList before = rows();
    const QString caption = state.MainForm.Caption;
    // With cancel set, the matching stops; the apply returns false and puts back what it had
    // changed.
    host.cancel = true;
    EXPECT_FALSE(applyICWFile(state, host, icwData("icw-older.csv")));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(state.MainForm.Caption, caption);
    EXPECT_FALSE(state.MainForm.Settings.DeleteRows);
    EXPECT_TRUE(state.MainForm.MMFileICWEnabled) << "the list can be applied again";
    EXPECT_TRUE(state.MainForm.lblStatus.contains("stopped"));
    EXPECT_FALSE(host.progressActive);
}

TEST_F(IcwTest, ParsedNamesKeepTheBlankOfAnEmptyMiddleName)
{
    loadSegments(icwData("segments-older.csv"));
    // ParseICW writes names as "Last, First Middle", so an empty middle name leaves the trailing
    // blank.
    state.MainForm.Settings.ParseICW = true;
    ASSERT_TRUE(applyICWFile(state, host, icwData("icw-older.csv")));
    QStringList names;
    for (int r = 1; r < state.tmsGrid.RowCount(); ++r)
        names << state.tmsGrid.Cell(ColName, r);
    EXPECT_EQ(names, QStringList({"Jones, Mary ", "Jones, Mary ", "Smith, John Q", "Smith, John Q"}));
}

TEST_F(IcwTest, Layouts2023WithTitlesDoubleBlanksAndLongDecimals)
{
    loadSegments(icwData("segments-2023.csv"));
    // This segment layout names no tester, yet it still enables the ICW entry.
    EXPECT_EQ(state.MainForm.Caption, "Autosomal comparison results");
    ASSERT_TRUE(applyICWFile(state, host, icwData("icw-2023.csv")));
    EXPECT_EQ(rows(), QStringList({
                          QString::fromUtf8("Siobhán Ó Briain|2|100000|5000000|10.0646925|700|"),
                          "Dr. Mary  Jones|1|2000000|8000000|8.2534117|900|",
                          "Dr. Mary  Jones|X|100000|900000|5.5|600|",
                      }));
}

TEST_F(IcwTest, NoRecordMatchingLeavesTheHeaderRowOnly)
{
    loadSegments(icwData("segments-older.csv"));
    const QString path = write("none.csv", kOlderHeader + "Zed Nobody,Zed,,Nobody,1/2/2019,r,s,12,7,\n");
    ASSERT_TRUE(applyICWFile(state, host, path));
    // Only the caption row is left.
    EXPECT_EQ(state.tmsGrid.RowCount(), 1);
    EXPECT_EQ(state.tmsGrid.Cell(ColName, 0), "Name");
    EXPECT_FALSE(state.MainForm.MMFileICWEnabled);
    EXPECT_FALSE(host.progressActive) << "Do It! is enabled again";
}

TEST_F(IcwTest, DecimalPointFileUnderAGermanLocale)
{
    initialiseState(state, german);
    loadSegments(icwData("segments-older.csv"));
    // The load already rewrote 8.25 as 8,25.
    EXPECT_EQ(state.tmsGrid.Cell(ColCM, 2), "8,25");
    ASSERT_TRUE(applyICWFile(state, host, icwData("icw-older.csv")));
    EXPECT_EQ(state.tmsGrid.Cell(ColCM, 1), "8,25") << "the re-read rows are rewritten as the load was";
    EXPECT_EQ(state.tmsGrid.Cell(ColCM, 2), "5,5");
    bDoItClick(state, host);
    EXPECT_TRUE(state.DataProcessed);
    EXPECT_EQ(state.MainForm.lblStatus, "2 records");
    EXPECT_EQ(trimControls(state.tmsGrid.Cell(ColTotal, 1)), "22,25") << "John Smith's 12.5 + 9.75";
}

TEST_F(IcwTest, AccentedQuotedAndCommaNamesInListAndFile)
{
    // Both files UTF-8 without byte-order mark, so both come through the ANSI code page.
    const QString seg = write("seg.csv", "Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,"
                                         "Matching SNPs\nTess,Zoë Müller,1,100,200,10.5,500\n"
                                         "Tess,Zoë Müller,2,100,200,8,400\nTess,Bob Brown,3,100,900,20,900\n");
    loadSegments(seg);
    ASSERT_EQ(state.tmsGrid.Cell(ColName, 1), QString::fromUtf8("Zoë Müller"));
    // The first list name has blanks inside its quotes, trimmed before matching; the second holds
    // a comma and doubled quotes, read as one field with single quotes.
    const QString list = write("list.csv", kOlderHeader + "\"  Zoë Müller \",Zoë,,Müller,d,r,s,30,10,\n"
                                                          "\"Bob Brown, \"\"the Elder\"\"\",Bob,,Brown,d,r,s,20,9,\n");
    ASSERT_TRUE(applyICWFile(state, host, list));
    // Zoë Müller's two rows and Bob Brown's one follow the caption row.
    ASSERT_EQ(state.tmsGrid.RowCount(), 4);
    EXPECT_EQ(state.tmsGrid.Cell(ColName, 1), QString::fromUtf8("Zoë Müller"));
    EXPECT_EQ(state.tmsGrid.Cell(ColName, 3), "Bob Brown, \"the Elder\"") << "quotes and commas in a list name";
}

TEST_F(IcwTest, Utf16ListIsRead)
{
    loadSegments(icwData("segments-older.csv"));
    QFile f(icwData("icw-older.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // FF FE marks little-endian UTF-16; the code units follow in the machine's own byte order.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(applyICWFile(state, host, write("utf16.csv", utf16)));
    // The caption row plus the same four rows as the UTF-8 list gives.
    EXPECT_EQ(state.tmsGrid.RowCount(), 5);
}

TEST_F(IcwTest, FileErrorsEndTheCommandAndLeaveTheTable)
{
    loadSegments(icwData("segments-older.csv"));
    const QStringList before = rows();

    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees an Error.
    EXPECT_THROW(
        {
            try {
                applyICWFile(state, host, write("empty.csv", ""));
            } catch (const Error& e) {
                EXPECT_EQ(e.message(), "File is empty");
                throw;
            }
        },
        Error);
    // The caption names the list before the file is read, so it changes even though the apply
    // fails.
    EXPECT_EQ(state.MainForm.Caption, "FTDNA In-Common-With results: empty.csv");
    EXPECT_EQ(rows(), before);

    // The segment file goes away between loading and applying.
    const QString seg = copy("gone.csv", "segments-older.csv");
    loadSegments(seg);
    const QStringList loaded = rows();
    // The apply reads the segment file again, so with it gone the apply throws and the loaded rows
    // and settings stay.
    ASSERT_TRUE(QFile::remove(seg));
    EXPECT_THROW(applyICWFile(state, host, icwData("icw-older.csv")), Error);
    EXPECT_EQ(rows(), loaded);
    EXPECT_TRUE(state.MainForm.Settings.DeleteRows);
    EXPECT_TRUE(state.MainForm.MMFileICWEnabled);
}

TEST_F(IcwTest, MenuCommandDialogAndRefusedChoices)
{
    loadSegments(icwData("segments-older.csv"));
    const QString txt = write("list.txt", "whatever\n");
    // Three queued dialog results: cancel, a missing file and a .txt file; each is refused without
    // touching the path or the table.
    host.scripted.files = {std::nullopt, FileChoice{dir.filePath("missing.csv"), 1}, FileChoice{txt, 1}};
    for (int i = 0; i < 3; ++i)
        MMFileICWClick(state, host);
    EXPECT_EQ(state.ICWFilePath, "") << "cancel, a missing file and another extension change nothing";
    // 7 is the caption row plus the six segment rows.
    EXPECT_EQ(state.tmsGrid.RowCount(), 7);
    ASSERT_EQ(host.scripted.asked.size(), 3u);
    EXPECT_EQ(host.scripted.asked[0].options.title, "Open FTDNA In-Common-With file");
    // With no list opened yet, the dialog has no starting folder.
    EXPECT_EQ(host.scripted.asked[0].options.directory, "");

    // An upper-case .CSV extension is accepted.
    const QString upper = copy("LIST.CSV", "icw-older.csv");
    host.scripted.files = {FileChoice{upper, 1}, std::nullopt};
    MMFileICWClick(state, host);
    EXPECT_EQ(state.ICWFilePath, upper);
    // 5 is the caption row plus the four matched rows.
    EXPECT_EQ(state.tmsGrid.RowCount(), 5);
    // The queued nullopt cancels this dialog, which opens in the last list's folder with its file
    // name.
    MMFileICWClick(state, host);
    EXPECT_EQ(host.scripted.asked.back().options.directory, dir.path());
    EXPECT_EQ(host.scripted.asked.back().options.fileName, "LIST.CSV");
}
