/*
 * Loads sample exports of several services from the test data folder and checks that each becomes
 * the same plain segment table, with its caption, status line and normalised cells. Other tests
 * feed single header lines to recogniseHeader and recogniseSourceLayout, and single cells to
 * positionCell, chromosomeCell and withoutFormatCharacters. They also read back the import notes
 * kept by lastImportReport and check the refusal of an unknown header. Loaded gives each file a
 * fresh state and host, so no case inherits a table from the one before.
 */
#include <gtest/gtest.h>

#include "TestHost.h"
#include "datafiles/Import.h"
#include "datafiles/Layouts.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// VELT_TEST_DATA is a string literal joined at compile time with "/sources/", so names are
// relative to that folder, as "../batch/small.csv" shows.
QString fixture(const char* name)
{
    return QStringLiteral(VELT_TEST_DATA "/sources/") + QLatin1String(name);
}

// The segment table's rows as "name|chr|start|end|cM|SNPs".
QStringList tableRows(const Grid& grid)
{
    QStringList out;
    // Row 0 holds captions, so data rows start at 1; columns after ColSNPs, such as Total, are
    // left out.
    for (int r = 1; r < grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = ColName; c <= ColSNPs; ++c)
            cells << grid.Cell(c, r);
        out << cells.join(u'|');
    }
    return out;
}

// The constructor initialises the state with the given locale and loads the named file at once; ok
// keeps the load's result.
struct Loaded {
    SharedState state;
    TestHost host;
    bool ok = false;
    explicit Loaded(const char* name, const QLocale& locale = english)
    {
        initialiseState(state, locale);
        ok = loadSegmentFile(state, host, fixture(name));
    }
};

} // namespace

