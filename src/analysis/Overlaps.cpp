/*
 * Finds, for one reference row of the segment table, every other segment with the same chromosome
 * text that overlaps it, and turns each into a match row of overlap start, overlap length and
 * estimated cM. OverlapIndex reads the table once, groups the readable segments by chromosome
 * text, sorts each group by start and builds a max-end tree over it. overlappingSegments then
 * narrows a query by binary search and tree descent before applying the overlap rule. ScanMatches
 * takes its candidates from an index when given one, else from every table row, and bumps the
 * shared MatchRow for each match, writing grid cells or records.
 */
#include "analysis/Overlaps.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <optional>

#include "analysis/MatchRecords.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// Either position stays empty when its cell does not read as a position.
struct Segment {
    std::optional<int> start, end;
};

Segment readSegment(const Grid& g, int row, const QLocale& locale)
{
    return {readPosition(g.CellView(ColStart, row), locale), readPosition(g.CellView(ColEnd, row), locale)};
}

float readCMOrZero(const Grid& g, int row, const QLocale& locale)
{
    const std::optional<double> v = readCM(g.CellView(ColCM, row), locale);
    return v ? float(*v) : 0.0f;
}

} // namespace

// Example: ref 100–300 at 10 cM, candidate 200–500 at 20 cM, overlap 100; neither contains the
// other, candidate cM is larger, so 10 × 100 / 200 = 5. In the pro-rated cases both segments have
// positive length, since the overlap is non-empty.
float estimateCM(int refStart, int refEnd, float refCM, int candStart, int candEnd, float candCM,
                 int overlapLength)
{
    if (candStart >= refStart && candEnd <= refEnd)
        return candCM;
    if (candStart <= refStart && refEnd <= candEnd)
        return refCM;
    if (candCM > refCM)
        return float(double(refCM) * overlapLength / (double(refEnd) - refStart));
    return float(double(candCM) * overlapLength / (double(candEnd) - candStart));
}

OverlapIndex::OverlapIndex(const Grid& grid, const QLocale& locale) : m_locale(locale)
{
    struct Item {
        int start, end, row;
        float cm;
    };
    // Keyed by exact chromosome text, so spellings that differ land in separate groups.
    QHash<QString, std::vector<Item>> items;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const Segment s = readSegment(grid, row, locale);
        // A segment that does not read, or has no length, overlaps nothing.
        if (!s.start || !s.end || *s.start >= *s.end)
            continue;
        // The cM is read once here rather than once for every overlap it takes part in.
        items[chromosomeText(grid, row)].push_back(Item{*s.start, *s.end, row, readCMOrZero(grid, row, locale)});
    }
    for (auto it = items.begin(); it != items.end(); ++it) {
        std::vector<Item>& v = it.value();
        // Ties by row: in a table sorted by position the index order is then the row order.
        std::sort(v.begin(), v.end(),
                  [](const Item& a, const Item& b) { return a.start != b.start ? a.start < b.start : a.row < b.row; });
        Group g;
        const int n = int(v.size());
        g.starts.resize(n);
        g.ends.resize(n);
        g.rows.resize(n);
        g.cms.resize(n);
        for (int i = 0; i < n; ++i) {
            g.starts[i] = v[i].start;
            g.ends[i] = v[i].end;
            g.rows[i] = v[i].row;
            g.cms[i] = v[i].cm;
        }
        // Leaves are rounded up to a power of two: 5 segments give 8 leaves and a 16-entry tree,
        // node k's children at 2k and 2k+1.
        g.leaves = 1;
        while (g.leaves < n)
            g.leaves *= 2;
        // Unused leaves stay INT_MIN, so no query ever reaches them.
        g.tree.assign(2 * g.leaves, INT_MIN);
        for (int i = 0; i < n; ++i)
            g.tree[g.leaves + i] = g.ends[i];
        // Parents are filled bottom-up, so each node holds the largest end in its index range.
        for (int node = g.leaves - 1; node >= 1; --node)
            g.tree[node] = std::max(g.tree[2 * node], g.tree[2 * node + 1]);
        m_groups.insert(it.key(), std::move(g));
    }
}

// All indices in [lo, hi] of the node's range, up to lastIndex, whose end exceeds minEnd.
void OverlapIndex::collect(const Group& g, int node, int lo, int hi, int lastIndex, int minEnd,
                           std::vector<int>& out) const
{
    // Prunes a subtree that starts past the last candidate or whose largest end does not pass the
    // reference start.
    if (lo > lastIndex || g.tree[node] <= minEnd)
        return;
    if (lo == hi) {
        out.push_back(lo);
        return;
    }
    const int mid = (lo + hi) / 2;
    collect(g, 2 * node, lo, mid, lastIndex, minEnd, out);
    collect(g, 2 * node + 1, mid + 1, hi, lastIndex, minEnd, out);
}

