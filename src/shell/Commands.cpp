/*
 * Free functions that carry out the main window's commands on SharedState and reach the user only
 * through Host and its dialogs, so they need no widgets. Most of them change fields of the state
 * and then emit the document's settingsChanged, which lets the window reload its controls. The
 * flags DataLoaded and DataProcessed drive the flow. Do It! asks for a file, processes a loaded
 * one, or writes the outputs of a processed one. A change that would make processed data stale
 * clears both flags and opens the file again. Commands on the table wrap their grid changes in a
 * GridUpdate.
 */
#include "shell/Commands.h"

#include "analysis/Outputs.h"
#include "analysis/Pipeline.h"
#include "datafiles/Import.h"
#include "platform/Dialogs.h"
#include "state/Host.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"

namespace velt {

void bDoItClick(SharedState& s, Host& host)
{
    // Every Do It! starts with no chromosome limit, before any output runs.
    s.LimitToChromosome = false;
    // Processed comes first, then loaded, so one button walks the user through open, process and
    // output.
    if (s.DataProcessed) {
        switch (s.MainForm.Settings.Output) {
        case OutputMode::ByChromosome:
            outputByChromosome(s, host);
            break;
        case OutputMode::ByName:
            outputByName(s, host);
            break;
        case OutputMode::ToBrowser:
            outputToBrowser(s);
            break;
        case OutputMode::Single:
            outputSingleSegment(s);
            break;
        }
        return;
    }
    if (s.DataLoaded) {
        ProcessFile(s, host);
        return;
    }
    // The table counts as blank when all four of these cells are empty. Then, or when no file has
    // been opened yet, Do It! asks for a file; with a filled table and a known last file it does
    // nothing.
    const Grid& t = s.tmsGrid;
    const bool blank =
        t.Cell(0, 1).isEmpty() && t.Cell(4, 1).isEmpty() && t.Cell(2, 2).isEmpty() && t.Cell(4, 2).isEmpty();
    if (blank || s.LastOpenedFile.isEmpty())
        MMFileOpenClick(s, host);
}

void edTMSThresholdChange(SharedState& s, Host& host)
{
    // Any match list was built with the old threshold, so it is cleared before the value changes.
    ClearMatchList(s);
    const std::optional<double> v = readNumber(s.MainForm.edTMSThreshold, s.LocaleFormat);
    // Text that does not read as a number in the locale falls back to 5.0, and the box is
    // rewritten to match; for example, "abc" becomes 5.0.
    if (v) {
        s.Threshold = float(*v);
    } else {
        s.Threshold = 5.0f;
        s.MainForm.edTMSThreshold = QStringLiteral("5.0");
    }
    Q_EMIT s.doc.settingsChanged();
    // Processed data used the old threshold, so both flags are cleared and the user is sent back
    // to open the file again.
    if (s.DataProcessed) {
        s.DataLoaded = false;
        s.DataProcessed = false;
        host.dialogs().message(QStringLiteral("File already processed...\nPlease reload file"));
        MMFileOpenClick(s, host);
    }
}

void edTMSThresholdExit(SharedState& s, Host&)
{
    Settings& st = s.MainForm.Settings;
    // Without the override, a threshold under 5.0 disables the two bulk outputs and moves a chosen
    // bulk mode to Single; for example, 3.5 leaves only Single and Browser.
    if (!s.ThresholdOverride) {
        const bool bulk = s.Threshold >= 5.0f;
        st.OutputByChromoEnabled = bulk;
        st.OutputByNameEnabled = bulk;
        if (!bulk && (st.Output == OutputMode::ByChromosome || st.Output == OutputMode::ByName))
            st.Output = OutputMode::Single;
    }
    // Rewritten from the stored value on every exit, so the box always shows what Threshold holds.
    s.MainForm.edTMSThreshold = formatHash0_0(s.Threshold, s.LocaleFormat);
    Q_EMIT s.doc.settingsChanged();
}

void MMSettingsDeleteRowsClick(SharedState& s, Host& host)
{
    // Changing this setting after processing has no effect on the data already built, so the user
    // is sent to open the file again.
    if (s.DataProcessed) {
        host.dialogs().message(QStringLiteral("File already processed...\nPlease reload"));
        MMFileOpenClick(s, host);
    }
}

void outputModeClick(SharedState& s, Host&, OutputMode mode, bool checked)
{
    // An unchecked click leaves Output as it was but still clears the match list.
    if (checked)
        s.MainForm.Settings.Output = mode;
    ClearMatchList(s);
    // Browser output works on several rows at once, so the grid switches to disjoint row
    // selection. No match caption is set for this mode.
    if (mode == OutputMode::ToBrowser) {
        if (checked)
            s.tmsGrid.SetSelectionMode(SelectionMode::DisjunctRows);
        Q_EMIT s.doc.settingsChanged();
        return;
    }
    QString caption;
    if (checked) {
        // Stays empty when the item ends unchecked, which clears the caption.
        caption = mode == OutputMode::Single         ? QStringLiteral("Matches for (single) selected record")
                  : mode == OutputMode::ByChromosome ? QStringLiteral("Matches by Chromosome")
                                                     : QStringLiteral("Matches by Name");
    }
    s.MatchForm.MatchCaption = caption;
    s.MatchForm.lblMatches.clear();
    Q_EMIT s.doc.settingsChanged();
}

void bFindClick(SharedState& s, Host& host)
{
    s.FindText.clear();
    s.FindExhausted = false;
    const std::optional<QString> text =
        host.dialogs().inputQuery(QStringLiteral("Find Name"), QStringLiteral("Enter name: "), QString());
    // A cancelled dialog or an empty answer ends here with FindText empty and FindExhausted reset.
    if (!text || text->isEmpty())
        return;
    s.FindText = *text;
    Grid& t = s.tmsGrid;
    GridUpdate update(t);
    // Clears the selection from row 1 down, so the hit ends up as the only selected row; row 0 is
    // the header.
    t.UnSelectRows(1, t.RowCount() - 1);
    const FoundCell hit = t.FindFirst(s.FindText);
    if (!hit.found()) {
        // The update ends before the message box, so the grid is not held in an update while the
        // dialog runs.
        update.end();
        host.dialogs().message(QLatin1Char('"') + s.FindText + QStringLiteral("\" not found"));
        return;
    }
    // Selecting through the range also makes the row the current one.
    t.SetSelection(CellRange{0, hit.row, t.ColumnCount() - 1, hit.row});
    t.SetTopRow(hit.row);
}

void findNext(SharedState& s, Host& host)
{
    Grid& t = s.tmsGrid;
    const FoundCell hit = t.FindNext();
    if (!hit.found()) {
        // The grid starts over at the top, so the next F3 finds the first hit again.
        s.FindExhausted = true;
        host.dialogs().message(QStringLiteral("No more matches"));
        return;
    }
    // A hit found after the end was reached is not selected. Instead the user is asked whether to
    // start over, and yes opens the Find dialog.
    if (s.FindExhausted) {
        if (host.dialogs().question(QStringLiteral("New search?"), QuestionKind::Warning))
            bFindClick(s, host);
        return;
    }
    GridUpdate update(t);
    // The hit row is added to the existing selection rather than replacing it.
    t.SelectRows(hit.row, hit.row);
    t.SetTopRow(hit.row);
}

void MMEditDeleteClick(SharedState& s, Host& host)
{
    Grid& t = s.tmsGrid;
    // The selection's top is taken before the delete; afterwards the row that moved into that
    // index is selected. For example, deleting rows 4 to 6 of 10 selects the old row 7, now row 4.
    // When nothing follows the deleted rows, nothing is selected.
    const int first = t.Selection().top;
    {
        GridUpdate update(t);
        t.DeleteRows(t.SelectedRows());
        if (first >= 1 && first < t.RowCount())
            t.SetSelection(CellRange{0, first, t.ColumnCount() - 1, first});
    }
    // RowCount minus one leaves the header row out of the count.
    s.MainForm.lblStatus = formatN(double(t.RowCount() - 1), 12, 0, s.LocaleFormat) + QStringLiteral(" rows");
    host.statusChanged();
    Q_EMIT s.doc.settingsChanged();
}

void selectFirstRow(Grid& t)
{
    // A grid with only its header row has no data row to select.
    if (t.RowCount() < 2)
        return;
    GridUpdate update(t);
    t.SetTopRow(1);
    // The selection covers the table's SegmentColumns columns, not every column the grid has.
    t.SetSelection(CellRange{0, 1, SegmentColumns - 1, 1});
}

void selectLastRow(Grid& t)
{
    if (t.RowCount() < 2)
        return;
    const int last = t.RowCount() - 1;
    GridUpdate update(t);
    t.SetTopRow(last);
    t.SetSelection(CellRange{0, last, SegmentColumns - 1, last});
}

TableKeyCommand tableKeyCommand(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not which modifier the user held.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    // ctrl and alt are true only for that modifier alone, so Ctrl+Shift+Enter is consumed but does
    // nothing.
    const bool ctrl = mods == Qt::ControlModifier;
    const bool alt = mods == Qt::AltModifier;
    auto consumed = [](TableKey action) { return TableKeyCommand{action, true}; };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Plain Enter is also consumed with no action, so it never reaches the grid's own
        // handling.
        return consumed(ctrl ? TableKey::DoIt : TableKey::None);
    case Qt::Key_Home:
        return consumed(TableKey::FirstRow);
    case Qt::Key_End:
        return consumed(TableKey::LastRow);
    case Qt::Key_Delete:
        return consumed(ctrl ? TableKey::DeleteRows : TableKey::None);
    case Qt::Key_F1:
    case Qt::Key_Help:
        // Help is the only mapped key returned unconsumed, so it still travels on after its
        // action.
        return TableKeyCommand{TableKey::HelpContents, false};
    case Qt::Key_F3:
        return consumed(TableKey::FindNext);
    case Qt::Key_F4:
        return consumed(alt ? TableKey::Exit : TableKey::None);
    case Qt::Key_F5:
    case Qt::Key_F6:
        // F5 and F6 both flip the same setting.
        return consumed(TableKey::ToggleDecode);
    case Qt::Key_F7:
        return consumed(TableKey::None);
    // Any other key maps to None, unconsumed, and goes on to the grid.
    default:
        return {};
    }
}

} // namespace velt
