#pragma once

// Keeping a match list: its rows as clipboard text, and "Save &List..." to CSV or a
// spreadsheet.

#include <vector>

#include <QString>

#include "platform/XlsxWriter.h"

namespace velt {

struct SharedState;
class Host;
class Grid;

// The selected rows of the list (every row when one or none is selected) after the header
// row, tab-separated, one line each, numbers without their padding: pastes into a
// spreadsheet as columns.
QString matchListText(const Grid& list);

// How the list's columns go into a spreadsheet: names as text, chromosomes as plain
// numbers, positions and lengths as whole numbers, ~cM with one decimal.
std::vector<XlsxColumn> matchListColumns();

// The whole list with its header row: CSV (the grid's rows, byte-order mark, CRLF) or a
// spreadsheet. Throw velt::Error with the reason.
void saveMatchListAsCsv(const Grid& list, const QString& path);
void saveMatchListAsXlsx(const SharedState& state, const QString& path);

// The match window's "Save &List...": asks for a file and writes the list in the format of
// the chosen filter.
void pMSaveListClick(SharedState& state, Host& host);

} // namespace velt
