#pragma once

// Everything the two browser windows draw, computed without widgets: the chromosome bars in
// design units, the names lists (filling, selection step, checked names, count text, find,
// cell look), the segment bars of the checked names with their lanes and colours, the
// per-chromosome counts, the hover descriptions, hit-testing, and the keys. The windows
// only place widgets at these rectangles and paint them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QHash>
#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "platform/Grid.h"

namespace velt {

struct SharedState;
class NameList;

// ------------------------------------------------------------------ layout (design units)

constexpr int ChromosomeBarCount = 23; // 1..22 and 23 = X
constexpr double BrowserDesignWidth = 650;
constexpr double BrowserDesignHeight = 742;
constexpr double ChromosomeBarHeight = 25;

// The bar of chromosome 1..23 in the browser's 650 × 742 layout; empty outside 1..23.
QRectF chromosomeBarRect(int chromosome);
QRectF numberLabelRect(int chromosome); // "1".."22", "X"
QRectF countLabelRect(int chromosome);  // over the bar's left end
// "1".."22" and "X"; empty outside 1..23.
QString chromosomeName(int chromosome);

// The single view: a 558 × 439 scaled area whose bar has margins of 10.
constexpr double DetailDesignWidth = 558;
constexpr double DetailDesignHeight = 439;
QRectF detailBarRect(); // 10, 10, 538 × 419

// One segment bar inside its chromosome bar (width w, height h): lane of laneCount lanes,
// shifted down by topOffset, x and width in proportion to start and end of length. Every
// coordinate is kept as a 32-bit float. An empty rectangle when length or laneCount is not
// positive.
QRectF segmentBarRect(double w, double h, int lane, int laneCount, double topOffset, long long start,
                      long long end, long long length);

// ------------------------------------------------------------------ centromeres

struct BaseRange {
    long long start = 0;
    long long end = 0;
};
// The centromere of chromosome 1..23 (GRCh37: the assembly's 3 Mb placeholder between the
// arms); an empty range outside 1..23.
BaseRange centromere(int chromosome);
// A segment that runs across its chromosome's centromere, from one arm into the other: no
// positions are read inside the gap, so such segments are often false or two merged ones.
bool spansCentromere(int chromosome, long long start, long long end);
// The centromere's band in a bar of width w and height h drawn for length bases.
QRectF centromereRect(int chromosome, double w, double h, long long length);

// ------------------------------------------------------------------ names lists

struct NamesListKind {
    int preCheckLimit;   // the first names that start checked
    int headerThreshold; // header box starts checked when RowCount is below this
    bool ctrlKeysSetHeader;
    bool homeEndWithCtrl; // Home and End act on the list also with Ctrl
};
constexpr NamesListKind BrowserNamesKind{10, 12, true, true};
constexpr NamesListKind DetailNamesKind{418, 418, false, false};
constexpr int BrowserMaxNames = 25;
constexpr int DetailMaxNames = 418;

// Header "Name", two columns of width 200 and 24.
void createNamesList(Grid& names);
// Rows 1..n from shownNames with their check boxes and display colours; the header box.
void fillNamesList(Grid& names, const std::vector<QString>& shownNames, const NamesListKind& kind,
                   const SharedState& state);
// MultiSelect on: the selected name rows get checked and are deselected. Returns whether it
// did so (otherwise the window clears its drawing).
bool namesSelectionStep(Grid& names, bool multiSelect);
// The names of the checked rows, in list order (which is the sorted order).
std::vector<QString> collectCheckedNames(const Grid& names);
// "10 / 57 checked".
QString countText(int checked, int listed);
// Ctrl+A / Ctrl+N: every name row checked or not and deselected; the header box too when
// the kind says so; row 1 to the top.
void setAllChecks(Grid& names, bool checked, const NamesListKind& kind);
// Header text that follows MultiSelect.
QString namesHeaderText(bool multiSelect);
void namesCellLayout(const Grid& names, int col, int row, double headerHeight, CellLayout& layout);

// Find and find next over the name column, case ignored, no wrap-around.
class NameFinder {
public:
    // The row of the first name holding text; -1 (and the search ends) when none or empty.
    int findFirst(const Grid& names, const QString& text);
    // Continues after the last hit; -1 once nothing follows, and the next call starts at row 1.
    int findNext(const Grid& names);
    static QString notFoundMessage(const QString& text) { return u'"' + text + u'"' + QStringLiteral(" not found"); }

private:
    int searchFrom(const Grid& names, int row);
    QString m_text;
    int m_lastHit = 0;
};

// ------------------------------------------------------------------ reading rows

// The display colour of NameList entry nameIndex at the luminance track bar's value; 0 when
// the index has no colour or its colour text does not read.
Argb displayColor(const SharedState& state, int nameIndex);

// Names to identities: a NameList index for a name it holds (letter case ignored), else an
// identity of its own past the list, case folded, so that rows never vanish or collide.
class NameIds {
public:
    explicit NameIds(const NameList& list);
    int id(const QString& name);
    int count() const { return m_count; }

private:
    const NameList& m_list;
    QHash<QString, int> m_others;
    int m_count;
};

// What the passes need of every row, read once and kept until the table changes: the
// name's identity, the chromosome number, and whether the trimmed Chr cell spells that
// chromosome exactly ("X", not "x" or "chrX"). Looking a million names up again at every
// Repopulate would cost more than all the drawing.
class RowCache : public GridObserver {
public:
    RowCache() = default;
    // Follows table: any change of its cells or structure makes the cache stale.
    explicit RowCache(Grid& table);
    ~RowCache() override;
    RowCache(const RowCache&) = delete;
    RowCache& operator=(const RowCache&) = delete;

