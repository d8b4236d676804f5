/*
 * Applies the segment table's rules to a Grid. configureSegmentGrid sets the grid's sort modes,
 * compares and per-cell layout hook, and the Set and Clear helpers lay out headers and widths or
 * empty the tables. The read helpers test whether cells hold integers, locale numbers or an X
 * chromosome. FormatTableNumbers rewrites number cells in display form through Numbers. The sort
 * key and compare order chromosomes numerically, with any non-integer (X included) ranked as 23.
 * The layout hook reads the shared state's DataProcessed flag on every call, so cell colours
 * follow that flag without the grid being set up again.
 */
#include "state/SegmentTable.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include <QHash>

#include "state/NameList.h"
#include "state/Numbers.h"
#include "state/SharedState.h"

namespace velt {

std::array<int, ChromosomeSlots> initialChromosomeLengths()
{
    // Indexed by ChromosomeNumber: slot 0 is the zero sentinel, and slot 23 is X.
    return {0,         249000000, 243000000, 199322659, 191152644, 180625733, 170761395, 159000000,
            146264218, 141000000, 135327873, 134439273, 133000000, 115000000, 107000000, 102000000,
            90000000,  81000000,  78000000,  63788972,  62382907,  48000000,  51000000,  155000000};
}

void configureSegmentGrid(Grid& grid, const SharedState& state)
{
    grid.SetColumnCount(SegmentColumns);
    grid.Mode = SortMode::Indexed;
    grid.MultiColumn = true;
    grid.IgnoreCase = true;
    grid.IgnoreBlanks = true;
    grid.OnSortFormat = tmsGridSortFormat;
    grid.OnCustomCompare = tmsGridCustomCompare;
    grid.OnCustomSortKey = chromosomeSortKey;
    grid.NumberLocale = state.LocaleFormat;
    grid.SetSelectionMode(SelectionMode::DisjunctRows);
    const SharedState* s = &state;
    const Grid* g = &grid;
    // The hook keeps pointers rather than copies, so each layout call sees the DataProcessed value
    // of that moment; the state must outlive the grid.
    grid.OnGetCellLayout = [s, g](int col, int row, CellLayout& layout) {
        tmsGridGetCellLayout(*g, s->DataProcessed, col, row, layout);
    };
}

void SetTableHeaders(Grid& grid)
{
    static const char* headers[SegmentColumns] = {"Name", "Chr",  "Start Loc", "End Loc",
                                                  "cM",   "SNPs", "Total"};
    for (int c = 0; c < SegmentColumns; ++c)
        grid.SetCell(c, 0, QString::fromLatin1(headers[c]));
}

void SetColumnWidths(Grid& grid)
{
    static const int widths[SegmentColumns] = {200, 40, 80, 90, 60, 60, 60};
    GridUpdate update(grid);
    for (int c = 0; c < SegmentColumns; ++c)
        grid.SetColWidth(c, widths[c]);
}

void ClearTable(Grid& grid)
{
    GridUpdate update(grid);
    grid.Clear();
    // The sort indexes are emptied along with the cells, so none of them refers to a row of the
    // cleared table.
    grid.SortIndexes.clear();
}

void ClearICWGrids(SharedState& state)
{
    // Only the ICW grid and the second table are cleared; tmsGrid keeps its rows.
    for (Grid* g : {&state.tmsICW, &state.tmsGrid2}) {
        GridUpdate update(*g);
        g->Clear();
    }
}

QString RowName(const Grid& grid, int row)
{
    return grid.Cell(ColName, row);
}

int RowNameIndex(const NameList& names, const Grid& grid, int row)
{
    // The lookup runs on a view of the cell; the lambda builds a QString copy only if the name
    // list asks for one.
    return names.indexOf(grid.CellView(ColName, row), [&] { return grid.Cell(ColName, row); });
}

bool IsIntegerCell(const Grid& grid, int col, int row)
{
    return readInteger(grid.CellView(col, row)).has_value();
}

bool IsNumberCell(const Grid& grid, int col, int row, const QLocale& locale)
{
    return readNumber(grid.CellView(col, row), locale).has_value();
}

bool IsSegmentRow(const Grid& grid, int row, const QLocale& locale)
{
    // A chromosome cell holding X is as good as a number: X rows are valid segments.
    const bool chromosomeOk = IsIntegerCell(grid, ColChr, row) || containsX(grid.CellView(ColChr, row));
    return chromosomeOk && IsIntegerCell(grid, ColStart, row) && IsIntegerCell(grid, ColEnd, row)
           && IsNumberCell(grid, ColCM, row, locale);
}

bool HasSegmentRows(const Grid& grid, const QLocale& locale)
{
    // Only rows 2 and 3 are tested, and both must pass.
    return IsSegmentRow(grid, 2, locale) && IsSegmentRow(grid, 3, locale);
}

int ChromosomeNumber(QStringView text)
{
    const QStringView t = text;
    // The X test comes first, so any text holding X or x (for example "Xp") gives 23. "24", "0"
    // and "" give 0.
    if (containsX(t))
        return 23;
    const std::optional<int> n = readInteger(t);
    if (!n || *n < 1 || *n > 23)
        return 0;
    return *n;
}

QString chromosomeText(const Grid& grid, int row)
{
    return trimControls(grid.Cell(ColChr, row));
}

QStringView chromosomeTextView(const Grid& grid, int row)
{
    QStringView t = grid.CellView(ColChr, row);
    // Strips units at or below the space from both ends, the same rule as trimControls, so "  7\t"
    // becomes "7".
    while (!t.isEmpty() && t.front().unicode() <= ' ')
        t = t.mid(1);
    while (!t.isEmpty() && t.back().unicode() <= ' ')
        t.chop(1);
    return t;
}

bool containsX(QStringView text)
{
    for (const QChar c : text)
        if (c == u'X' || c == u'x')
            return true;
    return false;
}

bool isNonMatching(const Grid& grid, int row)
{
    return containsX(grid.CellView(ColTotal, row));
}

void FormatTableNumbers(Grid& grid, const QLocale& locale)
{
    GridUpdate update(grid);
    // cM values, SNP counts and totals recur all down the table: a small table per column
    // remembers what a short text was formatted to. Positions rarely recur and skip it.
    constexpr qsizetype inUnits = 12, outUnits = 16;
    struct Formatted {
        char16_t in[inUnits];
        qsizetype inN = -1;
        char16_t out[outUnits];
        qsizetype outN = 0;
    };
    // Up to 4096 slots per column; a small table gets a small memo, as clearing a large one
    // would cost more than the formatting it saves.
    int remembered = 6;
    // Example: 1000 rows keeps 6, since 64 × 16 = 1024 is not below 1000, giving 64 slots. 100000
    // rows stops at the cap of 12, giving 4096 slots.
    while (remembered < 12 && (1 << remembered) * 16 < grid.RowCount())
        ++remembered;
    // One block of slots for each of the three memoised columns: cM, SNPs and Total.
    std::vector<Formatted> memo(std::size_t(3) << remembered);
    const int cols[] = {ColStart, ColEnd, ColCM, ColSNPs, ColTotal};
    for (int row = 1; row < grid.RowCount(); ++row) {
        // Rows marked non-matching keep their text unformatted.
        if (isNonMatching(grid, row))
            continue;
        for (std::size_t c = 0; c < std::size(cols); ++c) {
            const int col = cols[c];
            const QStringView cell = grid.CellView(col, row);
            Formatted* slot = nullptr;
            // Only cM, SNPs and Total (c ≥ 2) take part, and only for texts of at most 12 units. A
            // slot whose inN is still -1 never matches, because no cell is that long.
            if (c >= 2 && cell.size() <= inUnits) {
                std::uint64_t h = std::uint64_t(cell.size());
                for (const QChar u : cell)
                    h = (h ^ u.unicode()) * 0x100000001B3ull;
                // The top `remembered` bits of the multiplied hash pick a slot within this
                // column's block. A different text landing on the same slot simply replaces the
                // stored entry later.
                slot = &memo[((c - 2) << remembered) + ((h * 0x9E3779B97F4A7C15ull) >> (64 - remembered))];
                if (slot->inN == cell.size() && std::equal(cell.begin(), cell.end(), slot->in,
                                                           [](QChar a, char16_t b) { return a.unicode() == b; })) {
                    grid.SetCell(col, row, QStringView(slot->out, slot->outN));
                    continue;
                }
            }
            const std::optional<double> v = readNumber(cell, locale);
            // Cells that do not read as a plain locale number are left as they are.
            if (!v)
                continue;
            const int decimals = (col == ColCM || col == ColTotal) ? 2 : 0;
            // Built in place: a formatted number is short enough to need no string of its own.
            char16_t text[64];
            // If the text does not fit the 64 units, formatNTo returns -1 and formatN builds it as
            // a string instead.
            const qsizetype n = formatNTo(text, 64, *v, 12, decimals, locale);
            if (n < 0) {
                grid.SetCell(col, row, formatN(*v, 12, decimals, locale));
                continue;
            }
            // An output longer than a slot's 16 units is not remembered.
            if (slot && n <= outUnits) {
                std::transform(cell.begin(), cell.end(), slot->in, [](QChar u) { return u.unicode(); });
                slot->inN = cell.size();
                std::copy(text, text + n, slot->out);
                slot->outN = n;
            }
            grid.SetCell(col, row, QStringView(text, n));
        }
    }
}

SortFormat tmsGridSortFormat(int col)
{
    if (col == ColName)
        return SortFormat::AlphabeticNoCase;
    if (col == ColChr)
        return SortFormat::Custom;
    return SortFormat::Automatic;
}

double chromosomeSortKey(QStringView value)
{
    const std::optional<int> n = readInteger(value);
    // Any text that is not an integer sorts as 23, so "X" ties with "23". "" also sorts as 23.
    return n ? double(*n) : 23.0;
}

int tmsGridCustomCompare(const QString& value1, const QString& value2)
{
    const double a = chromosomeSortKey(value1), b = chromosomeSortKey(value2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {

// Text on a fill: white when the red, green or blue byte is below 63 (the colour window's
// rule), else black.
Argb contrastText(Argb fill)
{
    const auto low = [fill](int shift) { return ((fill >> shift) & 0xFF) < 63; };
    // Example: fill 0xFF3080FF has red 0x30 = 48, below 63, so the text is white. The alpha byte
    // is never tested.
    return low(16) || low(8) || low(0) ? 0xFFFFFFFF : 0xFF000000;
}

// A name colour as text on black: a dark one is taken halfway to white, so it stays
// readable and keeps its hue.
Argb readableOnBlack(Argb color)
{
    if (contrastText(color) == 0xFF000000)
        return color | 0xFF000000;
    Argb out = 0xFF000000;
    for (int shift : {16, 8, 0})
        out |= Argb((((color >> shift) & 0xFF) + 255) / 2) << shift;
    return out;
}

} // namespace

void tmsGridGetCellLayout(const Grid& grid, bool dataProcessed, int col, int row, CellLayout& layout)
{
    layout.fontSize = grid.RowHeight(row) / 2.0;
    if (row == 0) {
        layout.fill = 0xFFC0C0C0;
        layout.fontStyles |= StyleBold;
        layout.align = CellAlign::Center;
        // The header row returns early, so it never takes selection or fill styling.
        return;
    }
    // Columns past Total keep whatever alignment the layout already had.
    if (col == ColName)
        layout.align = CellAlign::Leading;
    else if (col == ColChr)
        layout.align = CellAlign::Center;
    else if (col <= ColTotal)
        layout.align = CellAlign::Trailing;
    if (grid.RowSelect(row)) {
        layout.fontStyles |= StyleBold;
        if (dataProcessed) {
            // An unpainted (non-matching) row has no name colour: white keeps it readable.
            const Argb nameColor = grid.Color(ColName, row);
            layout.fontColor = nameColor ? readableOnBlack(nameColor) : 0xFFFFFFFF;
            layout.fill = 0xFF000000;
        } else {
            layout.fontColor = 0xFF000000;
            layout.fill = 0xFFFFFFFF;
        }
        return;
    }
    // Dark name colours (high luminance settings) would swallow black text.
    if (const Argb fill = grid.Color(col, row))
        layout.fontColor = contrastText(fill);
}

} // namespace velt
