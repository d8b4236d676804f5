#pragma once

// Reading a segment file into the segment table: the open command, the four header
// layouts, the fallback for files without a known header, normalisation and the validity
// check.

#include <QString>

#include "platform/Grid.h"

namespace velt {

struct SharedState;
class Host;

// FTDNA2023: FTDNA's export without the tester's column (match name first). Source: one of
// the other services' layouts (datafiles/Layouts.h), rearranged into the table's columns.
enum class SegmentLayout { None, FTDNA, Comparison, Profile, Name, FTDNA2023, Source };

struct ImportReport;

// What the last load skipped or changed (rows of the other services' layouts only).
const ImportReport& lastImportReport();

// The report as text for "Show import notes": a summary line, then one line per note.
QString importNotesText(const ImportReport& report);

// The filter and title of the open dialog for data files.
QString openDialogFilter();

// File > "&Open...": asks for a file and loads it (or hands a colour file over).
void MMFileOpenClick(SharedState& state, Host& host);

// Loads the segment file at path into the table; shows "Invalid data file" or the load's
// error through the host's dialogs. Returns true when the file is now Loaded.
bool loadSegmentFile(SharedState& state, Host& host, const QString& path);

// The part of loading after the file's text is in the table: layout, validity check,
// normalisation, status, companion colour file. Loading calls it; so does the fuzz target.
bool finishSegmentLoad(SharedState& state, Host& host, const QString& path);

// Which layout the header in row 1 has, without changing the grid.
SegmentLayout recogniseHeader(const Grid& grid);

// Recognises the header in row 1, deletes the tester's column and the header line as the
// layout asks, and returns the main window's caption for it.
SegmentLayout detectLayout(Grid& grid, const QLocale& locale, QString& caption);

// Testing services write cM with a point whatever the user's locale. When no cM cell (column
// 4, rows firstRow on) holds the locale's decimal separator between digits and some cell
// holds the other one (point or comma), the file is taken as written with that one: every
// cM cell that reads as a number with it is rewritten into the locale's form. Returns the
// separator the file was taken as written with, or "" when nothing was rewritten.
QString rewriteDecimalSeparator(Grid& grid, int firstRow, const QLocale& locale);

// A name that came through the ANSI code page re-read as UTF-8 when its bytes are valid
// UTF-8 (and not one replacement character is needed); otherwise unchanged.
QString decodeNameAsUtf8(const QString& name);

// The name of a row as it should stand after loading: trimmed, "--" for empty, re-read as
// UTF-8 when the file came through the ANSI code page and its bytes form valid UTF-8.
QString normaliseName(const QString& raw, bool decodeAsUtf8, bool readThroughAnsi);

// Hands a chosen colour file over to the colour window's opening; set by that subsystem.
using ColorFileOpener = void (*)(SharedState&, Host&, const QString& path);
void setColorFileOpener(ColorFileOpener opener);

} // namespace velt
