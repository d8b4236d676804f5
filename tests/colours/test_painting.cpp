/*
 * Tests painting of name colours into the segment table through a fixture that fills five rows by
 * hand: names in ColName, totals in ColTotal with one "X" and one "x" marking non-matching rows,
 * and a preset fill on row 3. The tests build the list, paint it, move the track bar and apply a
 * .cds file, checking that names differing only in case share an entry, matching rows take their
 * name's colour in every column, non-matching rows keep what they had, and a bad file leaves the
 * list alone.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestHost.h"
#include "colours/ColorText.h"
#include "colours/Painting.h"
#include "platform/ColorFile.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

using namespace velt;

namespace {

class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initialiseState(state, QLocale(QLocale::English, QLocale::UnitedStates));
        // Names in table order; the third row is non-matching.
        const char* rows[][2] = {{"Bob", "12.00"}, {"ann", "10.00"}, {"Cy", "X"}, {"Ann", "10.00"}, {"Bob", "x"}};
        Grid& g = state.tmsGrid;
        // Six rows: header row 0 and data rows 1 to 5.
        g.SetRowCount(6);
        for (int r = 0; r < 5; ++r) {
            g.SetCell(ColName, r + 1, QString::fromLatin1(rows[r][0]));
            g.SetCell(ColTotal, r + 1, QString::fromLatin1(rows[r][1]));
        }
        g.SetColor(ColName, 3, 0xFF123456); // a fill the painting must leave alone
        // ann and Ann fold into one entry, leaving three; the colours the tests expect put ann
        // first, then Bob, then Cy.
        state.NameList.build({"Bob", "ann", "Cy", "Ann", "Bob"});
    }

    SharedState state;
    TestHost host;
};

} // namespace

// ann at row 2 and Ann at row 4 share the first colour and Bob at row 1 takes the second, across
// all SegmentColumns; row 3 keeps its preset name fill and gains nothing elsewhere.
TEST_F(PaintingTest, MatchingRowsTakeTheirNamesColorInEveryCellAndXRowsKeepTheirs)
{
    BuildColorList(state);
    ASSERT_EQ(state.NameList.count(), 3) << "names differing only in case share an entry";
    EXPECT_EQ(state.ColorList, QStringList({"#FFD167FE", "#FF67FEA5", "#FFFE7867"}));
    PaintNameColors(state);
    const Grid& g = state.tmsGrid;
    for (int col = 0; col < SegmentColumns; ++col) {
        EXPECT_EQ(g.Color(col, 2), 0xFFD167FEu) << "ann, the first entry";
        EXPECT_EQ(g.Color(col, 4), 0xFFD167FEu) << "Ann shares it";
        EXPECT_EQ(g.Color(col, 1), 0xFF67FEA5u) << "Bob";
    }
    EXPECT_EQ(g.Color(ColName, 3), 0xFF123456u);
    EXPECT_EQ(g.Color(ColStart, 3), 0u);
    EXPECT_EQ(g.Color(ColName, 5), 0u) << "a lower-case x marks a non-matching row too";
}

// Moving to 75 re-lights painted cells from their current fills and moving back to 30 does the
// same, so Bob's row returns one step off; the preset fill on non-matching row 3 is never touched.
TEST_F(PaintingTest, TrackBarReLightsMatchingRowsKeepingOnlyTheHue)
{
    BuildColorList(state);
    PaintNameColors(state);
    const QStringList before = state.ColorList;
    state.MainForm.tbLuminance = 75;
    tbLuminanceChange(state, host);
    EXPECT_EQ(state.tmsGrid.Color(ColCM, 1), 0xFF017F34u);
    EXPECT_EQ(state.tmsGrid.Color(ColName, 2), 0xFF59017Fu);
    EXPECT_EQ(state.tmsGrid.Color(ColName, 3), 0xFF123456u);
    state.MainForm.tbLuminance = 30;
    tbLuminanceChange(state, host);
    EXPECT_EQ(state.tmsGrid.Color(ColName, 1), 0xFF67FEA4u) << "re-lit from the fill, one off";
    EXPECT_EQ(state.tmsGrid.Color(ColName, 2), 0xFFD167FEu);
    EXPECT_EQ(state.ColorList, before) << "the track bar never changes the list";
}

// Records match names ignoring case, so ANN and Ann both hit ann's entry and the later one sets
// #FF00FF00; Nobody matches no name and changes nothing, and Cy's unreadable colour yields one
// message while Cy keeps its generated colour.
TEST_F(PaintingTest, ColorFileReplacesListedNamesAndBadFilesChangeNothing)
{
    QTemporaryDir dir;
    ColorFile file;
    file.createEmpty();
    file.append("ANN", "Red");
    file.append("Nobody", "Blue");
    file.append("Ann", "#FF00FF00"); // the last record of a name wins
    file.append("Cy", "not a colour");
    state.ColorFilePath = dir.filePath("colours.cds");
    file.saveToFile(state.ColorFilePath);

    ASSERT_TRUE(ApplyColorFile(state, host));
    EXPECT_EQ(state.ColorList, QStringList({"#FF00FF00", "#FF67FEA5", "#FFFE7867"}));
    ASSERT_EQ(host.scripted.messages().size(), 1u);
    EXPECT_EQ(host.scripted.messages()[0], "Color of \"Cy\": 'not a colour' is not a valid integer value");

    // Overwriting with bytes that aren't a colour file makes ApplyColorFile return false and
    // report once more while the a, b, c list stays.
    QFile bad(state.ColorFilePath);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("\x01\x02 not ours");
    bad.close();
    state.ColorList = QStringList({"a", "b", "c"});
    EXPECT_FALSE(ApplyColorFile(state, host));
    EXPECT_EQ(state.ColorList, QStringList({"a", "b", "c"}));
    EXPECT_EQ(host.scripted.messages().size(), 2u);

    // A missing file is not an error: with the list still a, b, c, the call returns true and
    // leaves three generated colours.
    state.ColorFilePath = dir.filePath("missing.cds");
    EXPECT_TRUE(ApplyColorFile(state, host));
    EXPECT_EQ(state.ColorList.size(), 3);
    EXPECT_EQ(state.ColorList[0], "#FFD167FE") << "a missing file keeps the generated colours";
}
