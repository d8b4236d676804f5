#pragma once

// Grid: the table store behind every table of the program (segment table, match list,
// names lists, hidden scratch grids). Pure data, no widgets: a GridView shows it.
//
// Rows are numbered from 0; row 0 is the fixed header row, data rows are 1..RowCount()-1.
// Columns are numbered from 0. Reading outside the grid gives "" (and 0 for properties);
// writing beyond the last row or column grows the grid.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QLocale>
#include <QString>
#include <QStringView>

#include "platform/CellText.h"

class QIODevice;

namespace velt {

using Argb = std::uint32_t; // 0xAARRGGBB; 0 means "no colour set"

// What every CSV file the program writes starts with.
inline constexpr char CsvByteOrderMark[] = "\xEF\xBB\xBF";
// Far above any segment file; a bigger "file" (a device, a mistake) is refused, not read.
inline constexpr long long MaxCSVFileBytes = 2LL << 30;

enum FontStyle : std::uint8_t {
    StyleNone = 0,
    StyleBold = 1,
    StyleItalic = 2,
    StyleUnderline = 4,
    StyleStrikeOut = 8,
};

enum class SortDirection { Ascending, Descending };
enum class SortFormat { Automatic, AlphabeticNoCase, Custom };
enum class SortMode { None, Normal, Indexed };
enum class SelectionMode { SingleRow, DisjunctRows };
enum class CellAlign { Default, Leading, Center, Trailing };

struct SortIndex {
    int column = 0;
    SortDirection direction = SortDirection::Ascending;
};

struct CellRange {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool operator==(const CellRange&) const = default;
};

struct FoundCell {
    int col = -1;
    int row = -1; // -1 when nothing was found
    bool found() const { return row >= 0; }
};

// What a per-cell layout callback may set before a cell is painted.
struct CellLayout {
    double fontSize = 0;         // 0: the view's default
    std::uint8_t fontStyles = 0; // FontStyle bits
    Argb fontColor = 0;          // 0: the view's default
    Argb fill = 0;               // 0: no fill
    CellAlign align = CellAlign::Default;
};

// Who wants to know that the grid changed. Any number may follow one grid (a table view and
// a browser drawing the same rows); notifications made inside a BeginUpdate/EndUpdate
// bracket are folded into one reset at the outermost end.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    virtual void gridReset() = 0;                                          // structure or much changed
    virtual void cellsChanged(int col0, int row0, int col1, int row1) = 0; // a block of cells
    virtual void selectionChanged() = 0;
    virtual void topRowChanged(int row) = 0;
    // The grid is going (a window's grid may go before the views on it): forget it.
    virtual void gridDestroyed() {}
};

// Rows whose cells are made when they are read: a list of millions of rows keeps a small
// record per row, and only the rows that are shown, saved or searched become text.
class RowSource {
public:
    struct Style {
        Argb fill = 0;
        Argb fontColor = 0;
        std::uint8_t styles = 0;
    };
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual CellText cell(int col, int index) const = 0; // index 0 is the first row it gives
    virtual Style style(int col, int index) const = 0;
    virtual void truncate(int rows) = 0; // keeps the first rows
};

class Grid {
public:
    Grid(int columns = 5, int rows = 5);

    // --- size ---
    int ColumnCount() const { return m_columns; }
    int RowCount() const { return m_rowCount; }
    void SetColumnCount(int n);
    // Columns up to the last one that holds text in any row (0 for an empty grid).
    int UsedColumnCount() const;
    void SetRowCount(int n);
    int FixedRows() const { return 1; }

    // --- cells ---
    // A cell written beyond the last row is kept and shows once RowCount covers it.
    QString Cell(int col, int row) const;
    // The same text without a copy; valid until the cell or its row changes. The passes
    // over every row read through this.
    QStringView CellView(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    void SetCell(int col, int row, QString&& text);
    // From code units: a short number text is stored without building a QString.
    void SetCell(int col, int row, QStringView text);
    // Faster bulk append for loaders: a whole row at once, grows ColumnCount as needed.
    void AppendRow(std::vector<QString>&& cells);

    void Clear();                                            // all cells and properties, keeps size
    void ClearCells(int col0, int row0, int col1, int row1); // inclusive range, text and properties
    void DeleteRow(int row);
    void DeleteRows(const std::vector<int>& rows); // any order; one pass, for bulk deletes
    void DeleteColumn(int col);
    void InsertRow(int row);

    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateDepth > 0; }

