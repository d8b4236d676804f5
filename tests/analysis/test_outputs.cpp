/*
 * Tests the two bulk list outputs, the single-segment list, the browser output and the settings
 * that feed them. The shared state is driven with the main window's own calls, and the match list
 * is read back through matchRows. Each test processes a small segment table first, so every
 * overlap and estimate follows from the positions and cM typed in here. The host records which
 * windows would show, and the threshold and settings tests check the flags, captions and dialogs
 * those commands change.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "analysis/Pipeline.h"

using namespace velt;
using namespace velt::test;

namespace {

class OutputTest : public AnalysisTest {
protected:
    // A failed assert returns only from this helper, so the test goes on and fails later on the
    // rows it checks.
    void process(const std::vector<SegmentRow>& rows, bool deleteRows)
    {
        setRows(rows);
        state.MainForm.Settings.DeleteRows = deleteRows;
        ProcessFile(state, host);
        ASSERT_TRUE(state.DataProcessed);
    }
    // Processing may reorder the table, so a row is found by its name and chromosome, giving -1
    // when no row has both.
    int rowOf(const QString& name, const QString& chr) const
    {
        for (int r = 1; r < state.tmsGrid.RowCount(); ++r)
            if (state.tmsGrid.Cell(ColName, r) == name && state.tmsGrid.Cell(ColChr, r) == chr)
                return r;
        return -1;
    }
};

// Ann and Bob overlap from 150 to 200 on chromosome 1, and Fay and Gus from 150 to 200 on
// chromosome 4. Dee only touches Bob's end at 300, Eve is alone on X and Fay alone on 3.
const std::vector<SegmentRow> sample = {
    {"Ann", "1", "100", "200", "10"}, {"Bob", "1", "150", "300", "12"}, {"Cy", "2", "100", "200", "3"},
    {"Dee", "1", "300", "400", "8"},  {"Eve", "X", "100", "900", "20"}, {"Fay", "3", "100", "200", "6"},
    {"Fay", "4", "100", "200", "6"},  {"Gus", "4", "150", "250", "6"},
};

TEST_F(OutputTest, ByChromosomeListsMatchingReferencesOnly)
{
    process(sample, false);
    state.MainForm.Settings.Output = OutputMode::ByChromosome;
    bDoItClick(state, host);
    // Each overlapping pair gives four rows, a reference row and a match row for each name, with
    // an overlap 50 long.
    EXPECT_EQ(QStringList({"Ann|1||Ref cM:|10.0", "Bob|1|150|50|5.0", "Bob|1||Ref cM:|12.0", "Ann|1|150|50|5.0",
                           "Fay|4||Ref cM:|6.0", "Gus|4|150|50|3.0", "Gus|4||Ref cM:|6.0", "Fay|4|150|50|3.0"}),
              matchRows());
    const Grid& m = state.MatchGrid;
    EXPECT_EQ(StyleBold, m.FontStyles(4, 1));
    EXPECT_EQ(state.tmsGrid.Color(0, rowOf("Ann", "1")), m.Color(0, 1));
    // The reference name takes its table row's colour, which must be set, not zero.
    EXPECT_NE(0u, m.Color(0, 1));
    EXPECT_EQ(0, m.FontStyles(0, 2)); // match rows carry no styles
    // The count is right-aligned in a field of 12: 11 spaces before "8", and 10 spaces before "13"
    // or "34".
    EXPECT_EQ("           8 rows", state.MatchForm.lblMatches);
    EXPECT_EQ("Matches by Chromosome", state.MatchForm.MatchCaption);
    EXPECT_TRUE(state.MatchForm.pMFindRefEnabled);
    EXPECT_TRUE(host.matchVisible);
    EXPECT_FALSE(state.tmsGrid.Updating());
    EXPECT_FALSE(m.Updating());
}

TEST_F(OutputTest, ByNameHeadersCountsAndNoMatchRows)
{
    process(sample, false);
    state.MainForm.Settings.Output = OutputMode::ByName;
    bDoItClick(state, host);
    // Cy lost its only segment to the threshold; Dee's and Eve's overlap nothing; Fay's
    // first segment overlaps nothing but her second does, so she gets no no-match row.
    EXPECT_EQ(QStringList({"Ann|||Matches:|1", "Bob|1|150|50|5.0", "Bob|||Matches:|1", "Ann|1|150|50|5.0",
                           "Cy|||Matches:|0", "Dee|||Matches:|0", "No matching records|1|-|-|-",
                           "Eve|||Matches:|0", "No matching records|X|-|-|-", "Fay|||Matches:|1",
                           "Gus|4|150|50|3.0", "Gus|||Matches:|1", "Fay|4|150|50|3.0"}),
              matchRows());
    EXPECT_EQ("          13 rows", state.MatchForm.lblMatches);
    EXPECT_EQ("Matches by Name", state.MatchForm.MatchCaption);
    EXPECT_EQ(StyleBold, state.MatchGrid.FontStyles(0, 1));
    EXPECT_NE(0u, state.MatchGrid.Color(3, 1));
}

TEST_F(OutputTest, ByNameTakesEverySpellingOfAName)
{
    // The name list holds one entry for names that differ only in case; the segments of
    // every spelling belong under it.
    process({{"Ann", "1", "100", "200", "10"}, {"ann", "2", "100", "200", "10"}, {"Bob", "1", "150", "250", "10"},
             {"Bob", "2", "150", "250", "10"}},
            true);
    // Calls the by-name output directly, without choosing the mode.
    outputByName(state, host);
    EXPECT_EQ(QStringList({"Ann|||Matches:|2", "Bob|1|150|50|5.0", "Bob|2|150|50|5.0", "Bob|||Matches:|2",
                           "Ann|1|150|50|5.0", "ann|2|150|50|5.0"}),
              matchRows());
}

// Streamed (the batch tool), a name's rows go on segment by segment: the list never holds
// more than one segment's matches, yet the rows handed on, header counts included, are those
// of the list the windows keep whole.
TEST_F(OutputTest, ByNameStreamedHoldsOneSegmentsMatchesAndGivesTheSameRows)
{
    // The three copies each of Ann and Bob on chromosome 1 all overlap one another; Dee, alone on
    // 2, matches nothing.
    const std::vector<SegmentRow> rows = {
        {"Ann", "1", "100", "200", "10"}, {"Ann", "1", "100", "200", "10"}, {"Ann", "1", "100", "200", "10"},
        {"Bob", "1", "150", "300", "12"}, {"Bob", "1", "150", "300", "12"}, {"Bob", "1", "150", "300", "12"},
        {"Dee", "2", "100", "200", "8"},
    };
    process(rows, false);
    outputByName(state, host);
    const QStringList whole = matchRows();
    ASSERT_EQ(QStringLiteral("Ann|||Matches:|15"), whole.front()); // each segment: 2 Ann, 3 Bob

    // Processes again so that the streamed run starts from a fresh list.
    process(rows, false);
    QStringList handed;
    int most = 0;
    // Hands each batch on, adds it to the handed-out count and empties the list down to its
    // header, as the batch tool does; the output then starts the next batch at row 1.
    state.OnMatchRowsFinal = [&](SharedState& s) {
        most = std::max(most, s.MatchRow);
        for (int r = 1; r <= s.MatchRow; ++r) {
            QStringList cells;
            for (int c = 0; c < 5; ++c)
                cells << s.MatchGrid.Cell(c, r).trimmed();
            handed << cells.join(u'|');
        }
        s.MatchRowsHandedOut += s.MatchRow;
        s.MatchRow = 0;
        s.MatchGrid.SetRowCount(1);
    };
    outputByName(state, host);
    EXPECT_EQ(whole, handed);
    EXPECT_LE(most, 1 + 5); // a header and one segment's five matches
    // Ann and Bob each give a header and 15 rows, and Dee a header and a no-match row: 16 + 16 + 2
    // = 34, counted although the list was emptied between batches.
    EXPECT_EQ("          34 rows", state.MatchForm.lblMatches);
}

TEST_F(OutputTest, SingleSegmentSortedByEstimate)
{
    process({{"Ann", "1", "100", "200", "10"}, {"Bob", "1", "150", "300", "12"}, {"Cy", "1", "110", "190", "6"},
             {"", "1", "100", "200", "7"}, {"Dee", "2", "100", "200", "8"}},
            false);
    // Cy lies inside Ann, the unnamed row coincides with her and Bob overlaps from 150 to 200; the
    // list runs by estimate, highest first.
    const int ann = rowOf("Ann", "1");
    state.tmsGrid.SetSelection(CellRange{0, ann, 6, ann});
    bDoItClick(state, host);
    // A candidate without a name still belongs in the list.
    EXPECT_EQ(QStringList({"|1|100|100|7.0", "Cy|1|110|80|6.0", "Bob|1|150|50|5.0"}), matchRows());
    EXPECT_EQ("Matches for segment on chromosome 1", state.MatchForm.MatchCaption);
    EXPECT_EQ("Ann", state.MatchForm.lblMatches);
    EXPECT_FALSE(state.MatchForm.pMFindRefEnabled);

    const int dee = rowOf("Dee", "2");
    // Dee has nobody else on chromosome 2, so the list keeps only its header, and the caption
    // shows the cell text as it is, leading space included.
    state.tmsGrid.SetCell(ColChr, dee, " 2");
    state.tmsGrid.SetSelection(CellRange{0, dee, 6, dee});
    outputSingleSegment(state);
    EXPECT_EQ(1, state.MatchGrid.RowCount());
    EXPECT_EQ("Matches for segment on chromosome  2", state.MatchForm.MatchCaption);
    EXPECT_EQ("Dee", state.MatchForm.lblMatches);
}

TEST_F(OutputTest, ToBrowserMarksEveryRowForASingleRowRange)
{
    process(sample, false);
    Grid& t = state.tmsGrid;
    state.MainForm.Settings.Output = OutputMode::ToBrowser;
    t.SetSelectionMode(SelectionMode::DisjunctRows);
    // A selection of a single row makes the output mark every data row.
    t.SetSelection(CellRange{0, 2, 6, 2});
    bDoItClick(state, host);
    EXPECT_EQ(t.RowCount() - 1, t.RowSelectionCount());
    EXPECT_EQ(QStringList({"browserRequested"}), host.calls);

    host.calls.clear();
    // A range of two rows stays as it is.
    t.SetSelection(CellRange{0, 2, 6, 3});
    bDoItClick(state, host);
    EXPECT_EQ(std::vector<int>({2, 3}), t.SelectedRows());
    EXPECT_EQ(QStringList({"browserRequested"}), host.calls) << "the browser clears itself when shown";
}

TEST_F(OutputTest, ThresholdEditLeft)
{
    struct Case {
        const char* text;
        bool override;
        OutputMode before;
        float threshold;
        const char* shown;
        bool bulkEnabled;
        OutputMode after;
    };
    // Without the override, a threshold under 5.0 disables both bulk modes and moves either bulk
    // choice to Single, but leaves the browser output as it is. Unreadable text falls back to 5.0,
    // and the field shows one decimal, so 12.25 is kept but shown as 12.3.
    const Case cases[] = {
        {"4.5", false, OutputMode::ByChromosome, 4.5f, "4.5", false, OutputMode::Single},
        {"4.5", false, OutputMode::ByName, 4.5f, "4.5", false, OutputMode::Single},
        {"4.5", false, OutputMode::ToBrowser, 4.5f, "4.5", false, OutputMode::ToBrowser},
        {"4.5", true, OutputMode::ByName, 4.5f, "4.5", true, OutputMode::ByName},
        {"5", false, OutputMode::ByName, 5.0f, "5.0", true, OutputMode::ByName},
        {"abc", false, OutputMode::ByName, 5.0f, "5.0", true, OutputMode::ByName},
        {" 12.25 ", false, OutputMode::Single, 12.25f, "12.3", true, OutputMode::Single},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Resets the settings so that no case inherits the modes left by the case before.
        state.MainForm.Settings = {};
        state.ThresholdOverride = c.override;
        state.MainForm.Settings.Output = c.before;
        state.MainForm.edTMSThreshold = c.text;
        edTMSThresholdChange(state, host);
        edTMSThresholdExit(state, host);
        EXPECT_EQ(c.threshold, state.Threshold);
        EXPECT_EQ(c.shown, state.MainForm.edTMSThreshold);
        EXPECT_EQ(c.bulkEnabled, state.MainForm.Settings.OutputByChromoEnabled);
        EXPECT_EQ(c.bulkEnabled, state.MainForm.Settings.OutputByNameEnabled);
        EXPECT_EQ(c.after, state.MainForm.Settings.Output);
    }
    // Nothing is processed in this test, so no reload prompt appears.
    EXPECT_TRUE(host.scripted.asked.empty());
}

TEST_F(OutputTest, SettingChangesAfterProcessingAskForAReload)
{
    process(sample, true);
    MMSettingsDeleteRowsClick(state, host);
    EXPECT_TRUE(state.DataProcessed); // the flags stay; the setting counts from the next run
    ASSERT_EQ(2u, host.scripted.asked.size());
    // The delete-rows toggle asks for a reload and offers the open dialog, but keeps the loaded
    // and processed flags.
    EXPECT_EQ("File already processed...\nPlease reload", host.scripted.asked[0].text);
    EXPECT_EQ(ScriptedDialogs::Asked::Open, host.scripted.asked[1].kind);

    host.scripted.asked.clear();
    host.matchVisible = host.browserShown = true;
    state.MainForm.edTMSThreshold = "6";
    edTMSThresholdChange(state, host);
    // A threshold change instead drops both flags and hides the match window and the browser, with
    // a slightly different message.
    EXPECT_FALSE(state.DataProcessed);
    EXPECT_FALSE(state.DataLoaded);
    EXPECT_FALSE(host.matchVisible);
    EXPECT_FALSE(host.browserShown);
    ASSERT_EQ(2u, host.scripted.asked.size());
    EXPECT_EQ("File already processed...\nPlease reload file", host.scripted.asked[0].text);
    EXPECT_EQ(ScriptedDialogs::Asked::Open, host.scripted.asked[1].kind);

    // Before processing neither asks anything.
    host.scripted.asked.clear();
    MMSettingsDeleteRowsClick(state, host);
    // The threshold change above left DataProcessed false, so neither command asks.
    edTMSThresholdChange(state, host);
    EXPECT_TRUE(host.scripted.asked.empty());
}

TEST_F(OutputTest, OutputModeItemsSetTheCaptionAndClearTheList)
{
    struct Case {
        OutputMode mode;
        bool checked;
        const char* caption;
    };
    // Unchecking a mode empties the caption but still clears the list and hides both windows.
    const Case cases[] = {
        {OutputMode::Single, true, "Matches for (single) selected record"},
        {OutputMode::ByChromosome, true, "Matches by Chromosome"},
        {OutputMode::ByName, true, "Matches by Name"},
        {OutputMode::ByName, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The stale text at row 5 and in the label must be gone after the click, which leaves a
        // header and one blank row.
        state.MatchGrid.SetCell(0, 5, "stale");
        state.MatchForm.lblMatches = "stale";
        host.matchVisible = host.browserShown = true;
        outputModeClick(state, host, c.mode, c.checked);
        EXPECT_EQ(c.caption, state.MatchForm.MatchCaption);
        EXPECT_EQ("", state.MatchForm.lblMatches);
        EXPECT_EQ(2, state.MatchGrid.RowCount());
        EXPECT_EQ("", state.MatchGrid.Cell(0, 1));
        EXPECT_FALSE(host.matchVisible);
        EXPECT_FALSE(host.browserShown);
    }
    // The browser item sets the output mode; its caption and list are not checked here.
    outputModeClick(state, host, OutputMode::ToBrowser, true);
    EXPECT_EQ(OutputMode::ToBrowser, state.MainForm.Settings.Output);
}

} // namespace
