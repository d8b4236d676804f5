/*
 * Drives the main form end to end with scripted dialogs. It opens an FTDNA segment file, then runs
 * the In-Common-With menu item and checks the table, caption, menu check states, progress bar and
 * run button that follow. The dialogs object hands out queued file choices in order, so each
 * choice must be pushed before the trigger that asks for a file.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ScriptedDialogs.h"
#include "shell/Main.h"
#include "state/SegmentTable.h"

using namespace velt;

namespace {

// Joins a name to the icw folder under the test data directory; the name is read as Latin-1.
QString icwData(const char* name)
{
    return QStringLiteral(VELT_TEST_DATA "/icw/") + QString::fromLatin1(name);
}

} // namespace

// The menu item runs the filter and the window follows: menu states, caption, table.
TEST(IcwWindow, ApplyIcwMenuItemRebuildsTheTable)
{
    TMainForm form(false);
    ScriptedDialogs dialogs;
    form.setDialogs(&dialogs);
    dialogs.files.push_back(FileChoice{icwData("segments-2023.csv"), 1});
    form.MMFileOpen->trigger();
    ASSERT_TRUE(form.MMFileICW->isEnabled()) << "the 2023 layout is an FTDNA layout";

    // Parsing ICW is switched on and row deletion off beforehand, so the checks below show that
    // the run itself turns DeleteRows back on.
    form.MMSettingsParseICW->setChecked(true);
    form.MMSettingsDeleteRows->setChecked(false);
    dialogs.files.push_back(FileChoice{icwData("icw-2023.csv"), 1});
    form.MMFileICW->trigger();

    ASSERT_TRUE(dialogs.messages().empty());
    const Grid& table = form.state().tmsGrid;
    ASSERT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.Cell(ColName, 1), QString::fromUtf8("Ó Briain, Siobhán "));
    EXPECT_EQ(table.Cell(ColName, 0), "Name");
    EXPECT_EQ(form.windowTitle(), "FTDNA In-Common-With results: icw-2023.csv");
    EXPECT_FALSE(form.MMFileICW->isEnabled());
    EXPECT_TRUE(form.MMSettingsDeleteRows->isChecked());
    EXPECT_TRUE(form.MMSettingsOutputToBrowser->isChecked());
    EXPECT_FALSE(form.MMSettingsOutputSingle->isChecked());
    EXPECT_TRUE(form.ProgBar->isHidden());
    EXPECT_TRUE(form.bDoIt->isEnabled());
}
