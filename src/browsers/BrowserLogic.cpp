/*
 * Holds the widget-free logic of the browser and detail views: layout in design units, names-list
 * handling, reading table rows, the passes that turn rows into segment bars, hit-testing and key
 * mapping. RowCache::ensure maps every row to a name identity and a chromosome code; identities
 * are NameList indexes, with numbers past the list's count for other spellings. lanesOf then gives
 * each checked name a lane, and segmentBarRect scales a row's start and end by the chromosome's
 * length. Within one pass, ColorCache keeps one colour per identity and BySpelling keeps one
 * identity per spelling. SegmentHitIndex finds the top bar under a point using the bars' drawing
 * order.
 */
#include "browsers/BrowserLogic.h"

#include <algorithm>
#include <cmath>

#include "colours/ColorText.h"
#include "colours/Hsl.h"
#include "platform/Error.h"
#include "state/NameList.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// One bar's vertical position and width in the browser's design coordinates; every bar starts at x
// 32 and is ChromosomeBarHeight tall.
struct BarSpec {
    double top;
    double width;
};

// Tops and widths of the 23 bars; the widths follow the chromosomes' relative lengths.
constexpr std::array<BarSpec, ChromosomeBarCount> kBars{{
    {8, 601},   {40, 590},  {72, 485},  {104, 465}, {136, 439}, {168, 415}, {200, 386}, {232, 356},
    {264, 341}, {296, 329}, {328, 327}, {360, 322}, {392, 278}, {424, 259}, {456, 244}, {488, 216},
    {520, 191}, {552, 185}, {584, 155}, {616, 152}, {648, 114}, {680, 111}, {711, 376},
}};

// Chromosome numbers run from 1 to ChromosomeBarCount; 0 is how a row with an unreadable
// chromosome is coded.
bool validChromosome(int c)
{
    return c >= 1 && c <= ChromosomeBarCount;
}

// The labels of X stand one unit below its bar.
double labelTop(int c)
{
    return c == ChromosomeBarCount ? 712 : kBars[std::size_t(c - 1)].top;
}

// Keypad and other flags are dropped, so Ctrl with a keypad key still compares equal to
// Qt::ControlModifier.
Qt::KeyboardModifiers exactModifiers(Qt::KeyboardModifiers m)
{
    return m & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
}

QString trimmedCell(const Grid& g, int col, int row)
{
    return g.Cell(col, row).trimmed();
}

// Display colours per identity, computed once per pass.
class ColorCache {
public:
    // A negative id gives 0. Otherwise the table grows to id + 1 entries and the colour is
    // computed once. An id past ColorList caches 0, which is not kUnknown, so it is not computed
    // again.
    explicit ColorCache(const SharedState& s) : m_state(s) {}
    Argb operator()(int id)
    {
        if (id < 0)
            return 0;
        if (std::size_t(id) >= m_colors.size())
            m_colors.resize(std::size_t(id) + 1, kUnknown);
        Argb& c = m_colors[std::size_t(id)];
        if (c == kUnknown)
            c = displayColor(m_state, id);
        return c;
    }

private:
    static constexpr Argb kUnknown = 0x00FFFFFFu; // transparent white: no colour yields it
    const SharedState& m_state;
    std::vector<Argb> m_colors;
};

// Lane of each identity, -1 for an unchecked one.
std::vector<int> lanesOf(NameIds& ids, const std::vector<QString>& checked)
{
    // Lane i belongs to the i-th checked name.
    std::vector<int> lanes;
    for (int i = 0; i < int(checked.size()); ++i) {
        const int id = ids.id(checked[std::size_t(i)]);
        if (std::size_t(id) >= lanes.size())
            lanes.resize(std::size_t(id) + 1, -1);
        // The first checked spelling of an identity keeps the lane. With checked {"Ann", "ann"}
        // sharing id 7, lanes[7] is 0 and lane 1 stays empty.
        if (lanes[std::size_t(id)] < 0)
            lanes[std::size_t(id)] = i;
    }
    return lanes;
}

// A negative id converts to a huge size and so also gives -1, as does any id that no checked name
// reached.
int laneOf(const std::vector<int>& lanes, int id)
{
    return std::size_t(id) < lanes.size() ? lanes[std::size_t(id)] : -1;
}

} // namespace

// ------------------------------------------------------------------ layout

QRectF chromosomeBarRect(int c)
{
    // Chromosome 1 gives QRectF(32, 8, 601, ChromosomeBarHeight); an invalid number gives an empty
    // rectangle.
    if (!validChromosome(c))
        return {};
    const BarSpec& b = kBars[std::size_t(c - 1)];
    return QRectF(32, b.top, b.width, ChromosomeBarHeight);
}

