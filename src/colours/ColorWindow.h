#pragma once

// The logic of the colour window: which people are pre-checked, applying a chosen colour
// to the checked names, taking the window's colours into ColorList and the colour file on
// closing, setting the colour file aside (Reset), finding names, the window's keys, and a
// colour file chosen in the Open command. The window (Colors.h) only owns the controls.

#include <functional>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include "platform/Grid.h"

namespace velt {

struct SharedState;
class Host;
class Dialogs;

// Commands of the main window that colour logic runs ("&Open..." and "Do It!"). They live
// above this folder, so the shell hands them over at start.
using StateCommand = void (*)(SharedState&, Host&);
void setColorCommands(StateCommand openFile, StateCommand doIt);

// What the colour window holds between its handlers.
struct ColorWindowState {
    ColorWindowState();

    Grid tmsColors{3, 2};
    QStringList SelectedNames; // the segment table's selected people, sorted ignoring case
    QString ColorFindText;
    QString Caption = QStringLiteral("Assign Colors");
    bool ColorListChecked = true;  // "&Color List...": the named list, else the free picker
    Argb DropDownColor = 0;        // ccDropDown; "Null" at start
    Argb QuadrantColor = 0xFFFFFFFF; // ccQuadrant; opaque white at start
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// "Assign &Colors...": offers to open or process a file first; true when the window is to
// be shown.
bool MMEditColorsClick(SharedState& state, Host& host);

// A ".cds" file chosen in "&Open...". Registered as the Open command's colour-file hook.
void openColorFile(SharedState& state, Host& host, const QString& path);

// Column widths and header texts of the names grid.
void configureColorGrid(Grid& grid);
// FormShow: SelectedNames from the segment table's selection, then the names grid from
// NameList and ColorList (left as it was when NameList holds fewer than 2 names).
void fillColorGrid(ColorWindowState& window, const SharedState& state);
void tmsColorsGetCellLayout(const Grid& grid, int col, int row, CellLayout& layout);

// Opaque white when the red, green or blue byte is below 63, else opaque black.
Argb ContrastTextColor(Argb color);
void sbApplyClick(ColorWindowState& window, SharedState& state);
// Checks or unchecks every name, unselects every row and scrolls to the top.
void checkAllNames(ColorWindowState& window, bool checked);

// FormClose. With CustomColors set: ColorList takes the window's colours, the table is
// repainted and the colour file written. Returns false when the file could not be written:
// the reason was shown, the old file is intact and the window must stay open.
bool FormClose(ColorWindowState& window, SharedState& state, Host& host);

// Find Name (input, first hit) and Next Match; both select and scroll to the hit.
void sbFindClick(ColorWindowState& window, Dialogs& dialogs);
void puMNextClick(ColorWindowState& window, Dialogs& dialogs);

// "&Reset Colors": sets a companion colour file aside under a time-stamped name, clears
// CustomColors, calls closeWindow and reprocesses with generated colours.
void puMResetClick(ColorWindowState& window, SharedState& state, Host& host,
                   const std::function<void()>& closeWindow);

// The window's keys; every key listed is consumed whatever its shift state.
enum class ColorKey { NotMine, Consumed, Close, End, Home, CheckAll, UncheckAll, Find, Reset, Next };
ColorKey colorKeyAction(int key, Qt::KeyboardModifiers modifiers);
// End and Home: select the last or the first row and scroll it to the top.
void selectAndShowRow(Grid& grid, int row);

} // namespace velt