    // --- cell properties ---
    Argb Color(int col, int row) const;
    void SetColor(int col, int row, Argb fill);
    void SetRowColor(int row, Argb fill); // every column of the row
    std::uint8_t FontStyles(int col, int row) const;
    void SetFontStyles(int col, int row, std::uint8_t styles);
    Argb FontColor(int col, int row) const;
    void SetFontColor(int col, int row, Argb color);

    // --- check boxes ---
    void AddCheckBox(int col, int row, bool checked = false);
    void AddHeaderCheckBox(int col, bool checked = false); // in row 0
    bool HasCheckBox(int col, int row) const;
    bool IsHeaderCheckBox(int col, int row) const;
    bool CheckBoxState(int col, int row) const; // no box reads unchecked
    // Sets a box; toggling a header box carries its state down to the first row without one.
    void SetCheckBoxState(int col, int row, bool checked);
    void RemoveCheckBox(int col, int row);

    // --- CSV (CsvIO.cpp) ---
    enum class TextEncoding { Ansi, Utf8Bom, Utf16LE, Utf16BE };
    // Replaces the content with the file: line k lands in row k+1, row 0 stays empty.
    // Throws velt::Error ("File is empty", or the path with the system's reason, or that the
    // file is too big or memory ran out).
    void LoadFromCSV(const QString& path);
    // Same, from an open device read a piece at a time; name is the file named in messages.
    void LoadFromCSV(QIODevice& in, const QString& name, qsizetype pieceBytes = 4 << 20);
    void LoadFromCSVData(const QByteArray& bytes); // same, from memory (tests, fuzzing)
    TextEncoding LastLoadEncoding() const { return m_lastEncoding; }
    // Rows 1..RowCount()-1, comma-separated, CRLF, UTF-8 with byte-order mark; written to a
    // temporary file that replaces the target only once complete. Throws velt::Error.
    void SaveToCSV(const QString& path) const;
    QByteArray ToCSV() const;
    // Rows first..last (row 0 is the header) as CSV lines, appended to out without a
    // byte-order mark: the one row writer behind ToCSV, SaveToCSV and streamed outputs.
    void AppendCSVRows(QByteArray& out, int first, int last) const;

    // --- sorting ---
    SortMode Mode = SortMode::Normal;
    bool MultiColumn = false;
    bool IgnoreCase = false;
    bool IgnoreBlanks = false;          // empty cells sort last
    std::vector<SortIndex> SortIndexes; // the sort-index list
    std::function<SortFormat(int col)> OnSortFormat;
    std::function<int(const QString& a, const QString& b)> OnCustomCompare;
    // Optional key for the custom compare: when set, sorting maps every cell of a custom
    // column to this key once and orders by it; it must agree with OnCustomCompare.
    std::function<double(QStringView)> OnCustomSortKey;
    QLocale NumberLocale = QLocale::c(); // how the automatic format reads numbers

    void SortData(int col, SortDirection dir);
    void SortIndexed(); // throws velt::Error when SortIndexes is empty
    // A header click in indexed mode: without shift the list is cleared first; the column
    // is added ascending or, when already in the list, flipped; then the table is sorted.
    void HeaderClickSort(int col, bool shift);

    // --- find ---
    FoundCell FindFirst(const QString& text);
    FoundCell FindNext();

    // --- selection ---
    SelectionMode Selecting = SelectionMode::DisjunctRows;
    void SetSelectionMode(SelectionMode m);
    void SelectRows(int from, int to); // adds in disjunct mode, replaces in single-row mode
    void UnSelectRows(int from, int to);
    bool RowSelect(int row) const;
    void SetRowSelect(int row, bool selected);
    int RowSelectionCount() const;
    std::vector<int> SelectedRows() const;
    CellRange Selection() const { return m_selection; }
    void SetSelection(const CellRange& range); // selects the range's rows (replacing)

    // --- scrolling and geometry (the view reads and writes these) ---
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int VisibleRowCount() const { return m_visibleRows; }
    void SetVisibleRowCount(int n) { m_visibleRows = n > 0 ? n : 1; }
    void NextPage();
    void PreviousPage();
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultRowHeight(int h) { m_rowHeight = h; }
    int RowHeight(int) const { return m_rowHeight; } // uniform rows keep big tables smooth

    // Called every few tens of thousands of rows while a load or a sort works, so that a
    // window can repaint; the grid must not be changed from it.
    std::function<void()> OnBusy;

    // --- painting hook ---
    std::function<void(int col, int row, CellLayout& layout)> OnGetCellLayout;