QRectF numberLabelRect(int c)
{
    return validChromosome(c) ? QRectF(8, labelTop(c), 20, 25) : QRectF();
}

// Starts at x 32, the bars' left edge, so the count sits over the bar's start.
QRectF countLabelRect(int c)
{
    return validChromosome(c) ? QRectF(32, labelTop(c), 57, 25) : QRectF();
}

// Chromosome 23 gives "X" and 7 gives "7"; 0 or 24 give an empty string.
QString chromosomeName(int c)
{
    if (!validChromosome(c))
        return {};
    return c == ChromosomeBarCount ? QStringLiteral("X") : QString::number(c);
}

// Detail design area less a 10-unit margin on each side.
QRectF detailBarRect()
{
    return QRectF(10, 10, DetailDesignWidth - 20, DetailDesignHeight - 20);
}

// Example: w 600, length 200,000,000, start 50,000,000 and end 100,000,000 give x 150 and width
// 150. With h 40 and 4 lanes each lane is 10 high, so lane 2 with offset 0.01 has y 20.01. Values
// pass through float. A zero length or zero lanes gives an empty rectangle.
QRectF segmentBarRect(double w, double h, int lane, int laneCount, double topOffset, long long start,
                      long long end, long long length)
{
    if (length <= 0 || laneCount <= 0)
        return {};
    const float laneHeight = float(h / laneCount);
    const float y = float(lane * double(laneHeight) + topOffset);
    const float x = float(double(start) * w / double(length));
    const float width = float(double(end - start) * w / double(length));
    return QRectF(x, y, width, laneHeight);
}

// ------------------------------------------------------------------ centromeres

BaseRange centromere(int c)
{
    static constexpr std::array<BaseRange, ChromosomeBarCount> kCentromeres{{
        {121535434, 124535434}, {92326171, 95326171}, {90504854, 93504854}, {49660117, 52660117},
        {46405641, 49405641},   {58830166, 61830166}, {58054331, 61054331}, {43838887, 46838887},
        {47367679, 50367679},   {39254935, 42254935}, {51644205, 54644205}, {34856694, 37856694},
        {16000000, 19000000},   {16000000, 19000000}, {17000000, 20000000}, {35335801, 38335801},
        {22263006, 25263006},   {15460898, 18460898}, {24681782, 27681782}, {26369569, 29369569},
        {11288129, 14288129},   {13000000, 16000000}, {58632012, 61632012},
    }};
    // An invalid chromosome gives a default BaseRange.
    return validChromosome(c) ? kCentromeres[std::size_t(c - 1)] : BaseRange{};
}

// Only a segment that starts before the range and ends after it spans it. With a range of
// 16,000,000–19,000,000, 15,000,000–20,000,000 spans it and 17,000,000–25,000,000 does not. An
// empty or inverted range never spans.
bool spansCentromere(int c, long long start, long long end)
{
    const BaseRange gap = centromere(c);
    return gap.end > gap.start && start < gap.start && end > gap.end;
}

QRectF centromereRect(int c, double w, double h, long long length)
{
    const BaseRange gap = centromere(c);
    if (length <= 0 || gap.end <= gap.start)
        return {};
    // Both ends are clamped to the length, so a chromosome shorter than the range never draws past
    // the bar.
    const double left = std::min(double(gap.start), double(length)) * w / double(length);
    const double right = std::min(double(gap.end), double(length)) * w / double(length);
    return QRectF(left, 0, right - left, h);
}

// ------------------------------------------------------------------ names lists

void createNamesList(Grid& names)
{
    // Column 0 holds names and column 1 the check boxes; no sorting and one selected row at a
    // time.
    names.SetColumnCount(2);
    names.SetCell(0, 0, QStringLiteral("Name"));
    names.SetCell(1, 0, QString());
    names.SetColWidth(0, 200);
    names.SetColWidth(1, 24);
    names.Mode = SortMode::None;
    names.SetSelectionMode(SelectionMode::SingleRow);
}

void fillNamesList(Grid& names, const std::vector<QString>& shown, const NamesListKind& kind,
                   const SharedState& state)
{
    GridUpdate update(names);
    // The header text is kept across Clear, since it may read "Name (Multi-Select)".
    const QString header = names.Cell(0, 0);
    names.Clear();
    const int n = int(shown.size());
    names.SetRowCount(n + 1);
    names.SetCell(0, 0, header);
    // The header check box starts checked only while rows, header included, are fewer than
    // headerThreshold. The first preCheckLimit names start checked: with a limit of 3, rows 1 to
    // 3.
    names.AddHeaderCheckBox(1, names.RowCount() < kind.headerThreshold);
    NameIds ids(state.NameList);
    ColorCache colors(state);
    for (int i = 0; i < n; ++i) {
        const QString& name = shown[std::size_t(i)];
        names.SetCell(0, i + 1, name);
        names.AddCheckBox(1, i + 1, i < kind.preCheckLimit);
        // Names outside NameList get ids past the list, and those colour as 0.
        names.SetColor(0, i + 1, colors(ids.id(name)));
    }
    names.SetRowCount(n + 1);
    names.SetTopRow(1);
}

