#include "analysis/Pipeline.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include <QHash>

#include "analysis/Overlaps.h"
#include "colours/Painting.h"
#include "state/Host.h"
#include "state/LongPass.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt {

namespace {

void setStatus(SharedState& s, Host& host, const char* text, bool pump = true)
{
    s.MainForm.lblStatus = QString::fromLatin1(text);
    host.statusChanged();
    if (pump)
        host.processEvents();
}

} // namespace

void BuildNameList(SharedState& s, LongPass* pass)
{
    const Grid& g = s.tmsGrid;
    const int count = g.RowCount() - 1;
    s.NameList.build(
        count,
        [&](int i) {
            if (pass)
                pass->step(i, count);
            return g.CellView(ColName, i + 1);
        },
        [&](int i) { return RowName(g, i + 1); });
}

void UpdateChromosomeLengths(SharedState& s)
{
    const Grid& g = s.tmsGrid;
    for (int row = 1; row < g.RowCount(); ++row) {
        const int c = ChromosomeNumber(g.CellView(ColChr, row));
        if (c <= 0)
            continue;
        const std::optional<int> e = readPosition(g.CellView(ColEnd, row), s.LocaleFormat);
        if (e && *e > s.ChromosomeLength[c])
            s.ChromosomeLength[c] = *e;
    }
}

void IndexChromosomeRows(SharedState& s)
{
    // Entries of chromosomes that have no rows now must not keep an earlier file's rows.
    s.ChromosomeLastRow.fill(0);
    s.ChromosomeLastRow[0] = 1;
    const Grid& g = s.tmsGrid;
    for (int row = 1; row < g.RowCount(); ++row) {
        const int c = ChromosomeNumber(g.CellView(ColChr, row));
        if (c > 0)
            s.ChromosomeLastRow[c] = row;
    }
}

// A row matches when another row of the same chromosome text overlaps it by the overlap
// rule (`overlaps`); rows whose positions do not read overlap nothing.
// Rows are grouped by chromosome text and swept in start order, so the pass is O(n log n)
// instead of comparing every pair of a chromosome.
void MarkOverlaps(SharedState& s, Host& host)
{
    LongPass pass(host, LongPass::Unit::Rows);
    Grid& g = s.tmsGrid;
    const int rows = g.RowCount();
    struct Seg {
        int start, end, row;
    };
    // Rows of one chromosome text mostly follow each other: the last group is tried first.
    QHash<QString, int> groupOf;
    std::vector<std::vector<Seg>> groups;
    QString lastText;
    int last = -1;
    for (int row = 1; row < rows; ++row) {
        const std::optional<int> a = readPosition(g.CellView(ColStart, row), s.LocaleFormat);
        const std::optional<int> b = readPosition(g.CellView(ColEnd, row), s.LocaleFormat);
        if (!a || !b || *a >= *b)
            continue; // unreadable or empty: overlaps nothing
        const QStringView text = chromosomeTextView(g, row);
        if (last < 0 || text != lastText) {
            lastText = text.toString();
            auto it = groupOf.constFind(lastText);
            if (it == groupOf.constEnd()) {
                it = groupOf.insert(lastText, int(groups.size()));
                groups.emplace_back();
            }
            last = it.value();
        }
        groups[std::size_t(last)].push_back(Seg{*a, *b, row});
    }
    std::vector<char> matching(rows, 0);
    constexpr std::uint32_t none = UINT32_MAX;
    for (std::vector<Seg>& v : groups) {
        std::sort(v.begin(), v.end(), [](const Seg& x, const Seg& y) { return x.start < y.start; });
        const std::size_t n = v.size();
        // Over each prefix of the start order: the segment reaching furthest, the one reaching
        // furthest after it (to leave a row itself out), and the one reaching furthest of
        // those starting above 0. A row overlaps some segment if and only if it overlaps the
        // one of these that the rule favours most, so the rule decides with that one alone.
        const std::size_t firstPositive =
            std::partition_point(v.begin(), v.end(), [](const Seg& x) { return x.start <= 0; }) - v.begin();
        std::vector<std::uint32_t> best(n), second(n), bestPositive(n);
        int bestEnd = INT_MIN, secondEnd = INT_MIN, positiveEnd = INT_MIN;
        std::uint32_t b = none, b2 = none, bp = none;
        for (std::size_t k = 0; k < n; ++k) {
            const int e = v[k].end;
            if (e > bestEnd) {
                b2 = b;
                secondEnd = bestEnd;
                b = std::uint32_t(k);
                bestEnd = e;
            } else if (e > secondEnd) {
                b2 = std::uint32_t(k);
                secondEnd = e;
            }
            if (k >= firstPositive && e > positiveEnd) {
                bp = std::uint32_t(k);
                positiveEnd = e;
            }
            best[k] = b;
            second[k] = b2;
            bestPositive[k] = bp;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Seg& r = v[i];
            // Candidates start before r ends: a prefix of the sorted list, r among them.
            const std::size_t k = std::lower_bound(v.begin(), v.end(), r.end,
                                                   [](const Seg& x, int e) { return x.start < e; })
                                  - v.begin() - 1;
            // Starting above 0, r needs a partner reaching past its start; starting at or
            // below 0, a partner starting above 0.
            const std::uint32_t partner = r.start > 0 ? (best[k] == i ? second[k] : best[k]) : bestPositive[k];
            if (partner != none && overlaps(r.start, r.end, v[partner].start, v[partner].end))
                matching[r.row] = 1;
        }
    }

    // Each name's total is formatted once; the cells share that text.
    std::vector<QString> totals(s.NameList.count());
    std::vector<char> formatted(totals.size(), 0);
    const QString noMatch = QStringLiteral("X");
    for (int row = 1; row < rows; ++row) {
        pass.step(row, rows);
        if (!matching[row]) {
            g.SetCell(ColTotal, row, noMatch);
            continue;
        }
        const int i = RowNameIndex(s.NameList, g, row);
        if (i < 0) {
            g.SetCell(ColTotal, row, formatN(0, 2, 2, s.LocaleFormat));
            continue;
        }
        if (!formatted[i]) {
            totals[i] = formatN(i < int(s.NameTotalCM.size()) ? s.NameTotalCM[i] : 0.0f, 2, 2, s.LocaleFormat);
            formatted[i] = 1;
        }
        g.SetCell(ColTotal, row, totals[i]);
    }
}