std::vector<OverlapIndex::Hit> OverlapIndex::overlappingSegments(const Grid& grid, int row) const
{
    std::vector<Hit> out;
    const Segment r = readSegment(grid, row, m_locale);
    if (!r.start || !r.end || *r.start >= *r.end)
        return out;
    const auto it = m_groups.constFind(chromosomeText(grid, row));
    if (it == m_groups.constEnd())
        return out;
    const Group& g = it.value();
    // The tree narrows the candidates to those starting before the reference ends and
    // ending after it starts; the rule decides among them.
    const int last = int(std::lower_bound(g.starts.begin(), g.starts.end(), *r.end) - g.starts.begin()) - 1;
    // last is the index of the last segment starting before the reference end; -1 means every
    // segment starts at or after it.
    if (last < 0)
        return out;
    std::vector<int> hits;
    // Descends left before right, so hits come out in start-then-row order.
    collect(g, 1, 0, g.leaves - 1, last, *r.start, hits);
    // The tree tests only ends against the reference start; the rule also requires the overlap to
    // start above 0, and the reference row itself is dropped here.
    for (int i : hits)
        if (g.rows[i] != row && overlaps(*r.start, *r.end, g.starts[i], g.ends[i]))
            out.push_back(Hit{g.rows[i], g.starts[i], g.ends[i], g.cms[i]});
    const auto byRow = [](const Hit& a, const Hit& b) { return a.row < b.row; };
    if (!std::is_sorted(out.begin(), out.end(), byRow)) // sorted already when the table is by position
        std::sort(out.begin(), out.end(), byRow);
    return out;
}

void ScanMatches(SharedState& s, int R, const OverlapIndex* index, MatchRecords* records)
{
    const Grid& t = s.tmsGrid;
    Grid& m = s.MatchGrid;
    const QLocale& loc = s.LocaleFormat;
    // A reference outside the data rows writes nothing and leaves MatchRow unchanged.
    if (R < 1 || R >= t.RowCount())
        return;
    const Segment ref = readSegment(t, R, loc);
    if (!ref.start || !ref.end)
        return;
    const QString refText = chromosomeText(t, R);
    const float refCM = readCMOrZero(t, R, loc);

    // Example: ref 100–300, candidate 200–500 gives olStart 200 and olLength 100.
    auto consider = [&](int C, int candStart, int candEnd, float candCM) {
        const int refStart = *ref.start, refEnd = *ref.end;
        if (!overlaps(refStart, refEnd, candStart, candEnd))
            return;
        const int olStart = std::max(refStart, candStart);
        const int olLength = std::min(refEnd, candEnd) - olStart; // positive, and fits: olStart > 0
        const float est = estimateCM(refStart, refEnd, refCM, candStart, candEnd, candCM, olLength);
        // MatchRow is raised before writing, so the first match lands on row 1 below the header;
        // with records the grid is left untouched.
        ++s.MatchRow;
        if (records) {
            records->addMatch(C, olStart, olLength, est);
            return;
        }
        const int row = s.MatchRow;
        m.SetCell(0, row, t.Cell(ColName, C));
        m.SetCell(1, row, chromosomeTextView(t, C));
        // Numbers are built in place: they fit in their cells without a string of their own.
        char16_t text[64];
        // A negative length from the in-place formatter means the text did not fit, so the
        // string-returning formatter is used instead.
        const auto setNumber = [&](int col, qsizetype n, auto slow) {
            if (n >= 0)
                m.SetCell(col, row, QStringView(text, n));
            else
                m.SetCell(col, row, slow());
        };
        setNumber(2, formatNTo(text, 64, olStart, 12, 0, loc), [&] { return formatN(olStart, 12, 0, loc); });
        setNumber(3, formatNTo(text, 64, double(olLength), 12, 0, loc),
                  [&] { return formatN(double(olLength), 12, 0, loc); });
        setNumber(4, formatFixed4_1To(text, 64, est, loc), [&] { return formatFixed4_1(est, loc); });
    };

    if (index) {
        // The index read the positions and cM already.
        for (const OverlapIndex::Hit& h : index->overlappingSegments(t, R))
            consider(h.row, h.start, h.end, h.cm);
        return;
    }
    // Without an index each reference reads every row, costing one pass over the table per
    // reference.
    for (int C = 1; C < t.RowCount(); ++C) {
        if (C == R || chromosomeText(t, C) != refText)
            continue;
        const Segment cand = readSegment(t, C, loc);
        if (cand.start && cand.end && overlaps(*ref.start, *ref.end, *cand.start, *cand.end))
            consider(C, *cand.start, *cand.end, readCMOrZero(t, C, loc));
    }
}

} // namespace velt