// Only in multi-select mode: selected rows become checked and unselected. The return value tells
// the caller that this mode applied.
bool namesSelectionStep(Grid& names, bool multiSelect)
{
    if (!multiSelect)
        return false;
    GridUpdate update(names);
    for (int r = 1; r < names.RowCount(); ++r) {
        if (names.RowSelect(r)) {
            names.SetCheckBoxState(1, r, true);
            names.SetRowSelect(r, false);
        }
    }
    return true;
}

// Names in list order; row 0 is the header and is skipped.
std::vector<QString> collectCheckedNames(const Grid& names)
{
    std::vector<QString> checked;
    for (int r = 1; r < names.RowCount(); ++r)
        if (names.CheckBoxState(1, r))
            checked.push_back(names.Cell(0, r));
    return checked;
}

// countText(3, 40) gives "3 / 40 checked".
QString countText(int checked, int listed)
{
    return QStringLiteral("%1 / %2 checked").arg(checked).arg(listed);
}

void setAllChecks(Grid& names, bool checked, const NamesListKind& kind)
{
    // Every row is set and unselected. The header box is touched only when the kind asks for it
    // and the header has one.
    GridUpdate update(names);
    for (int r = 1; r < names.RowCount(); ++r) {
        names.SetCheckBoxState(1, r, checked);
        names.SetRowSelect(r, false);
    }
    if (kind.ctrlKeysSetHeader && names.HasCheckBox(1, 0)) {
        // Only the header's own state: the rows were set above.
        const bool was = names.CheckBoxState(1, 0);
        if (was != checked)
            names.SetCheckBoxState(1, 0, checked);
    }
    names.SetTopRow(1);
}

QString namesHeaderText(bool multiSelect)
{
    return multiSelect ? QStringLiteral("Name (Multi-Select)") : QStringLiteral("Name");
}

// Header: centred, bold, grey, with its font half the header's height. Data rows: names lead and
// check boxes are centred; a selected row is bold.
void namesCellLayout(const Grid& names, int col, int row, double headerHeight, CellLayout& layout)
{
    if (row == 0) {
        layout.align = CellAlign::Center;
        layout.fontSize = headerHeight / 2;
        layout.fontStyles |= StyleBold;
        layout.fontColor = 0xFF808080;
        return;
    }
    layout.align = col == 0 ? CellAlign::Leading : CellAlign::Center;
    if (names.RowSelect(row)) {
        // A selected name is written in its colour on dim grey.
        layout.fontStyles |= StyleBold;
        layout.fontColor = names.Color(0, row);
        layout.fill = 0xFF696969;
    }
}

// Case-insensitive substring search of column 0 from row max(row, 1). Example with "an" over "Ann"
// (1) and "Dan" (2): findFirst gives 1, findNext gives 2, then -1, then 1 again. Empty text always
// misses.
int NameFinder::searchFrom(const Grid& names, int row)
{
    if (!m_text.isEmpty()) {
        for (int r = std::max(row, 1); r < names.RowCount(); ++r) {
            if (names.Cell(0, r).contains(m_text, Qt::CaseInsensitive)) {
                m_lastHit = r;
                return r;
            }
        }
    }
    m_lastHit = 0; // the next find next starts again at row 1
    return -1;
}

int NameFinder::findFirst(const Grid& names, const QString& text)
{
    m_text = text;
    return searchFrom(names, 1);
}

int NameFinder::findNext(const Grid& names)
{
    return searchFrom(names, m_lastHit + 1);
}

// ------------------------------------------------------------------ reading rows

Argb displayColor(const SharedState& s, int nameIndex)
{
    // The ColorList entry's hue and saturation are kept, and lightness comes from the main form's
    // luminance control. An index outside the list, or any Error while converting, gives 0.
    if (nameIndex < 0 || nameIndex >= int(s.ColorList.size()))
        return 0;
    try {
        const Hsl hsl = ColorToHSL(TextToColor(s.ColorList[nameIndex]));
        return HSLToColor(hsl.h, hsl.s, DisplayLightness(s.MainForm.tbLuminance));
    } catch (const Error&) {
        return 0;
    }
}

// m_count starts at the list's count, taken once, so ids of other names never collide with list
// indexes.
NameIds::NameIds(const NameList& list) : m_list(list), m_count(list.count()) {}