void DeleteNonMatching(SharedState& s)
{
    Grid& g = s.tmsGrid;
    std::vector<int> doomed;
    for (int row = g.RowCount() - 1; row >= 1; --row)
        if (isNonMatching(g, row))
            doomed.push_back(row);
    g.DeleteRows(doomed);
}

void ProcessFile(SharedState& s, Host& host)
{
    if (!s.DataLoaded || s.DataProcessed)
        return;
    Grid& g = s.tmsGrid;
    setStatus(s, host, "Creating name list...");
    GridUpdate bracket(g);
    BusyPump pump(g, host); // the sorts and the reads below repaint as they go

    {
        LongPass pass(host, LongPass::Unit::Rows);
        BuildNameList(s, &pass);
    }
    s.NameTotalCM.assign(std::size_t(s.NameList.count()), 0.0f);

    // The segments count toward their names' totals smallest first, before the threshold
    // can remove them; X segments never count. The order matters only for the float sums,
    // so each name's sizes are gathered and sorted on their own rather than every row moved
    // or the whole file sorted. A cM cell that does not read counts as 0 (and so falls below
    // any positive threshold).
    setStatus(s, host, "Sorting by segment size...");
    const int rows = g.RowCount();
    struct Sized {
        int name;
        double cm;
    };
    std::vector<Sized> sized;
    sized.reserve(std::size_t(std::max(0, rows - 1)));
    std::vector<int> below;
    std::vector<int> firstOf(s.NameList.count() + 1, 0);
    for (int row = 1; row < rows; ++row) {
        const std::optional<double> read = readCM(g.CellView(ColCM, row), s.LocaleFormat);
        const float v = read ? float(*read) : 0.0f;
        if (v < s.Threshold)
            below.push_back(row);
        if (read && *read != 0 && chromosomeTextView(g, row) != QLatin1String("X")) {
            const int name = RowNameIndex(s.NameList, g, row);
            if (name >= 0) {
                sized.push_back(Sized{name, *read});
                ++firstOf[std::size_t(name) + 1];
            }
        }
    }
    std::partial_sum(firstOf.begin(), firstOf.end(), firstOf.begin());
    std::vector<double> sizes(sized.size());
    {
        std::vector<int> at(firstOf.begin(), firstOf.end() - 1);
        for (const Sized& z : sized)
            sizes[std::size_t(at[std::size_t(z.name)]++)] = z.cm;
    }
    std::vector<Sized>().swap(sized);

    if (s.Threshold < 8.0f)
        setStatus(s, host, "Removing segments below threshold...", false);
    host.processEvents();
    for (int i = 0; i < s.NameList.count(); ++i) {
        const auto from = sizes.begin() + firstOf[std::size_t(i)], to = sizes.begin() + firstOf[std::size_t(i) + 1];
        std::sort(from, to);
        float total = 0.0f;
        for (auto it = from; it != to; ++it)
            total = total + float(*it);
        s.NameTotalCM[std::size_t(i)] = total;
    }
    g.DeleteRows(below);

    setStatus(s, host, "Sorting remaining data...");
    g.SortIndexes = {{ColChr, SortDirection::Ascending},
                     {ColStart, SortDirection::Ascending},
                     {ColEnd, SortDirection::Ascending}};
    const bool multi = g.MultiColumn;
    g.MultiColumn = true;
    g.SortIndexed();
    g.MultiColumn = multi;

    UpdateChromosomeLengths(s);
    IndexChromosomeRows(s);

    setStatus(s, host, "Identifying overlaps...", false);
    MarkOverlaps(s, host);

    if (s.MainForm.Settings.DeleteRows)
        DeleteNonMatching(s);

    if (!s.CustomColors || !ApplyColorFile(s, host))
        BuildColorList(s);
    PaintNameColors(s);

    FormatTableNumbers(g, s.LocaleFormat);

    int nonMatching = 0;
    for (int row = 1; row < g.RowCount(); ++row)
        nonMatching += isNonMatching(g, row) ? 1 : 0;
    const int records = g.RowCount() - 1;
    const int matching = records - nonMatching;
    bracket.end();
    g.SetSelection(CellRange{0, 1, SegmentColumns - 1, 1});

    if (nonMatching > 0)
        s.MainForm.lblStatus = QString::number(matching) + QStringLiteral(" matches for ") + QString::number(records)
                      + QStringLiteral(" records");
    else
        s.MainForm.lblStatus = QString::number(matching) + QStringLiteral(" records");
    host.statusChanged();
    s.DataProcessed = true;
    Q_EMIT s.doc.processed();
}

} // namespace velt
