#include "platform/Grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h> // madvise
#endif

#include <QHash>

#include "platform/Error.h"
#include "platform/NumberText.h"

namespace velt {

namespace {

enum : std::uint8_t { CheckHasBox = 1, CheckChecked = 2, CheckHeader = 4 };

// Big column stores are fresh memory; on Linux, huge pages make their first touch far
// cheaper than one fault per 4 KiB. Only a hint: failure changes nothing.
void adviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = 2u << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

template <typename T>
void reserveBig(std::vector<T>& v, std::size_t n)
{
    v.reserve(n);
    adviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// A double's bits as an unsigned number in the order of <: negatives flipped whole,
// positives above them; -0 is taken as 0, which < holds equal to it.
std::uint64_t orderedBits(double d)
{
    const auto bits = std::bit_cast<std::uint64_t>(d == 0 ? 0.0 : d);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// The rows 0..n-1 ordered by a few keys (keys[j][row]) compared with <, the first key
// first, rows with equal keys in their old order: a stable radix sort a byte at a time,
// last key first. No key may be NaN. Bytes that all rows share cost no pass, so small
// whole numbers (ranks, chromosomes, positions) take a few passes each.
std::vector<int> radixOrder(const std::vector<std::vector<double>>& keys, int n, const std::function<void()>& busy)
{
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    struct Item {
        std::uint64_t bits;
        int row;
    };
    std::vector<Item> a(order.size()), b(order.size());
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = Item{orderedBits((*key)[std::size_t(order[i])]), order[i]};
        std::array<std::array<std::uint32_t, 256>, 8> counts{};
        for (const Item& item : a)
            for (int d = 0; d < 8; ++d)
                ++counts[std::size_t(d)][(item.bits >> (8 * d)) & 0xFF];
        for (int d = 0; d < 8; ++d) {
            std::array<std::uint32_t, 256>& count = counts[std::size_t(d)];
            if (count[(a.front().bits >> (8 * d)) & 0xFF] == a.size())
                continue; // every row has this byte: nothing would move
            std::uint32_t at = 0;
            for (std::uint32_t& c : count)
                at += std::exchange(c, at);
            for (const Item& item : a)
                b[count[(item.bits >> (8 * d)) & 0xFF]++] = item;
            a.swap(b);
            if (busy)
                busy();
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            order[i] = a[i].row;
    }
    return order;
}

} // namespace

Grid::Grid(int columns, int rows)
{
    m_columns = std::max(0, columns);
    m_rowCount = std::max(1, rows);
    m_heldRows = m_rowCount;
    m_selected.assign(std::size_t(m_heldRows), 0);
}

// ---------------------------------------------------------------- size

void Grid::SetColumnCount(int n)
{
    n = std::max(0, n);
    if (n == m_columns)
        return;
    if (n < m_columns) {
        settleSource();
        if (int(m_store.size()) > n)
            m_store.resize(std::size_t(n));
        if (int(m_colWidths.size()) > n)
            m_colWidths.resize(n);
    }
    m_columns = n;
    touchStructure();
}

int Grid::UsedColumnCount() const
{
    const int fromSource = m_source && m_source->rowCount() > 0 ? std::min(m_source->columnCount(), m_columns) : 0;
    for (int c = std::min(int(m_store.size()), m_columns) - 1; c >= fromSource; --c) {
        const std::vector<CellText>& cells = m_store[std::size_t(c)].cells;
        if (std::any_of(cells.begin(), cells.end(), [](const CellText& t) { return !t.isEmpty(); }))
            return c + 1;
    }
    return fromSource;
}

void Grid::SetRowCount(int n)
{
    n = std::max(1, n);
    if (m_source && n < sourceEnd()) {
        m_source->truncate(std::max(0, n - m_sourceFirst));
        touchStructure();
    }
    if (n == m_rowCount && m_heldRows == n)
        return;
    // Cells written beyond the old count are kept up to the new count, dropped past it.
    for (Column& c : m_store) {
        if (int(c.cells.size()) > n)
            c.cells.resize(std::size_t(n));
        if (int(c.props.size()) > n)
            c.props.resize(std::size_t(n));
    }
    m_heldRows = n;
    m_selected.resize(std::size_t(n), 0);
    m_rowCount = n;
    if (m_topRow >= n)
        m_topRow = std::max(1, n - 1);
    touchStructure();
}

// ---------------------------------------------------------------- cells

void Grid::holdRows(int rows)
{
    if (rows > m_heldRows) {
        m_heldRows = rows;
        m_selected.resize(std::size_t(rows), 0);
    }
}

Grid::Column& Grid::columnAt(int col)
{
    if (col >= int(m_store.size()))
        m_store.resize(std::size_t(col) + 1);
    return m_store[std::size_t(col)];
}

const CellText* Grid::cellAt(int col, int row) const
{
    if (sourced(row)) {
        if (col < 0 || col >= m_source->columnCount())
            return nullptr;
        CellText& made = m_madeCells[m_madeNext++ % MadeSlots];
        made = m_source->cell(col, row - m_sourceFirst);
        return made.isEmpty() ? nullptr : &made;
    }
    if (row < 0 || col < 0 || col >= int(m_store.size()))
        return nullptr;
    const std::vector<CellText>& cells = m_store[std::size_t(col)].cells;
    return row < int(cells.size()) ? &cells[std::size_t(row)] : nullptr;
}

QStringView Grid::CellView(int col, int row) const
{
    const CellText* c = cellAt(col, row);
    return c ? c->view() : QStringView();
}

QString Grid::Cell(int col, int row) const
{
    const CellText* c = cellAt(col, row);
    return c ? c->toString() : QString(); // a shared text is not copied, only referenced
}

void Grid::storeCell(int col, int row, CellText&& text)
{
    if (col < 0 || row < 0)
        return;
    if (sourced(row))
        settleSource();
    holdRows(row + 1);
    std::vector<CellText>* cells = col < int(m_store.size()) ? &m_store[std::size_t(col)].cells : nullptr;
    if (!cells || row >= int(cells->size())) {
        if (!text.isEmpty()) { // an empty text needs no slot: reading gives "" anyway
            cells = &columnAt(col).cells;
            // A column filled from the top grows once to the rows held.
            if (cells->capacity() < std::size_t(row) + 1 && row > 0)
                reserveBig(*cells, std::max<std::size_t>(std::size_t(m_heldRows), cells->capacity() * 2));
            cells->resize(std::size_t(row) + 1);
            (*cells)[std::size_t(row)] = std::move(text);
        }
    } else {
        (*cells)[std::size_t(row)] = std::move(text);
    }
    if (col >= m_columns) {
        m_columns = col + 1;
        touchStructure();
    } else {
        touchCells(col, row, col, row);
    }
}

void Grid::SetCell(int col, int row, const QString& text)
{
    storeCell(col, row, CellText(text));
}

void Grid::SetCell(int col, int row, QString&& text)
{
    storeCell(col, row, CellText(std::move(text)));
}

void Grid::SetCell(int col, int row, QStringView text)
{
    storeCell(col, row, CellText(text.utf16(), text.size()));
}

void Grid::AppendRow(std::vector<QString>&& cells)
{
    std::vector<CellText> texts;
    texts.reserve(cells.size());
    for (QString& c : cells)
        texts.emplace_back(std::move(c));
    appendCells(texts, int(texts.size()));
}

void Grid::reserveRows(int rows)
{
    m_reserveHint = std::max(0, rows);
    m_reservedColumns = 0;
}

void Grid::appendCells(CellText* cells, std::size_t count, int width)
{
    settleSource();
    const int row = m_rowCount;
    if (row < m_heldRows) {
        // A row held beyond the count is replaced whole.
        for (Column& c : m_store) {
            if (row < int(c.cells.size()))
                c.cells[std::size_t(row)].clear();
            if (row < int(c.props.size()))
                c.props[std::size_t(row)] = Props{};
        }
        m_selected[std::size_t(row)] = 0;
    } else {
        holdRows(row + 1);
    }
    for (std::size_t j = 0; j < count; ++j) {
        if (cells[j].isEmpty())
            continue;
        std::vector<CellText>& column = columnAt(int(j)).cells;
        if (int(column.size()) <= row) {
            // A loader's column that is full so far is given the expected rows at once; a
            // few columns only, so that a freak wide line reserves nothing large.
            if (column.size() == 16 && row == 16 && m_reserveHint > 16 && m_reservedColumns < 64) {
                reserveBig(column, std::size_t(m_reserveHint));
                ++m_reservedColumns;
            }
            column.resize(std::size_t(row));
            column.push_back(std::move(cells[j]));
        } else {
            column[std::size_t(row)] = std::move(cells[j]);
        }
    }
    ++m_rowCount;
    if (width > m_columns)
        m_columns = width;
    touchStructure();
}

void Grid::Clear()
{
    m_source.reset();
    for (Column& c : m_store) {
        c.cells.clear();
        c.props.clear();
    }
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selection = CellRange{};
    m_findActive = false;
    touchStructure();
}

void Grid::ClearCells(int col0, int row0, int col1, int row1)
{
    row0 = std::max(0, row0);
    col0 = std::max(0, col0);
    if (m_source && row0 < sourceEnd() && row1 >= m_sourceFirst) {
        if (col0 == 0 && col1 >= m_source->columnCount() - 1 && row0 <= m_sourceFirst && row1 >= sourceEnd() - 1) {
            m_source.reset(); // all its rows emptied
            touchStructure();
        } else
            settleSource();
    }
    for (int col = col0; col <= col1 && col < int(m_store.size()); ++col) {
        Column& c = m_store[std::size_t(col)];
        for (int row = row0; row <= row1 && row < int(c.cells.size()); ++row)
            c.cells[std::size_t(row)].clear();
        for (int row = row0; row <= row1 && row < int(c.props.size()); ++row)
            c.props[std::size_t(row)] = Props{};
    }
    touchCells(col0, row0, col1, std::min(row1, m_heldRows - 1));
}

namespace {

// Removes one cell, moving those after it by their bytes: a cell holds no pointer into
// itself, and the header line of a million-row file is deleted on every load.
void eraseRelocating(std::vector<CellText>& cells, std::size_t at)
{
    cells[at].clear();
    CellText* p = cells.data();
    std::memmove(static_cast<void*>(p + at), static_cast<const void*>(p + at + 1),
                 (cells.size() - at - 1) * sizeof(CellText));
    new (p + cells.size() - 1) CellText(); // its bytes live on one slot up now
    cells.pop_back();
}

} // namespace

void Grid::DeleteRow(int row)
{
    settleSource();
    if (row < 0 || row >= m_heldRows)
        return;
    for (Column& c : m_store) {
        if (row < int(c.cells.size()))
            eraseRelocating(c.cells, std::size_t(row));
        if (row < int(c.props.size()))
            c.props.erase(c.props.begin() + row);
    }
    m_selected.erase(m_selected.begin() + row);
    --m_heldRows;
    if (row < m_rowCount)
        --m_rowCount;
    if (m_rowCount < 1)
        m_rowCount = 1;
    holdRows(m_rowCount);
    touchStructure();
}

namespace {

// Keeps the entries whose index is not doomed, in order. When most go (a threshold on a big
// table), the rest move to a store of their own size and the old room is given back.
template <typename T>
void compact(std::vector<T>& v, const std::vector<char>& doomed)
{
    const std::size_t kept = std::size_t(std::count(doomed.begin(), doomed.begin() + std::ptrdiff_t(v.size()), 0));
    if (v.capacity() > 4096 && kept < v.capacity() / 2) {
        std::vector<T> rest;
        rest.reserve(kept);
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!doomed[i])
                rest.push_back(std::move(v[i]));
        v.swap(rest);
        return;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!doomed[i]) {
            if (out != i)
                v[out] = std::move(v[i]);
            ++out;
        }
    }
    v.resize(out);
}

} // namespace

void Grid::DeleteRows(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    settleSource();
    std::vector<char> doomed(std::size_t(m_heldRows), 0);
    int removed = 0, removedBelowCount = 0;
    for (int r : rows) {
        if (r >= 0 && r < m_heldRows && !doomed[std::size_t(r)]) {
            doomed[std::size_t(r)] = 1;
            ++removed;
            if (r < m_rowCount)
                ++removedBelowCount;
        }
    }
    if (removed == 0)
        return;
    for (Column& c : m_store) {
        compact(c.cells, doomed);
        compact(c.props, doomed);
    }
    compact(m_selected, doomed);
    m_heldRows -= removed;
    m_rowCount = std::max(1, m_rowCount - removedBelowCount);
    holdRows(m_rowCount);
    touchStructure();
}

void Grid::DeleteColumn(int col)
{
    if (col < 0 || col >= m_columns)
        return;
    settleSource();
    if (col < int(m_store.size()))
        m_store.erase(m_store.begin() + col);
    if (col < int(m_colWidths.size()))
        m_colWidths.erase(m_colWidths.begin() + col);
    --m_columns;
    touchStructure();
}

void Grid::InsertRow(int row)
{
    settleSource();
    row = std::clamp(row, 0, m_rowCount);
    for (Column& c : m_store) {
        if (row < int(c.cells.size()))
            c.cells.insert(c.cells.begin() + row, CellText());
        if (row < int(c.props.size()))
            c.props.insert(c.props.begin() + row, Props{});
    }
    m_selected.insert(m_selected.begin() + row, 0);
    ++m_heldRows;
    ++m_rowCount;
    touchStructure();
}

void Grid::AttachRowSource(std::shared_ptr<RowSource> source, int firstRow)
{
    m_source = std::move(source);
    m_sourceFirst = std::max(1, firstRow);
    touchStructure();
}

void Grid::settleSource()
{
    if (!m_source)
        return;
    const std::shared_ptr<RowSource> source = std::move(m_source);
    m_source.reset();
    const int rows = source->rowCount(), columns = source->columnCount();
    GridUpdate update(*this);
    for (int i = 0; i < rows; ++i) {
        const int row = m_sourceFirst + i;
        for (int col = 0; col < columns; ++col) {
            if (CellText text = source->cell(col, i); !text.isEmpty())
                storeCell(col, row, std::move(text));
            const RowSource::Style style = source->style(col, i);
            if (style.fill != 0 || style.fontColor != 0 || style.styles != 0) {
                Props& p = propsAt(col, row);
                p.fill = style.fill;
                p.fontColor = style.fontColor;
                p.styles = style.styles;
            }
        }
    }
}

void Grid::BeginUpdate()
{
    ++m_updateDepth;
}

void Grid::EndUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0 && m_pendingReset) {
        m_pendingReset = false;
        notify([](GridObserver* o) { o->gridReset(); });
    }
}