int NameIds::id(const QString& name)
{
    const int index = m_list.indexOf(name);
    if (index >= 0)
        return index;
    // Names not in the list are keyed case-folded, so "Bob" and "BOB" share one id. With a list of
    // 10, the first such name gets 10 and the next 11.
    const QString key = name.toCaseFolded();
    auto it = m_others.constFind(key);
    if (it != m_others.constEnd())
        return *it;
    m_others.insert(key, m_count);
    return m_count++;
}

// Registered as the table's observer; the destructor unregisters. A RowCache made without a table
// has no m_table and keeps no cell copies.
RowCache::RowCache(Grid& table) : m_table(&table)
{
    table.AddObserver(this);
}

RowCache::~RowCache()
{
    if (m_table)
        m_table->RemoveObserver(this);
}

namespace {

// Exact spellings met in one pass -> a value. The texts stay in the table's cells, which do
// not change during the pass, so a slot keeps only a pointer to the characters: a probe then
// touches the slot and the characters, where NameList's general lookup touches more.
template <typename T> class BySpelling {
public:
    // Slot count is a power of two, at least 64 and at least twice expected: 100 expected names
    // give 256.
    explicit BySpelling(std::size_t expected)
    {
        std::size_t n = 64;
        while (n < expected * 2)
            n *= 2;
        m_slots.resize(n);
    }
    // A null string's data pointer is null, so it is never cached and make() runs every time.
    template <typename Make> T get(const QString& text, Make&& make)
    {
        const QChar* p = text.constData();
        const qsizetype n = text.size();
        if (!p)
            return make();
        // Rows of one name share its string: most are settled by its address alone, without
        // reading the characters.
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        // 16384 recent entries are picked by hashing the address; a hit needs the same pointer and
        // length.
        Recent& recent = m_recent[((address >> 4) ^ (address >> 18)) & (m_recent.size() - 1)];
        if (recent.p == p && recent.n == n)
            return recent.value;
        const T value = find(p, n, make);
        recent = Recent{p, n, value};
        return value;
    }

private:
    // Linear probing, with the mask relying on the power-of-two size. Load stays at most half:
    // with 64 slots, the 33rd insertion grows the table to 128 first and probes again. A slot
    // matches on hash, length, and the same pointer or equal characters.
    template <typename Make> T find(const QChar* p, qsizetype n, Make&& make)
    {
        const std::size_t h = qHash(QStringView(p, n), 0);
        for (std::size_t i = h;; ++i) {
            Slot& slot = m_slots[i & (m_slots.size() - 1)];
            if (!slot.p) {
                if ((m_used + 1) * 2 > m_slots.size()) {
                    grow();
                    return find(p, n, make);
                }
                ++m_used;
                slot = Slot{h, p, n, make()};
                return slot.value;
            }
            if (slot.hash == h && slot.n == n
                && (slot.p == p || std::equal(p, p + n, slot.p)))
                return slot.value;
        }
    }

    struct Slot {
        std::size_t hash = 0;
        const QChar* p = nullptr;
        qsizetype n = 0;
        T value{};
    };
    // Doubles the table and re-places every slot by its stored hash, without rehashing the text.
    // m_used is unchanged.
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (!s.p)
                continue;
            std::size_t i = s.hash;
            while (m_slots[i & (m_slots.size() - 1)].p)
                ++i;
            m_slots[i & (m_slots.size() - 1)] = s;
        }
    }
    struct Recent {
        const QChar* p = nullptr;
        qsizetype n = 0;
        T value{};
    };
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::vector<Recent> m_recent = std::vector<Recent>(std::size_t(1) << 14);
};

} // namespace

