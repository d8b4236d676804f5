#pragma once

// Writing the processed segment table out: File > "&Save As..." and "&Export...", as CSV
// (the grid's writer) or as a spreadsheet (.xlsx), and the settings both share.

#include <vector>

#include <QString>

#include "platform/XlsxWriter.h"

namespace velt {

struct SharedState;
class Host;
class Grid;

// The save dialog's filter: 1 is CSV, 2 the spreadsheet.
QString saveDialogFilter();

// How the segment table's columns go into a spreadsheet: names as text, positions and SNPs
// as whole numbers, cM and Total with two decimals.
std::vector<XlsxColumn> segmentTableColumns(int columnCount);

// The table as a spreadsheet at path; throws velt::Error with the reason.
void saveTableAsXlsx(const SharedState& state, const QString& path);

// File > "&Save As...".
void MMFileSaveClick(SharedState& state, Host& host);
// File > "&Export...".
void MMFileExportClick(SharedState& state, Host& host);

// Hands a written spreadsheet to the desktop; says so when nothing could open it.
void openAfterwards(Host& host, const QString& path);

} // namespace velt