void Grid::AddObserver(GridObserver* o)
{
    std::vector<GridObserver*>& list = m_observers.list;
    if (o && std::find(list.begin(), list.end(), o) == list.end())
        list.push_back(o);
}

void Grid::RemoveObserver(GridObserver* o)
{
    std::vector<GridObserver*>& list = m_observers.list;
    list.erase(std::remove(list.begin(), list.end(), o), list.end());
}

template <typename F> void Grid::notify(F&& f)
{
    // A copy: an observer may register or leave while being told.
    const std::vector<GridObserver*> observers = m_observers.list;
    for (GridObserver* o : observers)
        f(o);
}

void Grid::touchCells(int col0, int row0, int col1, int row1)
{
    if (m_updateDepth > 0) {
        m_pendingReset = true;
        return;
    }
    notify([&](GridObserver* o) { o->cellsChanged(col0, row0, col1, row1); });
}

void Grid::touchStructure()
{
    if (m_updateDepth > 0) {
        m_pendingReset = true;
        return;
    }
    notify([](GridObserver* o) { o->gridReset(); });
}

void Grid::touchSelection()
{
    if (m_updateDepth > 0) {
        m_pendingReset = true;
        return;
    }
    notify([](GridObserver* o) { o->selectionChanged(); });
}

// ---------------------------------------------------------------- properties