// The fast path needs a built cache bound to a table, the same row and NameList counts, and either
// no pending doubt or unchanged() confirming every cell. A cache without a table always rebuilds.
void RowCache::ensure(const SharedState& s)
{
    const Grid& g = s.tmsGrid;
    if (m_valid && m_table && m_ids && int(m_id.size()) == g.RowCount() && m_listCount == s.NameList.count()
        && (!m_suspect || unchanged(s))) {
        m_suspect = false;
        return;
    }
    // Canonical names, built once for the whole program.
    static const std::array<QString, ChromosomeBarCount + 1> names = [] {
        std::array<QString, ChromosomeBarCount + 1> n;
        for (int c = 1; c <= ChromosomeBarCount; ++c)
            n[std::size_t(c)] = chromosomeName(c);
        return n;
    }();
    m_ids.emplace(s.NameList);
    m_id.assign(std::size_t(g.RowCount()), -1);
    m_chr.assign(std::size_t(g.RowCount()), 0);
    m_nameCells.assign(std::size_t(g.RowCount()), QString());
    m_chrCells.assign(std::size_t(g.RowCount()), CellText());
    m_listCount = s.NameList.count();
    BySpelling<int> nameIds(std::size_t(s.NameList.count()));
    // Gives a byte with the chromosome in its low bits and 0x80 when the cell is spelled exactly
    // as chromosomeName gives it; 0 means invalid. "X" and "1" to "22" without a leading zero are
    // settled here; "23" fails the c < ChromosomeBarCount test and takes the general parse.
    const auto chromosomeCode = [&](int r) {
        const QStringView chr = g.CellView(ColChr, r);
        // The common cells, "1" to "22" and "X", read without the general parse.
        const qsizetype n = chr.size();
        const QChar* p = chr.constData();
        if (n == 1 && p[0] == u'X')
            return std::uint8_t(ChromosomeBarCount | 0x80);
        if (n >= 1 && n <= 2 && p[0] >= u'1' && p[0] <= u'9' && (n == 1 || (p[1] >= u'0' && p[1] <= u'9'))) {
            const int c = n == 1 ? p[0].unicode() - '0' : (p[0].unicode() - '0') * 10 + p[1].unicode() - '0';
            if (c < ChromosomeBarCount)
                return std::uint8_t(c | 0x80);
        }
        // Everything else is read by ChromosomeNumber and flagged only when chromosomeTextView of
        // the row equals the canonical name.
        const int c = ChromosomeNumber(chr);
        if (!validChromosome(c))
            return std::uint8_t(0);
        const bool exact = chromosomeTextView(g, r) == names[std::size_t(c)];
        return std::uint8_t(c | (exact ? 0x80 : 0));
    };
    // Row 0 is the header: its entries stay at -1 and 0.
    for (int r = 1; r < g.RowCount(); ++r) {
        QString name = RowName(g, r);
        // NameIds is consulted only the first time a spelling is met in this pass.
        m_id[std::size_t(r)] = nameIds.get(name, [&] { return m_ids->id(name); });
        m_chr[std::size_t(r)] = chromosomeCode(r);
        // Cell copies are kept only for a cache bound to a table, since only unchanged() reads
        // them.
        if (m_table) {
            m_nameCells[std::size_t(r)] = std::move(name);
            const QStringView chr = g.CellView(ColChr, r);
            m_chrCells[std::size_t(r)] = CellText(chr.utf16(), chr.size());
        }
    }
    m_valid = true;
    m_suspect = false;
}

// Runs only after ensure has checked that the row count matches, so both vectors fit the table.
// Any name cell whose length or characters' address differs, or any chromosome cell whose text
// differs, fails the check and forces a rebuild.
bool RowCache::unchanged(const SharedState& s) const
{
    const Grid& g = s.tmsGrid;
    // Names are shared strings, compared by identity (a view of the cell shows the string's
    // own characters); chromosome cells hold their text.
    const auto same = [](QStringView cell, const QString& kept) {
        return cell.size() == kept.size() && (cell.isEmpty() || cell.data() == kept.constData());
    };
    for (int r = 1; r < g.RowCount(); ++r)
        if (!same(g.CellView(ColName, r), m_nameCells[std::size_t(r)])
            || g.CellView(ColChr, r) != m_chrCells[std::size_t(r)].view())
            return false;
    return true;
}

std::vector<QString> shownNames(const SharedState& s, const QString* chromosomeText)
{
    RowCache cache;
    const int chromosome = chromosomeText ? ChromosomeNumber(*chromosomeText) : 0;
    // Only the canonical spelling passes: the text must equal chromosomeName of its own number, or
    // the list is empty. A null pointer means every chromosome.
    if (chromosomeText && chromosomeName(chromosome) != *chromosomeText)
        return {};
    return shownNames(s, cache, chromosome);
}

// Selected rows only. A nonzero exactChromosome keeps only rows whose cell names that chromosome
// exactly. Each identity appears once, spelled as its first selected row.
std::vector<QString> shownNames(const SharedState& s, RowCache& cache, int exactChromosome)
{
    const Grid& g = s.tmsGrid;
    cache.ensure(s);
    std::vector<QString> spelling; // by identity, as first met
    std::vector<char> seen;
    std::vector<int> order;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (!g.RowSelect(r))
            continue;
        if (exactChromosome && (cache.chromosome(r) != exactChromosome || !cache.exactChromosome(r)))
            continue;
        const int id = cache.id(r);
        if (std::size_t(id) >= spelling.size()) {
            spelling.resize(std::size_t(id) + 1);
            seen.resize(std::size_t(id) + 1, 0);
        }
        if (!seen[std::size_t(id)]) {
            seen[std::size_t(id)] = 1;
            spelling[std::size_t(id)] = RowName(g, r);
            order.push_back(id);
        }
    }
    // NameList's order is the sorted order with case ignored; names it does not hold follow.
    const int listed = s.NameList.count();
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if ((a < listed) != (b < listed))
            return a < listed;
        if (a < listed)
            return a < b;
        return spelling[std::size_t(a)].compare(spelling[std::size_t(b)], Qt::CaseInsensitive) < 0;
    });
    std::vector<QString> out;
    out.reserve(order.size());
    for (int id : order)
        out.push_back(spelling[std::size_t(id)]);
    return out;
}