TEST(SourceLayouts, EachServicesFileLoadsAsANormalSegmentTable)
{
    const QString forTess = QStringLiteral("Autosomal comparison results for Tess Lind");
    const QString plain = QStringLiteral("Autosomal comparison results");
    struct Case {
        const char* file;
        QString caption;
        QString status;
        QStringList rows;
    };
    // "1 skipped" counts a row left out of the table, "--" stands for a missing name, and an empty
    // last cell means the layout gives no SNP count.
    const Case cases[] = {
        {"myheritage.csv", forTess, "3 records, 1 skipped",
         {"Ann Berg|1|72017|2300000|10.5|500", "Ann Berg|2|100|200|8.0|400", "Bo Ek|X|100|900|20.2|900"}},
        {"myheritage-noid.csv", forTess, "3 records",
         {"Smith, John|3|1000|5000|7.5|300", "Cy Dahl|4|2000|6000|6.1|250", "--|5|3000|7000|9.9|350"}},
        {"gedmatch-tier1.csv", plain, "3 records",
         {"Ann Berg|1|72017|2300000|11|500", "Bo Ek|X|100|900|20.2|900", "Bo Ek|7|5000|9000|7.3|600"}},
        {"gedmatch-one-to-many.csv", forTess, "3 records",
         {"Ann Berg|1|72017|2300000|10.5|500", "Bo Ek|X|100|900|20.2|900", "Bo Ek|7|5000|9000|7|600"}},
        {"gedmatch-old.csv", forTess, "3 records",
         {"Ann Berg|1|12500000|14250000|10.5|", "Ann Berg|2|100|200|8.0|", "Bo Ek|X|100|900|20.2|"}},
        {"23andme-relatives.csv", plain, "3 records",
         {"Ann Berg|1|72017|2300000|10.5|500", "Ann Berg|2|100|200|8.0|400", "Bo|X|100|900|20.2|900"}},
        {"23andme-comparison.dat", forTess, "3 records, 1 skipped",
         {"Ann Berg|1|72017|2300000|10.5|500", "Bo Ek|X|100|900|20.2|900", "Cy Dahl|5|3|4|9.9|350"}},
        {"529andyou.csv", forTess, "3 records",
         {"Ann Berg|1|72017|2300000|10.5|500", "Ann Berg|2|100|200|8.0|400", "Bo Ek|X|100|900|20.2|900"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded l(c.file);
        EXPECT_TRUE(l.ok);
        EXPECT_TRUE(l.state.DataLoaded);
        // A file of a known layout loads without any message, even when rows are skipped.
        EXPECT_TRUE(l.host.scripted.messages().empty());
        EXPECT_EQ(l.state.tmsGrid.ColumnCount(), SegmentColumns);
        EXPECT_EQ(tableRows(l.state.tmsGrid), c.rows);
        EXPECT_EQ(l.state.MainForm.Caption, c.caption);
        EXPECT_EQ(l.state.MainForm.lblStatus, c.status);
        // None of these sets FTDNALayout, however close its header is to that layout's.
        EXPECT_FALSE(l.state.FTDNALayout);
    }
}

TEST(SourceLayouts, HeaderLinesAreNotMistakenForAnotherLayout)
{
    struct Case {
        const char* header;
        SegmentLayout layout;
        const char* source; // the entry's name for SegmentLayout::Source
    };
    // recogniseHeader gives the layout, and recogniseSourceLayout gives the entry only for
    // SegmentLayout::Source. Tab-separated, quoted and blank-padded header cells are recognised. A
    // header that starts like SegmentLayout::FTDNA's but adds RSID columns is a Source entry.
    const Case cases[] = {
        {"Name,Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs", SegmentLayout::FTDNA, ""},
        {"Match Name,Chromosome,Start Location,End Location,Centimorgans,Matching SNPs", SegmentLayout::FTDNA2023, ""},
        {"Comparison,Chromosome,Start Point,End Point,Genetic Distance,# SNPs", SegmentLayout::Comparison, ""},
        {"Comparison\tChrom.\tStart Position\tEnd Position\tGenetic Distance (cM)\tNumber of SNPs\tIdentity",
         SegmentLayout::Source, "23andMe comparison"},
        {"Name,Match name,Chromosome,Start point,End point,Genetic distance,# SNPs", SegmentLayout::Source, "529andYou"},
        {"Name,Match Name,Chromosome,Start Location,End Location,Start RSID,End RSID,Centimorgans,SNPs",
         SegmentLayout::Source, "MyHeritage"},
        {"\"DNA Match ID\",Name,\"Match Name\",Chromosome,\"Start Location\",\"End Location\",\"Start RSID\","
         "\"End RSID\",Centimorgans,SNPs",
         SegmentLayout::Source, "MyHeritage"},
        {"PrimaryKit,MatchedKit,chr,Start,End,Segment cM,SNPs,MatchedName,Matched Sex,MatchedEmail",
         SegmentLayout::Source, "GEDmatch segment search"},
        {"PrimaryKit, PrimaryName, Primary Sex, PrimaryEmail, MatchedKit, chr, B37Start, B37End, segment CM, SNPs, "
         "MatchedName, Matched Sex, MatchedEmail, createdDate, Total CM, Y-Haplogroup, MT-Haplogroup, Test Company",
         SegmentLayout::Source, "GEDmatch one-to-many segments"},
        {"\"Display Name\",\"Surname\",\"Chromosome Number\",\"Chromosome Start Point\",\"Chromosome End Point\","
         "\"Genetic Distance\",\"# SNPs\",\"Full IBD\",\"Link to Compare View\"",
         SegmentLayout::Source, "23andMe relatives"},
        // Match lists and files without match names are not segment files of a known layout.
        {"PrimaryKit, PrimaryName, PrimaryEmail, MatchedKit, MatchedName, MatchedEmail, LargestSeg, TotalCM, Gen",
         SegmentLayout::None, ""},
        {"Full Name,First Name,Middle Name,Last Name,Match Date,Relationship Range,Shared DNA,Longest Block",
         SegmentLayout::None, ""},
        {"Chromosome;Start of segment;Length of segment;Number of SNPs;Length in centimorgan (cM);Type of segment",
         SegmentLayout::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Only the header line is needed; the grid's two rows are enough to hold it.
        Grid grid(SegmentColumns, 2);
        grid.LoadFromCSVData(QByteArray(c.header) + "\n");
        EXPECT_EQ(recogniseHeader(grid), c.layout);
        const SourceLayout* entry = recogniseSourceLayout(grid);
        // A null entry and an empty expected name both give an empty string, since QString treats
        // null and empty as equal.
        EXPECT_EQ(entry ? QString::fromLatin1(entry->name) : QString(), QString::fromLatin1(c.source));
    }
}

TEST(SourceLayouts, NumbersAsTheServicesWriteThem)
{
    struct Position { const char* cell; bool ok; const char* whole; };
    // A cell with a point is taken as millions of bases and rounded: 12.5 gives 12500000,
    // 14.2500006 gives 14250000.6 and so 14250001, 0.0000004 gives 0.4 and so 0. Dotted thousands,
    // a decimal comma, an empty cell, a minus sign and an exponent are refused.
    const Position positions[] = {
        {" 72017", true, "72017"}, {"12.5", true, "12500000"}, {"0.0000004", true, "0"},
        {"14.2500006", true, "14250001"}, {"69.231.796", false, ""}, {"12,5", false, ""},
        {"", false, ""}, {"-5", false, ""}, {"1e6", false, ""},
    };
    for (const Position& p : positions) {
        SCOPED_TRACE(p.cell);
        bool ok = false;
        const QString out = positionCell(QString::fromLatin1(p.cell), &ok);
        EXPECT_EQ(ok, p.ok);
        // out is compared only when ok, since no text is expected from a refused cell.
        if (p.ok)
            EXPECT_EQ(out, p.whole);
    }
    // Chromosome cells are trimmed, x is upper-cased and 23 becomes X; other numbers pass
    // unchanged.
    const std::pair<const char*, const char*> chromosomes[] = {
        {" X", "X"}, {"23", "X"}, {"x", "X"}, {" 7", "7"}, {"22", "22"}};
    for (auto [in, out] : chromosomes)
        EXPECT_EQ(chromosomeCell(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // Left-to-right and right-to-left marks and U+FEFF are removed, while the ordinary blank
    // between the words stays.
    EXPECT_EQ(withoutFormatCharacters(QStringLiteral("Ann\u200E Berg\u200F\uFEFF")), "Ann Berg");
}

TEST(SourceLayouts, CMWithAPointOpensInADecimalCommaLocale)
{
    Loaded l("gedmatch-tier1.csv", QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(l.ok);
    // 11 has no fraction and stays as written, while 20.2 takes the German comma.
    EXPECT_EQ(l.state.tmsGrid.Cell(ColCM, 1), "11");
    EXPECT_EQ(l.state.tmsGrid.Cell(ColCM, 2), "20,2");
}

TEST(SourceLayouts, ImportNotesGiveLineAndReason)
{
    Loaded l("23andme-comparison.dat");
    // The notes start with the counts of skipped and changed rows, then give one line per note
    // with its line number and reason.
    EXPECT_EQ(importNotesText(lastImportReport()), "1 skipped, 0 changed\nline 3: positions do not read");
    Loaded m("myheritage-noid.csv");
    EXPECT_EQ(importNotesText(lastImportReport()), "0 skipped, 1 changed\nline 4: no name: shown as --");
    // lastImportReport holds only the latest load's notes, so a file without notes leaves it
    // empty.
    Loaded f("../batch/small.csv");
    EXPECT_TRUE(lastImportReport().empty());
}

TEST(SourceLayouts, AnUnknownHeaderIsRefusedWithTheListOfSources)
{
    SharedState state;
    initialiseState(state, english);
    TestHost host;
    // The grid is filled directly and finishSegmentLoad is called on it, so only the step after
    // reading runs.
    Grid& grid = state.tmsGrid;
    grid.LoadFromCSVData("Chromosome;Start of segment;Length of segment;Number of SNPs;Length in centimorgan (cM)\n"
                         "1;100;200;500;10.5\n2;100;200;400;8.0\n");
    EXPECT_FALSE(finishSegmentLoad(state, host, "geneanet.csv"));
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    // For an unrecognised header the refusal adds the list of supported sources on a new line.
    EXPECT_EQ(host.scripted.messages()[0], "Invalid data file\n" + supportedSourcesHint());
    EXPECT_GT(grid.RowCount(), 1) << "the table keeps what was read";
}