Grid::Props& Grid::propsAt(int col, int row)
{
    if (sourced(row))
        settleSource();
    holdRows(row + 1);
    std::vector<Props>& props = columnAt(col).props;
    if (row >= int(props.size())) {
        if (props.capacity() < std::size_t(row) + 1 && row > 0)
            reserveBig(props, std::max<std::size_t>(std::size_t(m_heldRows), props.capacity() * 2));
        props.resize(std::size_t(row) + 1);
    }
    if (col >= m_columns)
        m_columns = col + 1;
    return props[std::size_t(row)];
}

const Grid::Props* Grid::propsIf(int col, int row) const
{
    if (sourced(row)) {
        if (col < 0 || col >= m_source->columnCount())
            return nullptr;
        const RowSource::Style style = m_source->style(col, row - m_sourceFirst);
        Props& made = m_madeProps[m_madeNext++ % MadeSlots];
        made = Props{style.fill, style.fontColor, style.styles, 0};
        return &made;
    }
    if (row < 0 || col < 0 || col >= int(m_store.size()))
        return nullptr;
    const std::vector<Props>& props = m_store[std::size_t(col)].props;
    return row < int(props.size()) ? &props[std::size_t(row)] : nullptr;
}

Argb Grid::Color(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p ? p->fill : 0;
}