// ------------------------------------------------------------------ drawing

QString browserSegmentDescription(const SharedState& s, int row)
{
    // Example: "Chromosome 7: 1,000 - 2,000, 12.5 cM", with positions and cM trimmed but otherwise
    // as written. An unreadable chromosome gives an empty name.
    const Grid& g = s.tmsGrid;
    return QStringLiteral("Chromosome %1: %2 - %3, %4 cM")
        .arg(chromosomeName(ChromosomeNumber(g.CellView(ColChr, row))), trimmedCell(g, ColStart, row),
             trimmedCell(g, ColEnd, row), trimmedCell(g, ColCM, row));
}

BrowserPass browserPass(const SharedState& s, const std::vector<QString>& checked)
{
    RowCache cache;
    return browserPass(s, checked, cache);
}

BrowserPass browserPass(const SharedState& s, const std::vector<QString>& checked, RowCache& cache)
{
    BrowserPass pass;
    const Grid& g = s.tmsGrid;
    cache.ensure(s);
    const std::vector<int> lanes = lanesOf(cache.ids(), checked);
    const int k = int(checked.size());
    // Beyond BrowserMaxNames names the counts are still filled, but no bar is made.
    pass.drawn = k <= BrowserMaxNames;
    ColorCache colors(s);
    const float outline = s.MainForm.Settings.Borders ? 0.2f : 0.0f;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (!g.RowSelect(r))
            continue;
        const int id = cache.id(r);
        const int lane = laneOf(lanes, id);
        if (lane < 0)
            continue;
        // Unlike detailPass, the exact-spelling flag is not required here, so a row is counted and
        // drawn under any chromosome its cell reads as.
        const int c = cache.chromosome(r);
        if (!validChromosome(c))
            continue;
        const auto start = readPosition(g.CellView(ColStart, r), s.LocaleFormat);
        const auto end = readPosition(g.CellView(ColEnd, r), s.LocaleFormat);
        if (!start || !end)
            continue;
        ++pass.counts[std::size_t(c)];
        if (!pass.drawn)
            continue;
        SegmentBar bar;
        const QRectF barRect = chromosomeBarRect(c);
        bar.rect = segmentBarRect(barRect.width(), barRect.height(), lane, k, 0.01, *start, *end,
                                  s.ChromosomeLength[std::size_t(c)]);
        bar.fill = colors(id);
        bar.outline = outline;
        // Names outside NameList carry -1.
        bar.nameIndex = id < s.NameList.count() ? id : -1;
        bar.row = r;
        bar.laneName = checked[std::size_t(lane)];
        bar.description = browserSegmentDescription(s, r);
        bar.start = *start;
        bar.end = *end;
        bar.spansCentromere = spansCentromere(c, *start, *end);
        pass.bars[std::size_t(c)].push_back(std::move(bar));
    }
    // Drawn name by name, as a reader would go through them.
    for (auto& bars : pass.bars)
        std::stable_sort(bars.begin(), bars.end(), [&](const SegmentBar& a, const SegmentBar& b) {
            return a.rect.top() < b.rect.top();
        });
    return pass;
}

QString detailDescription(const QString& name, const QString& cmText, long long snps, long long start,
                          double totalCM, const QLocale& locale)
{
    // Built by concatenation: a name holding "%1" must come out as written.
    const auto right = [](const QString& text, int width) {
        return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
    };
    // A name "Al" is padded to "  Al", and the cM text is right-aligned in 10 characters.
    return right(name, 4) + right(cmText, 10) + QStringLiteral(" cM") + formatN(double(snps), 10, 0, locale)
        + QStringLiteral(" SNPs  starting at ") + formatN(double(start), 2, 0, locale)
        + QStringLiteral("   Total: ") + formatN(totalCM, 2, 2, locale) + QStringLiteral(" cM");
}

std::vector<SegmentBar> detailPass(const SharedState& s, int chromosome, const std::vector<QString>& checked)
{
    RowCache cache;
    return detailPass(s, chromosome, checked, cache);
}

