#pragma once

// The overlap computation for one reference segment: every other segment of the same
// chromosome text that overlaps it becomes a match row of the match list.

#include <vector>

#include <QHash>
#include <QLocale>
#include <QString>

namespace velt {

struct SharedState;
class Grid;

// The overlap rule: two segments of one chromosome overlap when the later start lies before
// the earlier end and above 0. An empty or reversed segment overlaps nothing. The marking,
// the index and the scan all decide by this.
constexpr bool overlaps(int aStart, int aEnd, int bStart, int bEnd)
{
    const int start = aStart > bStart ? aStart : bStart;
    const int end = aEnd < bEnd ? aEnd : bEnd;
    return start > 0 && end > start;
}

// The segments of a table grouped by exact chromosome text, each group sorted by start
// with a max-end tree over it, so that a scan visits only the segments that overlap.
// Valid until the table's rows change.
class OverlapIndex {
public:
    OverlapIndex(const Grid& grid, const QLocale& locale);
    // The segments (by ascending row) that overlap row's by the overlap rule, row itself
    // left out, with their positions and cM (0 when unreadable) as the index read them.
    struct Hit {
        int row, start, end;
        float cm;
    };
    std::vector<Hit> overlappingSegments(const Grid& grid, int row) const;

private:
    struct Group {
        std::vector<int> starts, ends, rows; // sorted by start, then row
        std::vector<float> cms;
        std::vector<int> tree;               // max end per node, 1-based heap layout
        int leaves = 0;
    };
    void collect(const Group& g, int node, int lo, int hi, int lastIndex, int minEnd,
                 std::vector<int>& out) const;
    QHash<QString, Group> m_groups;
    const QLocale& m_locale;
};

class MatchRecords;

// Writes one match row per segment overlapping reference row R into MatchGrid, MatchRow
// counting the rows written: as cells, or as records when given them (the bulk lists).
// With an index the candidates come from it; without one every row of the table is tried.
// Both give the same rows, in row order.
void ScanMatches(SharedState& state, int referenceRow, const OverlapIndex* index = nullptr,
                 MatchRecords* records = nullptr);

// The estimated cM of an overlap: the smaller segment's cM pro-rated by its overlapped share.
float estimateCM(int refStart, int refEnd, float refCM, int candStart, int candEnd, float candCM,
                 int overlapLength);

} // namespace velt