void Grid::SetColor(int col, int row, Argb fill)
{
    if (col < 0 || row < 0)
        return;
    propsAt(col, row).fill = fill;
    touchCells(col, row, col, row);
}

void Grid::SetRowColor(int row, Argb fill)
{
    if (row < 0)
        return;
    for (int col = 0; col < m_columns; ++col)
        propsAt(col, row).fill = fill;
    touchCells(0, row, std::max(0, m_columns - 1), row);
}

std::uint8_t Grid::FontStyles(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p ? p->styles : 0;
}

void Grid::SetFontStyles(int col, int row, std::uint8_t styles)
{
    if (col < 0 || row < 0)
        return;
    propsAt(col, row).styles = styles;
    touchCells(col, row, col, row);
}

Argb Grid::FontColor(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p ? p->fontColor : 0;
}

void Grid::SetFontColor(int col, int row, Argb color)
{
    if (col < 0 || row < 0)
        return;
    propsAt(col, row).fontColor = color;
    touchCells(col, row, col, row);
}

// ---------------------------------------------------------------- check boxes

void Grid::AddCheckBox(int col, int row, bool checked)
{
    if (col < 0 || row < 0)
        return;
    propsAt(col, row).check = CheckHasBox | (checked ? CheckChecked : 0);
    touchCells(col, row, col, row);
}