    void AddObserver(GridObserver* o);
    void RemoveObserver(GridObserver* o);

    // --- rows made on reading ---
    // Rows firstRow.. come from the source, as many as it holds, until a change reaches
    // them: writing into one, or a sort or a row insertion or deletion, first turns them
    // all into cells; emptying them (Clear, or ClearCells over all of them) lets the source
    // go, and a lower row count shortens it. A view of such a cell lasts for the next 63
    // cells read from the source, not until the cell changes.
    void AttachRowSource(std::shared_ptr<RowSource> source, int firstRow);
    RowSource* AttachedRowSource() const { return m_source.get(); }

private:
    struct Props {
        Argb fill = 0;
        Argb fontColor = 0;
        std::uint8_t styles = 0;
        std::uint8_t check = 0; // 0 none, 1 unchecked box, 2 checked box; +4 header box
    };
    // Cells are held by column: the passes over a big table read one or two columns down
    // all rows, and a sort moves each column once. A column holds rows up to its last
    // written one only, so a few wide rows cost no width in every other row.
    struct Column {
        std::vector<CellText> cells;
        std::vector<Props> props; // up to the last row with a property set
    };

    void holdRows(int rows); // grows the rows held to at least this many
    Column& columnAt(int col); // grows the store, not ColumnCount
    // Takes the cells of one more row; width counts trailing empty cells not in the vector.
    void appendCells(std::vector<CellText>& cells, int width) { appendCells(cells.data(), cells.size(), width); }
    void appendCells(CellText* cells, std::size_t count, int width);
    void reserveRows(int rows); // a hint for loaders
    void storeCell(int col, int row, CellText&& text);
    const CellText* cellAt(int col, int row) const; // null outside the row's cells
    Props& propsAt(int col, int row);
    const Props* propsIf(int col, int row) const;
    void touchCells(int col0, int row0, int col1, int row1);
    void touchStructure();
    void touchSelection();
    void sortBy(const std::vector<SortIndex>& keys);
    int sourceEnd() const { return m_source ? m_sourceFirst + m_source->rowCount() : 0; }
    bool sourced(int row) const { return m_source && row >= m_sourceFirst && row < sourceEnd(); }
    void settleSource(); // turns the source's rows into cells and lets it go
    FoundCell searchFrom(int col, int row);
    template <typename F> void notify(F&& f);

    int m_columns = 0;
    int m_rowCount = 1;
    int m_heldRows = 1; // at least m_rowCount: cells written beyond RowCount are kept
    std::vector<Column> m_store; // may be shorter than m_columns
    std::vector<std::uint8_t> m_selected; // one per held row
    int m_reserveHint = 0;  // rows a loader expects
    int m_reservedColumns = 0;
    std::vector<int> m_colWidths;
    int m_rowHeight = 22;
    int m_topRow = 1;
    int m_visibleRows = 20;
    int m_updateDepth = 0;
    bool m_pendingReset = false;
    CellRange m_selection;
    QString m_findText;
    int m_findCol = 0, m_findRow = 0; // position of the last hit
    bool m_findActive = false;
    TextEncoding m_lastEncoding = TextEncoding::Ansi;
    // Observers follow the grid object, not its content: a copy starts without any, an
    // assignment keeps the target's, and they are told when the grid goes.
    struct Observers {
        std::vector<GridObserver*> list;
        Observers() = default;
        Observers(const Observers&) {}
        Observers& operator=(const Observers&) { return *this; }
        ~Observers()
        {
            const std::vector<GridObserver*> going = list;
            for (GridObserver* o : going)
                o->gridDestroyed();
        }
    };
    Observers m_observers;
    std::shared_ptr<RowSource> m_source;
    int m_sourceFirst = 1;
    // Cells and properties made from the source, handed out in turn.
    static constexpr std::size_t MadeSlots = 64;
    mutable std::array<CellText, MadeSlots> m_madeCells;
    mutable std::array<Props, MadeSlots> m_madeProps;
    mutable std::size_t m_madeNext = 0;
};

// Holds a grid in a bulk update for a scope, so an exception cannot leave it updating.
class GridUpdate {
public:
    explicit GridUpdate(Grid& grid) : m_grid(&grid) { m_grid->BeginUpdate(); }
    ~GridUpdate() { end(); }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;
    // Ends the bracket early (the grid then tells its observers); the destructor does nothing.
    void end()
    {
        if (m_grid) {
            m_grid->EndUpdate();
            m_grid = nullptr;
        }
    }

private:
    Grid* m_grid;
};

} // namespace velt
