#pragma once

// Writing a grid as an Office Open XML spreadsheet (.xlsx): one sheet, the header row bold
// on silver and frozen, the cells' fills and bold styles, numbers as numbers with a display
// format like the table's, column widths like the grid's. Rows are streamed in order, so a
// long table never sits in memory twice. The file is built in a temporary folder and then
// handed to SafeSave: the target is replaced only once complete, and a failure throws
// velt::Error with the reason and leaves an existing file as it was.

#include <memory>
#include <vector>

#include <QLocale>
#include <QString>

#include "platform/Grid.h"

namespace velt {

// How a column's cells go into the sheet. A cell of a number column that does not read as
// a number (a "X", a label, "-") is written as text.
enum class XlsxColumn {
    Text,     // always text (names)
    General,  // a number without a display format (chromosomes)
    Integer,  // #,##0
    Decimal1, // 0.0
    Decimal2, // #,##0.00
};

// The most rows a sheet holds, the header row included.
inline constexpr long long XlsxMaxRows = 1048576;

class XlsxWriter {
public:
    // Checks that the target can be written (throws with the reason otherwise) and starts
    // the workbook. Numbers in cells are read with locale (thousands separators allowed).
    XlsxWriter(const QString& path, std::vector<XlsxColumn> columns, const QLocale& locale);
    ~XlsxWriter(); // discards everything unless committed
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Widths (in pixels, as the grid has them) of the grid's columns.
    void setColumnWidths(const Grid& grid);
    // Row 0 of grid as the sheet's header: bold on silver, centred, frozen.
    void writeHeader(const Grid& grid);
    // Rows first..last of grid, after the rows written so far. Throws when the sheet is full.
    void writeRows(const Grid& grid, int first, int last);
    // Finishes the file and puts it in place of the target; throws with the reason.
    void commit();

    long long rowsWritten() const { return m_row; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    long long m_row = 0;
};

// The whole grid from row 0.
void saveGridAsXlsx(const Grid& grid, const QString& path, std::vector<XlsxColumn> columns,
                    const QLocale& locale);

} // namespace velt