void Grid::AddHeaderCheckBox(int col, bool checked)
{
    if (col < 0)
        return;
    propsAt(col, 0).check = CheckHasBox | CheckHeader | (checked ? CheckChecked : 0);
    touchCells(col, 0, col, 0);
}

bool Grid::HasCheckBox(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p && (p->check & CheckHasBox);
}

bool Grid::IsHeaderCheckBox(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p && (p->check & CheckHeader);
}

bool Grid::CheckBoxState(int col, int row) const
{
    const Props* p = propsIf(col, row);
    return p && (p->check & CheckHasBox) && (p->check & CheckChecked);
}

void Grid::SetCheckBoxState(int col, int row, bool checked)
{
    if (!HasCheckBox(col, row))
        return;
    Props& p = propsAt(col, row);
    p.check = std::uint8_t((p.check & ~CheckChecked) | (checked ? CheckChecked : 0));
    int last = row;
    if (p.check & CheckHeader) {
        for (int r = row + 1; r < m_rowCount && HasCheckBox(col, r); ++r) {
            Props& q = propsAt(col, r);
            q.check = std::uint8_t((q.check & ~CheckChecked) | (checked ? CheckChecked : 0));
            last = r;
        }
    }
    touchCells(col, row, col, last);
}

void Grid::RemoveCheckBox(int col, int row)
{
    if (!HasCheckBox(col, row))
        return;
    propsAt(col, row).check = 0;
    touchCells(col, row, col, row);
}

// ---------------------------------------------------------------- sorting

void Grid::SortData(int col, SortDirection dir)
{
    sortBy({SortIndex{col, dir}});
}

void Grid::SortIndexed()
{
    if (SortIndexes.empty())
        throw Error(QStringLiteral("No indexes specified for indexed sort"));
    if (MultiColumn)
        sortBy(SortIndexes);
    else
        sortBy({SortIndexes.front()});
}

void Grid::HeaderClickSort(int col, bool shift)
{
    if (Mode != SortMode::Indexed)
        return;
    auto it = std::find_if(SortIndexes.begin(), SortIndexes.end(),
                           [col](const SortIndex& s) { return s.column == col; });
    if (it != SortIndexes.end()) {
        const SortDirection flipped =
            it->direction == SortDirection::Ascending ? SortDirection::Descending : SortDirection::Ascending;
        if (shift) {
            it->direction = flipped;
        } else {
            SortIndexes.assign(1, SortIndex{col, flipped});
        }
    } else {
        if (!shift)
            SortIndexes.clear();
        SortIndexes.push_back(SortIndex{col, SortDirection::Ascending});
    }
    SortIndexed();
}

