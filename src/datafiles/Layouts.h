#pragma once

// The segment files of the testing services beyond the four classic header layouts: one table
// entry per layout (its name, the header cells that identify it, which columns become the
// segment table's, how the caption is built), and the pass that rearranges a recognised file
// into the segment table's order and reads its numbers as the services write them.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/Grid.h"

namespace velt {

// How a layout's match name is made from its cells.
enum class NameRule {
    Column,      // the name column as it stands
    JoinBlank,   // the name column and nameExtra joined with a blank (given name and surname)
    AfterSlash,  // the name column holds "tester / match": the match is the second name
};

// Where a layout's caption takes the tester's name from.
enum class CaptionRule {
    None,        // the file does not name the tester
    Column,      // captionColumn of the first segment row
    BeforeSlash, // the first name of "tester / match" in the name column
};

struct SourceLayout {
    const char* name;                // the service and export, for the user and the notes
    std::vector<const char*> header; // header cells from column 0 on, compared trimmed and in any case
    int nameCol, chrCol, startCol, endCol, cmCol, snpsCol; // -1: the file has no such column
    NameRule nameRule = NameRule::Column;
    int nameExtra = -1;
    CaptionRule captionRule = CaptionRule::None;
    int captionColumn = -1;
};

// Every layout read beyond the classic four, in the order they are tried.
const std::vector<SourceLayout>& sourceLayouts();

// The entry whose header cells row 1 of grid holds, or nullptr.
const SourceLayout* recogniseSourceLayout(const Grid& grid);

// One row skipped or changed on import: its line in the file and why.
struct ImportNote {
    int line;
    QString reason;
};

struct ImportReport {
    int skipped = 0;
    int changed = 0;
    std::vector<ImportNote> notes; // the first kMaxNotes only, by line
    std::vector<int> rowLines;     // the file's line of each row kept, from table row 1 on
    static constexpr int kMaxNotes = 100;
    void add(int line, const QString& reason, bool skippedRow);
    void sortNotes();
    bool empty() const { return skipped == 0 && changed == 0; }
};

// Rearranges the grid (header in row 1) into the segment table's columns, one row per segment:
// cells trimmed, empty lines and rows whose positions do not read skipped, chromosome 23
// written X, invisible format characters removed from names, positions written with a decimal
// point (megabases) turned into whole bases. Returns the tester's name for the caption, or "".
QString applySourceLayout(Grid& grid, const SourceLayout& layout, ImportReport& report);

// Text helpers shared with the tests.
QString chromosomeCell(const QString& cell);         // trimmed, upper case, 23 becomes X
QString positionCell(const QString& cell, bool* ok); // whole bases, or *ok false
QString withoutFormatCharacters(const QString& text);

// The second line under "Invalid data file" for a header no layout knows.
QString supportedSourcesHint();

} // namespace velt