    // Rebuilds when stale (or when it follows no table, every time).
    void ensure(const SharedState& state);
    int id(int row) const { return m_id[std::size_t(row)]; }
    int chromosome(int row) const { return m_chr[std::size_t(row)] & 0x7F; }
    bool exactChromosome(int row) const { return m_chr[std::size_t(row)] & 0x80; }
    NameIds& ids() { return *m_ids; }
    int rows() const { return int(m_id.size()); }

    // A change may leave the rows as they were (a selection made inside a bracket reports a
    // reset): the next use checks the cells against the strings it holds before reading anew.
    void gridReset() override { m_suspect = true; }
    void cellsChanged(int col0, int, int, int) override
    {
        if (col0 <= ColChrCell)
            m_suspect = true;
    }
    void selectionChanged() override {}
    void topRowChanged(int) override {}
    void gridDestroyed() override { m_table = nullptr; }

private:
    static constexpr int ColChrCell = 1;
    bool unchanged(const SharedState& state) const;
    Grid* m_table = nullptr;
    bool m_valid = false;
    bool m_suspect = false;
    int m_listCount = -1;
    std::optional<NameIds> m_ids;
    std::vector<int> m_id;
    // The cells read, held: shared strings cannot change or be freed while held, so the same
    // characters at the same address mean the same text.
    std::vector<QString> m_nameCells;
    std::vector<CellText> m_chrCells; // held in the cell's own form: no string per row
    std::vector<std::uint8_t> m_chr;
};

// The browser's names: the distinct names of the selected rows, each spelt as first met,
// sorted with letter case ignored. With chromosomeText set, only rows whose trimmed Chr
// cell equals it exactly (the single view).
std::vector<QString> shownNames(const SharedState& state, const QString* chromosomeText = nullptr);
std::vector<QString> shownNames(const SharedState& state, RowCache& cache, int exactChromosome = 0);

// ------------------------------------------------------------------ drawing

struct SegmentBar {
    QRectF rect;       // in the chromosome bar's design units
    Argb fill = 0;
    float outline = 0; // outline thickness in design units, 0 for none
    int nameIndex = -1; // NameList index, -1 for a name it does not hold
    int row = 0;        // the segment-table row drawn
    QString laneName;   // the listed name of its lane
    QString description; // what an accessibility client reads (and, in the single view, hovering shows)
    long long start = 0; // the segment in bases, for drawings that zoom
    long long end = 0;
    bool spansCentromere = false;
};

struct BrowserPass {
    // Bars per chromosome 1..23 (index 0 unused), in drawing order.
    std::array<std::vector<SegmentBar>, ChromosomeBarCount + 1> bars;
    std::array<int, ChromosomeBarCount + 1> counts{};
    bool drawn = false; // false with more than 25 checked names
};

// The chromosome browser's Repopulate after the selection step: bars of the selected rows
// whose name is checked (letter case ignored), lanes by position in checked, and the counts.
BrowserPass browserPass(const SharedState& state, const std::vector<QString>& checked);
BrowserPass browserPass(const SharedState& state, const std::vector<QString>& checked, RowCache& cache);
// "Chromosome 1: 1,234 - 5,678, 12.34 cM" from the row's cells without their padding.
QString browserSegmentDescription(const SharedState& state, int row);

// "%4s%10s cM%10.0n SNPs  starting at %2.0n   Total: %2.2n cM".
QString detailDescription(const QString& name, const QString& cmText, long long snps, long long start,
                          double totalCM, const QLocale& locale);
// The single view's Repopulate: bars of the selected rows on chromosomeText whose name is
// checked, each with its hover description.
std::vector<SegmentBar> detailPass(const SharedState& state, int chromosome,
                                   const std::vector<QString>& checked);
std::vector<SegmentBar> detailPass(const SharedState& state, int chromosome,
                                   const std::vector<QString>& checked, RowCache& cache);
// "Chromosome: 7" / "Chromosome: X".
QString detailStatusText(int chromosome);
QString detailCaption(int chromosome);
// More than 418 names: the two-line message.
QString detailTooManyMessage();
QString browserTooManyMessage();

// Finds the topmost bar under a point without scanning every bar: bars are bucketed by
// height, each bucket sorted by left edge with the running furthest right edge.
class SegmentHitIndex {
public:
    void rebuild(const std::vector<SegmentBar>& bars, double height);
    int hit(const std::vector<SegmentBar>& bars, QPointF p) const; // -1 for none

private:
    struct Bucket {
        std::vector<int> byLeft;
        std::vector<double> maxRight; // running maximum along byLeft
    };
    std::vector<Bucket> m_buckets;
    double m_height = 0;
};

// ------------------------------------------------------------------ keys

enum class NamesKey {
    None,        // not a key of the names lists
    CheckAll,    // Ctrl+A
    UncheckAll,  // Ctrl+N
    Repopulate,  // A, N without Ctrl alone; Alt+R
    Clear,       // Alt+C
    Find,        // Alt+F
    FindNext,    // F3
    BordersOff,  // F5
    BordersOn,   // F6
    MultiSelect, // F8
    First,       // Home
    Last,        // End
    Consumed,    // C, F, R with other modifiers
};
NamesKey namesKey(int key, Qt::KeyboardModifiers modifiers, const NamesListKind& kind);

// The keys of the drawings: Ctrl+S, Ctrl+P; in the single view Ctrl+Plus (also typed as
// Ctrl+Shift+= or Ctrl+=), Ctrl+Minus and Ctrl+0.
enum class ViewKey { None, SavePicture, Print, ZoomIn, ZoomOut, ZoomReset };
ViewKey viewKey(int key, Qt::KeyboardModifiers modifiers);

// The single view's chromosome keys: the chromosome to go to, or 0 when the key is none.
int detailChromosomeKey(int key, Qt::KeyboardModifiers modifiers, int current);

// Closing the browser: every data row selected resets the selection without asking.
bool closingNeedsQuestion(const Grid& table);
// Selection after closing: row 1 only.
void resetTableSelection(Grid& table);

} // namespace velt