// Sorting works on a permutation of the data rows; every key is prepared once per cell so
// that the compare never parses text. Automatic columns order blanks, then numbers, then
// other text: the same as "numeric when both are numbers, else text" wherever a column is
// all numbers or all text, and a consistent order when a column mixes them.
void Grid::sortBy(const std::vector<SortIndex>& keys)
{
    settleSource();
    const int first = 1;
    const int n = m_rowCount - first;
    if (n < 2 || keys.empty())
        return;

    enum Kind : std::uint8_t { Blank = 0, Number = 1, Text = 2 };
    struct Key {
        SortDirection dir;
        bool customString = false; // custom compare without a prepared key
        int col;
        std::vector<std::uint8_t> kind;
        std::vector<double> number;
        std::vector<QString> text; // custom compare without a prepared key only
        std::vector<int> rank;     // other text: its place among the column's distinct texts
    };
    // The automatic format reads numbers as the locale writes them: group separators in
    // the whole part, its decimal separator, its minus sign, an exponent.
    const QString decimalText = NumberLocale.decimalPoint(), groupText = NumberLocale.groupSeparator(),
                  minusText = NumberLocale.negativeSign();
    const NumberSeparators separators{decimalText, groupText, minusText};
    std::vector<Key> prepared;
    prepared.reserve(keys.size());
    for (const SortIndex& si : keys) {
        Key k;
        k.dir = si.direction;
        k.col = si.column;
        const SortFormat fmt = OnSortFormat ? OnSortFormat(si.column) : SortFormat::Automatic;
        k.kind.resize(n);
        if (fmt == SortFormat::Custom && OnCustomCompare && !OnCustomSortKey) {
            k.customString = true;
            k.text.resize(n);
        }
        // Text is ranked rather than compared row by row: each distinct text (a column of
        // names holds a few thousand) is folded and ordered once. The rows' cells do not
        // change meanwhile, so views of them can stand for the texts.
        QHash<QStringView, int> textIds;
        std::vector<QStringView> texts;
        struct Recent {
            const QChar* p = nullptr;
            qsizetype n = 0;
            int id = 0;
        };
        std::vector<Recent> recent;
        const auto textId = [&](QStringView cell) {
            if (recent.empty()) // sized for the rows, up to a cap
                recent.resize(std::bit_ceil(std::min<std::size_t>(std::max<std::size_t>(n, 16), 1 << 16)));
            const auto address = reinterpret_cast<std::uintptr_t>(cell.data());
            Recent& r = recent[((address >> 4) ^ (address >> 20)) & (recent.size() - 1)];
            if (r.p == cell.data() && r.n == cell.size())
                return r.id; // rows of one name share its string
            auto it = textIds.constFind(cell);
            if (it == textIds.constEnd()) {
                it = textIds.insert(cell, int(texts.size()));
                texts.push_back(cell);
            }
            r = Recent{cell.data(), cell.size(), it.value()};
            return it.value();
        };
        for (int i = 0; i < n; ++i) {
            if ((i & 0xFFFF) == 0xFFFF && OnBusy)
                OnBusy();
            const QStringView cell = CellView(si.column, first + i);
            if (cell.isEmpty()) {
                k.kind[i] = Blank;
                continue;
            }
            if (k.customString) {
                k.kind[i] = Text;
                k.text[i] = cell.toString();
                continue;
            }
            if (fmt == SortFormat::Custom && OnCustomSortKey) {
                if (k.number.empty())
                    k.number.resize(n);
                k.kind[i] = Number;
                k.number[i] = OnCustomSortKey(cell);
                continue;
            }
            if (fmt == SortFormat::Automatic) {
                if (const std::optional<double> v =
                        readDecimalText(cell, separators, GroupSeparators::WholePart, true)) {
                    if (k.number.empty())
                        k.number.resize(n);
                    k.kind[i] = Number;
                    k.number[i] = *v;
                    continue;
                }
            }
            if (k.rank.empty())
                k.rank.resize(n);
            k.kind[i] = Text;
            k.rank[i] = textId(cell);
        }
        if (!texts.empty()) {
            const bool fold = fmt == SortFormat::AlphabeticNoCase || IgnoreCase;
            std::vector<QString> keyText(texts.size());
            for (std::size_t t = 0; t < texts.size(); ++t)
                keyText[t] = fold ? texts[t].toString().toCaseFolded() : texts[t].toString();
            std::vector<int> byText(texts.size());
            std::iota(byText.begin(), byText.end(), 0);
            const auto compare = [&](int a, int b) {
                return QString::compare(keyText[std::size_t(a)], keyText[std::size_t(b)], Qt::CaseSensitive);
            };
            std::sort(byText.begin(), byText.end(), [&](int a, int b) { return compare(a, b) < 0; });
            std::vector<int> rankOf(texts.size());
            int rank = 0;
            for (std::size_t t = 0; t < byText.size(); ++t) {
                if (t > 0 && compare(byText[t - 1], byText[t]) != 0)
                    ++rank; // texts that compare equal share a rank
                rankOf[std::size_t(byText[t])] = rank;
            }
            for (int i = 0; i < n; ++i)
                if (k.kind[std::size_t(i)] == Text)
                    k.rank[std::size_t(i)] = rankOf[std::size_t(k.rank[std::size_t(i)])];
        }
        prepared.push_back(std::move(k));
    }

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const bool blanksLast = IgnoreBlanks;
    auto compareKey = [&](const Key& k, int a, int b) -> int {
        const std::uint8_t ka = k.kind[a], kb = k.kind[b];
        if (blanksLast && (ka == Blank || kb == Blank)) {
            if (ka == kb)
                return 0;
            return ka == Blank ? 1 : -1; // blanks last whatever the direction
        }
        int c;
        if (ka != kb) {
            c = ka < kb ? -1 : 1;
        } else if (ka == Blank) {
            c = 0;
        } else if (k.customString) {
            c = OnCustomCompare(k.text[a], k.text[b]);
        } else if (ka == Number) {
            c = k.number[a] < k.number[b] ? -1 : (k.number[b] < k.number[a] ? 1 : 0);
        } else {
            c = k.rank[a] < k.rank[b] ? -1 : (k.rank[b] < k.rank[a] ? 1 : 0);
        }
        return k.dir == SortDirection::Descending ? -c : c;
    };
    unsigned compares = 0;
    // A key whose cells are all numbers, or all ranked text, is one value per row.
    const auto oneKind = [](const Key& k) {
        if (k.customString || k.kind.empty())
            return false;
        const std::uint8_t kind = k.kind.front();
        return kind != Blank && std::all_of(k.kind.begin(), k.kind.end(), [kind](std::uint8_t x) { return x == kind; });
    };
    if (prepared.size() <= 3 && std::all_of(prepared.begin(), prepared.end(), oneKind)) {
        // Plain values only (the sort by chromosome and positions, a header click): each
        // row's keys are one number, a descending one negated, and a radix sort orders
        // them in a few passes over the rows.
        std::vector<std::vector<double>> values;
        bool anyNaN = false;
        for (Key& k : prepared) {
            const double sign = k.dir == SortDirection::Descending ? -1.0 : 1.0;
            // The key's own numbers become its values; ranks are turned into numbers.
            std::vector<double>& v = values.emplace_back();
            if (k.kind.front() == Number)
                v.swap(k.number);
            else
                v.assign(k.rank.begin(), k.rank.end());
            std::vector<int>().swap(k.rank);
            for (double& x : v) {
                x *= sign;
                anyNaN = anyNaN || std::isnan(x);
            }
        }
        if (!anyNaN) {
            order = radixOrder(values, n, OnBusy);
        } else {
            // NaN is unordered: the comparison sort keeps its own treatment of it.
            const auto sortPacked = [&](auto width) {
                constexpr int K = decltype(width)::value;
                struct Packed {
                    double key[K];
                    int row;
                };
                std::vector<Packed> packed(static_cast<std::size_t>(n));
                for (int j = 0; j < K; ++j)
                    for (int i = 0; i < n; ++i)
                        packed[std::size_t(i)].key[j] = values[std::size_t(j)][std::size_t(i)];
                for (int i = 0; i < n; ++i)
                    packed[std::size_t(i)].row = i;
                std::stable_sort(packed.begin(), packed.end(), [&](const Packed& x, const Packed& y) {
                    if ((++compares & 0x3FFFF) == 0 && OnBusy)
                        OnBusy();
                    for (int j = 0; j < K; ++j) {
                        if (x.key[j] < y.key[j])
                            return true;
                        if (y.key[j] < x.key[j])
                            return false;
                    }
                    return false;
                });
                for (int i = 0; i < n; ++i)
                    order[std::size_t(i)] = packed[std::size_t(i)].row;
            };
            if (prepared.size() == 1)
                sortPacked(std::integral_constant<int, 1>());
            else if (prepared.size() == 2)
                sortPacked(std::integral_constant<int, 2>());
            else
                sortPacked(std::integral_constant<int, 3>());
        }
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if ((++compares & 0x3FFFF) == 0 && OnBusy)
                OnBusy();
            for (const Key& k : prepared) {
                const int c = compareKey(k, a, b);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }

    // Each column is put in the new order in turn; rows held beyond the count stay. Cells,
    // properties and selection marks all move by their bytes (a CellText holds nothing that
    // points into itself), so one scratch area serves every column: gathered into it from
    // all over the column, then copied back in one sweep, each cell moved exactly once.
    std::unique_ptr<unsigned char[]> scratch;
    std::size_t scratchBytes = 0;
    const auto permute = [&](auto& v) {
        using T = typename std::remove_reference_t<decltype(v)>::value_type;
        if (int(v.size()) <= first)
            return;
        if (int(v.size()) < m_rowCount)
            v.resize(std::size_t(m_rowCount));
        constexpr std::size_t size = sizeof(T);
        const std::size_t bytes = order.size() * size;
        if (scratchBytes < bytes) {
            scratch.reset(new unsigned char[bytes]);
            scratchBytes = bytes;
        }
        unsigned char* to = scratch.get();
        auto* rows = reinterpret_cast<unsigned char*>(v.data()) + std::size_t(first) * size;
        // A gather from all over the column: fetching a few rows ahead hides most of the
        // cache misses.
        constexpr std::size_t ahead = 16;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + ahead < order.size())
                __builtin_prefetch(rows + std::size_t(order[i + ahead]) * size);
            std::memcpy(to + i * size, rows + std::size_t(order[i]) * size, size);
        }
        std::memcpy(static_cast<void*>(rows), to, bytes);
    };
    for (Column& c : m_store) {
        permute(c.cells);
        permute(c.props);
    }
    permute(m_selected);
    touchStructure();
}

