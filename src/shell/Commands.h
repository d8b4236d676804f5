#pragma once

// The logic behind the main window's own controls: "Do It!", the threshold box, the
// Settings menu's items, and the commands on the table itself (find, delete, the keys).

#include "state/SharedState.h"

namespace velt {

class Host;

void bDoItClick(SharedState& state, Host& host);
void edTMSThresholdChange(SharedState& state, Host& host);
void edTMSThresholdExit(SharedState& state, Host& host);
void MMSettingsDeleteRowsClick(SharedState& state, Host& host);
// One of the four output-mode items was clicked; checked is its check state afterwards.
void outputModeClick(SharedState& state, Host& host, OutputMode mode, bool checked);

// "Find": asks for a text; the first row holding it (names first, then column by column)
// becomes the only selected row, scrolled to the top.
void bFindClick(SharedState& state, Host& host);
// F3: the next hit joins the selection; after the last one "No more matches", and a hit
// after that asks "New search?".
void findNext(SharedState& state, Host& host);
// Deletes the selected rows without asking, selects the row then standing where the first
// selected one stood, and shows the new row count. The state stays as it was.
void MMEditDeleteClick(SharedState& state, Host& host);
// Home and End: row 1 or the last row becomes the top row and the selection.
void selectFirstRow(Grid& grid);
void selectLastRow(Grid& grid);

// What a key that reaches the table's handler does. Ctrl and Alt mean that modifier alone.
enum class TableKey { None, DoIt, FirstRow, LastRow, DeleteRows, HelpContents, FindNext, Exit, ToggleDecode };
struct TableKeyCommand {
    TableKey action = TableKey::None;
    bool consumed = false; // not handed on to any other handler
};
TableKeyCommand tableKeyCommand(int key, Qt::KeyboardModifiers modifiers);

} // namespace velt