// Only selected rows whose chromosome cell names the chromosome exactly; start, end and SNPs must
// all read. An invalid chromosome gives no bars.
std::vector<SegmentBar> detailPass(const SharedState& s, int chromosome, const std::vector<QString>& checked,
                                   RowCache& cache)
{
    std::vector<SegmentBar> out;
    if (!validChromosome(chromosome))
        return out;
    const Grid& g = s.tmsGrid;
    cache.ensure(s);
    const std::vector<int> lanes = lanesOf(cache.ids(), checked);
    const int k = int(checked.size());
    ColorCache colors(s);
    const float outline = s.MainForm.Settings.Borders ? 0.2f : 0.0f;
    const QRectF barRect = detailBarRect();
    const long long length = s.ChromosomeLength[std::size_t(chromosome)];
    for (int r = 1; r < g.RowCount(); ++r) {
        if (!g.RowSelect(r) || cache.chromosome(r) != chromosome || !cache.exactChromosome(r))
            continue;
        const QString& name = RowName(g, r);
        const int id = cache.id(r);
        const int lane = laneOf(lanes, id);
        if (lane < 0)
            continue;
        const auto start = readPosition(g.CellView(ColStart, r), s.LocaleFormat);
        const auto end = readPosition(g.CellView(ColEnd, r), s.LocaleFormat);
        const auto snps = readPosition(g.CellView(ColSNPs, r), s.LocaleFormat);
        if (!start || !end || !snps)
            continue;
        SegmentBar bar;
        bar.rect = segmentBarRect(barRect.width(), barRect.height(), lane, k, 0, *start, *end, length);
        bar.fill = colors(id);
        bar.outline = outline;
        bar.nameIndex = id < s.NameList.count() ? id : -1;
        bar.row = r;
        bar.laneName = checked[std::size_t(lane)];
        // Total cM comes from NameTotalCM for listed names; other names show 0.
        const double total =
            bar.nameIndex >= 0 && std::size_t(bar.nameIndex) < s.NameTotalCM.size() ? s.NameTotalCM[std::size_t(bar.nameIndex)] : 0.0;
        bar.description = detailDescription(name, g.Cell(ColCM, r), *snps, *start, total, s.LocaleFormat);
        bar.start = *start;
        bar.end = *end;
        bar.spansCentromere = spansCentromere(chromosome, *start, *end);
        out.push_back(std::move(bar));
    }
    return out;
}

// Any number other than 23 is written as is: 0 gives "Chromosome: 0".
QString detailStatusText(int chromosome)
{
    return QStringLiteral("Chromosome: ") + (chromosome == 23 ? QStringLiteral("X") : QString::number(chromosome));
}

QString detailCaption(int chromosome)
{
    return QStringLiteral("Browsing Chromosome ") + (chromosome == 23 ? QStringLiteral("X") : QString::number(chromosome));
}

QString detailTooManyMessage()
{
    return QStringLiteral("Unable to display more than 418 subjects;\r"
                          "uncheck some names or set threshold higher");
}

QString browserTooManyMessage()
{
    return QStringLiteral("Unable to display more than 25 subjects;\r"
                          "uncheck some names or set threshold higher");
}

// ------------------------------------------------------------------ hit-testing

namespace {
// Number of horizontal bands the view's height is split into for hit-testing.
constexpr int kBuckets = 512;
}

// Each bar of positive size is listed in every band from its top to its bottom, both inclusive.
// With height 512 each band is 1 high, so a bar from 10 to 20 lies in bands 10 to 20. Within a
// band bars are sorted by left edge; the sort is stable, so equal left edges keep drawing order.
// maxRight holds the running maximum of right edges. A height of zero or less is treated as 1.
void SegmentHitIndex::rebuild(const std::vector<SegmentBar>& bars, double height)
{
    m_height = height > 0 ? height : 1;
    m_buckets.assign(kBuckets, Bucket{});
    const double step = m_height / kBuckets;
    for (int i = 0; i < int(bars.size()); ++i) {
        const QRectF& r = bars[std::size_t(i)].rect;
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        const int b0 = std::clamp(int(std::floor(r.top() / step)), 0, kBuckets - 1);
        const int b1 = std::clamp(int(std::floor(r.bottom() / step)), 0, kBuckets - 1);
        for (int b = b0; b <= b1; ++b)
            m_buckets[std::size_t(b)].byLeft.push_back(i);
    }
    for (Bucket& b : m_buckets) {
        std::stable_sort(b.byLeft.begin(), b.byLeft.end(), [&](int x, int y) {
            return bars[std::size_t(x)].rect.left() < bars[std::size_t(y)].rect.left();
        });
        b.maxRight.resize(b.byLeft.size());
        double m = -1e300;
        for (std::size_t j = 0; j < b.byLeft.size(); ++j) {
            m = std::max(m, bars[std::size_t(b.byLeft[j])].rect.right());
            b.maxRight[j] = m;
        }
    }
}