// ---------------------------------------------------------------- find

FoundCell Grid::searchFrom(int col, int row)
{
    for (int c = col; c < m_columns; ++c) {
        for (int r = (c == col ? row : 1); r < m_rowCount; ++r) {
            if (CellView(c, r).contains(m_findText, Qt::CaseInsensitive)) {
                m_findCol = c;
                m_findRow = r;
                m_findActive = true;
                return FoundCell{c, r};
            }
        }
    }
    m_findActive = false; // the next FindNext starts again at the top
    return FoundCell{};
}

FoundCell Grid::FindFirst(const QString& text)
{
    m_findText = text;
    m_findActive = false;
    if (text.isEmpty())
        return FoundCell{};
    return searchFrom(0, 1);
}

FoundCell Grid::FindNext()
{
    if (m_findText.isEmpty())
        return FoundCell{};
    if (!m_findActive)
        return searchFrom(0, 1);
    return searchFrom(m_findCol, m_findRow + 1);
}

// ---------------------------------------------------------------- selection

void Grid::SetSelectionMode(SelectionMode m)
{
    Selecting = m;
}

void Grid::SelectRows(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 1);
    to = std::min(to, m_rowCount - 1);
    if (Selecting == SelectionMode::SingleRow) {
        std::fill(m_selected.begin(), m_selected.end(), 0);
        // One row at a time in this mode; a range outside the rows selects nothing.
        if (from <= to)
            to = from;
    }
    for (int r = from; r <= to; ++r)
        m_selected[std::size_t(r)] = 1;
    if (from <= to)
        m_selection = CellRange{0, from, std::max(0, m_columns - 1), to};
    touchSelection();
}