// bars must be the vector given to rebuild. Points outside [0, height) miss. upper_bound finds the
// bars whose left edge is at most x. Because maxRight never falls as j grows, the leftward scan
// stops at the first entry whose maximum right edge does not pass x. Edges are half-open, and -1
// means no bar.
int SegmentHitIndex::hit(const std::vector<SegmentBar>& bars, QPointF p) const
{
    if (m_buckets.empty() || p.y() < 0 || p.y() >= m_height)
        return -1;
    const int bucket = std::clamp(int(std::floor(p.y() / (m_height / kBuckets))), 0, kBuckets - 1);
    const Bucket& b = m_buckets[std::size_t(bucket)];
    // The bars starting at or left of the point; going left, stop once none reaches it.
    auto it = std::upper_bound(b.byLeft.begin(), b.byLeft.end(), p.x(),
                               [&](double x, int i) { return x < bars[std::size_t(i)].rect.left(); });
    int best = -1;
    for (std::ptrdiff_t j = (it - b.byLeft.begin()) - 1; j >= 0 && b.maxRight[std::size_t(j)] > p.x(); --j) {
        const int i = b.byLeft[std::size_t(j)];
        const QRectF& r = bars[std::size_t(i)].rect;
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
            best = std::max(best, i); // the last drawn lies on top
    }
    return best;
}

// ------------------------------------------------------------------ keys

NamesKey namesKey(int key, Qt::KeyboardModifiers modifiers, const NamesListKind& kind)
{
    const Qt::KeyboardModifiers m = exactModifiers(modifiers);
    const bool ctrl = m == Qt::ControlModifier;
    const bool alt = m == Qt::AltModifier;
    switch (key) {
    case Qt::Key_A: return ctrl ? NamesKey::CheckAll : NamesKey::Repopulate;
    case Qt::Key_N: return ctrl ? NamesKey::UncheckAll : NamesKey::Repopulate;
    case Qt::Key_C: return alt ? NamesKey::Clear : NamesKey::Consumed;
    case Qt::Key_F: return alt ? NamesKey::Find : NamesKey::Consumed;
    case Qt::Key_R: return alt ? NamesKey::Repopulate : NamesKey::Consumed;
    case Qt::Key_F3: return NamesKey::FindNext;
    case Qt::Key_F5: return NamesKey::BordersOff;
    case Qt::Key_F6: return NamesKey::BordersOn;
    case Qt::Key_F8: return NamesKey::MultiSelect;
    case Qt::Key_Home: return kind.homeEndWithCtrl || !ctrl ? NamesKey::First : NamesKey::None;
    case Qt::Key_End: return kind.homeEndWithCtrl || !ctrl ? NamesKey::Last : NamesKey::None;
    default: return NamesKey::None;
    }
}

ViewKey viewKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers m = exactModifiers(modifiers);
    const bool ctrl = m == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_S: return ctrl ? ViewKey::SavePicture : ViewKey::None;
    case Qt::Key_P: return ctrl ? ViewKey::Print : ViewKey::None;
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the plus sign's key, with or without the Shift that types it
        return ctrl || m == (Qt::ControlModifier | Qt::ShiftModifier) ? ViewKey::ZoomIn : ViewKey::None;
    case Qt::Key_Minus: return ctrl ? ViewKey::ZoomOut : ViewKey::None;
    case Qt::Key_0: return ctrl ? ViewKey::ZoomReset : ViewKey::None;
    default: return ViewKey::None;
    }
}

// 0 means no change. Ctrl+PageUp and Ctrl+PageDown wrap, so 1 goes to 23 and 23 goes to 1.
// Ctrl+Home gives 1, Ctrl+End gives 23, and Alt+F1 gives 1.
int detailChromosomeKey(int key, Qt::KeyboardModifiers modifiers, int current)
{
    const Qt::KeyboardModifiers m = exactModifiers(modifiers);
    if (m == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_PageUp: return current <= 1 ? 23 : current - 1;
        case Qt::Key_PageDown: return current >= 23 ? 1 : current + 1;
        case Qt::Key_Home: return 1;
        case Qt::Key_End: return 23;
        default: return 0;
        }
    }
    if (m == Qt::AltModifier && key == Qt::Key_F1)
        return 1;
    return 0;
}

// No question only when every data row is selected: 101 rows with 100 selected need none.
bool closingNeedsQuestion(const Grid& table)
{
    return table.RowSelectionCount() != table.RowCount() - 1;
}

void resetTableSelection(Grid& table)
{
    GridUpdate update(table);
    // Both steps need at least one data row besides the header.
    if (table.RowCount() > 1)
        table.UnSelectRows(1, table.RowCount() - 1);
    if (table.RowCount() > 1)
        table.SetSelection(CellRange{0, 1, 1, 1});
}

} // namespace velt