void Grid::UnSelectRows(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, m_heldRows - 1);
    for (int r = from; r <= to; ++r)
        m_selected[std::size_t(r)] = 0;
    touchSelection();
}

bool Grid::RowSelect(int row) const
{
    return row > 0 && row < m_rowCount && m_selected[std::size_t(row)];
}

void Grid::SetRowSelect(int row, bool selected)
{
    if (row <= 0 || row >= m_rowCount)
        return;
    if (selected && Selecting == SelectionMode::SingleRow) {
        std::fill(m_selected.begin(), m_selected.end(), 0);
    }
    m_selected[std::size_t(row)] = selected ? 1 : 0;
    touchSelection();
}

int Grid::RowSelectionCount() const
{
    int n = 0;
    for (int r = 1; r < m_rowCount; ++r)
        n += m_selected[std::size_t(r)];
    return n;
}

std::vector<int> Grid::SelectedRows() const
{
    std::vector<int> rows;
    for (int r = 1; r < m_rowCount; ++r)
        if (m_selected[std::size_t(r)])
            rows.push_back(r);
    return rows;
}

void Grid::SetSelection(const CellRange& range)
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_selection = range;
    const int from = std::max(1, std::min(range.top, range.bottom));
    const int to = std::min(m_rowCount - 1, std::max(range.top, range.bottom));
    for (int r = from; r <= to; ++r)
        m_selected[std::size_t(r)] = 1;
    touchSelection();
}

// ---------------------------------------------------------------- scrolling, geometry

void Grid::SetTopRow(int row)
{
    row = std::clamp(row, 1, std::max(1, m_rowCount - 1));
    if (row == m_topRow)
        return;
    m_topRow = row;
    if (m_updateDepth == 0)
        notify([row](GridObserver* o) { o->topRowChanged(row); });
}

void Grid::NextPage()
{
    SetTopRow(m_topRow + m_visibleRows);
}

void Grid::PreviousPage()
{
    SetTopRow(m_topRow - m_visibleRows);
}

int Grid::ColWidth(int col) const
{
    if (col >= 0 && col < int(m_colWidths.size()) && m_colWidths[col] > 0)
        return m_colWidths[col];
    return 64;
}

void Grid::SetColWidth(int col, int width)
{
    if (col < 0)
        return;
    if (col >= int(m_colWidths.size()))
        m_colWidths.resize(col + 1, 0);
    m_colWidths[col] = width;
    touchStructure(); // views read widths on a reset (the view mutes itself while a drag writes here)
}

} // namespace velt
