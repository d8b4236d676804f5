#include "icw/ICW.h"

#include <algorithm>
#include <deque>

#include <QFileInfo>
#include <QLocale>

#include "datafiles/Import.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
#include "platform/NumberText.h"
#include "state/Host.h"
#include "state/LongPass.h"
#include "state/Numbers.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt {

namespace {

constexpr int kMinNameLength = 4;

int headerColumn(const Grid& icw, std::initializer_list<const char*> titles, int fallback)
{
    for (int col = 0; col < icw.ColumnCount(); ++col) {
        const QString cell = trimControls(icw.Cell(col, 1));
        for (const char* t : titles)
            if (cell.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                return col;
    }
    return fallback;
}

// The segment rows re-read into tmsGrid2: their distinct names and each row's name.
struct RereadNames {
    std::vector<QString> distinct;
    std::vector<int> ofRow; // row h (from 1) at index h - 1
};

// Re-reads the loaded segment file into tmsGrid2 as the import left it: match name in
// column 0, chromosome to SNPs in 1 to 5, names trimmed and decoded as the import decodes
// them, cM in the locale's form when the import rewrote it. The other cells are trimmed
// as they are copied into the table: most rows are never copied.
RereadNames rereadSegmentRows(SharedState& s)
{
    Grid& g = s.tmsGrid2;
    GridUpdate update(g);
    g.LoadFromCSV(s.DataFilePath);
    const bool throughAnsi = g.LastLoadEncoding() == Grid::TextEncoding::Ansi;
    // FTDNA's 2023 export has no tester column to delete.
    if (recogniseHeader(g) != SegmentLayout::FTDNA2023)
        g.DeleteColumn(0);
    g.DeleteRow(1);

    // A file of a million rows holds some ten thousand names and two dozen chromosome
    // texts: each is normalised once and the rows share the result.
    RereadNames names;
    names.ofRow.reserve(std::size_t(std::max(0, g.RowCount() - 1)));
    // Keyed by copies of the raw texts, looked up through views of the cells: a name cell
    // can be rewritten below, and a short one has no string of its own to share.
    QHash<QString, int> byRaw;
    QHash<QString, int> byName;
    byRaw.reserve(std::min(g.RowCount() / 8 + 16, 1 << 16)); // room for a file's matches
    byName.reserve(std::min(g.RowCount() / 8 + 16, 1 << 16));
    std::vector<bool> changed; // per raw spelling: its normalised name differs
    std::vector<int> rawToName;
    QString lastRaw;
    int lastRawId = -1;
    for (int row = 1; row < g.RowCount(); ++row) {
        const QStringView raw = g.CellView(ColName, row);
        // The rows of one match mostly follow each other, and the reader shares the text of
        // a repeated cell: most rows are settled by one comparison.
        int rawId;
        if (lastRawId >= 0 && (lastRaw.constData() == raw.data() || QStringView(lastRaw) == raw)) {
            rawId = lastRawId;
        } else if (auto it = byRaw.constFind(QString::fromRawData(raw.data(), raw.size()));
                   it != byRaw.constEnd()) {
            rawId = *it;
            lastRaw = it.key();
        } else {
            QString rawText = raw.toString();
            QString name = normaliseName(rawText, s.DecodeNamesAsUtf8, throughAnsi);
            rawId = int(rawToName.size());
            changed.push_back(name != rawText);
            byRaw.insert(rawText, rawId);
            lastRaw = std::move(rawText);
            auto n = byName.constFind(name);
            if (n == byName.constEnd()) {
                rawToName.push_back(int(names.distinct.size()));
                byName.insert(name, int(names.distinct.size()));
                names.distinct.push_back(std::move(name));
            } else {
                rawToName.push_back(*n);
            }
        }
        lastRawId = rawId;
        const int nameId = rawToName[std::size_t(rawId)];
        names.ofRow.push_back(nameId);
        if (changed[std::size_t(rawId)])
            g.SetCell(ColName, row, names.distinct[std::size_t(nameId)]);
    }
    rewriteDecimalSeparator(g, 1, s.LocaleFormat);
    return names;
}

void trimRecords(SharedState& s)
{
    Grid& icw = s.tmsICW;
    GridUpdate update(icw);
    const bool decode = s.DecodeNamesAsUtf8 && icw.LastLoadEncoding() == Grid::TextEncoding::Ansi;
    for (int r = 1; r < icw.RowCount(); ++r) {
        for (int f = 0; f <= 3; ++f) {
            QString text = trimControls(icw.Cell(f, r));
            if (decode)
                text = decodeNameAsUtf8(text);
            if (text != icw.Cell(f, r))
                icw.SetCell(f, r, std::move(text));
        }
    }
}

} // namespace

ICWNumberFields findICWNumberFields(const Grid& icw)
{
    ICWNumberFields f;
    f.sharedCM = headerColumn(icw, {"Shared cM", "Shared DNA"}, f.sharedCM);
    f.longestBlock = headerColumn(icw, {"Longest Block"}, f.longestBlock);
    return f;
}

bool isICWNumber(const QString& text)
{
    static const QLocale point = QLocale::c();
    if (readNumber(text, point))
        return true;
    QString commaless = text;
    commaless.replace(u',', u'.');
    return commaless != text && readNumber(commaless, point).has_value();
}

bool ICWFileValid(SharedState& s, Host& host, const ICWNumberFields& fields)
{
    bool proceed = true;
    if (s.tmsICW.RowCount() > s.tmsGrid.RowCount())
        proceed = host.dialogs().question(QStringLiteral("Possible data file mismatch; proceed?"),
                                          QuestionKind::Warning);
    const Grid& icw = s.tmsICW;
    if (icw.Cell(0, 1).isEmpty())
        return false;
    return isICWNumber(icw.Cell(fields.sharedCM, 1)) && isICWNumber(icw.Cell(fields.longestBlock, 1)) && proceed;
}

bool icwNameMatches(const QString& icwName, const QString& segmentName)
{
    return icwName.size() >= kMinNameLength && segmentName.size() >= kMinNameLength
           && icwName.toUpper().contains(segmentName.toUpper());
}

// ---------------------------------------------------------------- matcher

ICWMatcher::ICWMatcher(const std::vector<QString>& segmentNames, const std::vector<QString>* records)
{
    std::vector<QString> distinct;
    std::vector<int> ofRow;
    ofRow.reserve(segmentNames.size());
    QHash<QString, int> ids;
    for (const QString& name : segmentNames) {
        auto it = ids.constFind(name);
        if (it == ids.constEnd()) {
            it = ids.insert(name, int(distinct.size()));
            distinct.push_back(name);
        }
        ofRow.push_back(*it);
    }
    build(distinct, ofRow, records);
}

ICWMatcher::ICWMatcher(const std::vector<QString>& distinctNames, const std::vector<int>& nameOfRow,
                       const std::vector<QString>* records)
{
    build(distinctNames, nameOfRow, records);
}

namespace {

std::size_t edgeSlot(quint64 key, std::size_t mask)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

// Four code units in one key.
quint64 gramAt(const QString& s, qsizetype i)
{
    const ushort* u = s.utf16() + i;
    return quint64(u[0]) | quint64(u[1]) << 16 | quint64(u[2]) << 32 | quint64(u[3]) << 48;
}

} // namespace

int ICWMatcher::child(int node, char16_t c) const
{
    const quint64 key = (quint64(node) << 16 | c) + 1;
    for (std::size_t i = edgeSlot(key, m_edgeMask);; i = (i + 1) & m_edgeMask) {
        const Edge& e = m_edges[i];
        if (e.key == key)
            return e.child;
        if (e.key == 0)
            return -1;
    }
}

int ICWMatcher::addChild(int node, char16_t c)
{
    const quint64 key = (quint64(node) << 16 | c) + 1;
    std::size_t i = edgeSlot(key, m_edgeMask);
    for (; m_edges[i].key != 0; i = (i + 1) & m_edgeMask)
        if (m_edges[i].key == key)
            return m_edges[i].child;
    Node n;
    n.parent = node;
    n.depth = m_nodes[std::size_t(node)].depth + 1;
    n.c = c;
    m_nodes.push_back(n);
    m_edges[i] = Edge{key, int(m_nodes.size()) - 1};
    return int(m_nodes.size()) - 1;
}

void ICWMatcher::build(const std::vector<QString>& distinctNames, const std::vector<int>& nameOfRow,
                       const std::vector<QString>* records)
{
    // With the records known, a name holding a run of units found in no record can match
    // none: most of a big file's names (tens of thousands) are left out that way. Runs of
    // eight units (hashed; a collision only keeps a name) for names that long, of four for
    // shorter ones.
    std::vector<quint64> grams4, grams8;
    if (records) {
        for (const QString& r : *records) {
            if (r.size() < kMinNameLength)
                continue;
            const QString upper = r.toUpper();
            for (qsizetype i = 0; i + 4 <= upper.size(); ++i)
                grams4.push_back(gramAt(upper, i));
            for (qsizetype i = 0; i + 8 <= upper.size(); ++i)
                grams8.push_back(gramAt(upper, i) * 0x9E3779B97F4A7C15ull ^ gramAt(upper, i + 4));
        }
        for (std::vector<quint64>* g : {&grams4, &grams8}) {
            std::sort(g->begin(), g->end());
            g->erase(std::unique(g->begin(), g->end()), g->end());
        }
    }
    const auto possible = [&](const QString& upper) {
        const bool longName = upper.size() >= 8;
        const std::vector<quint64>& grams = longName ? grams8 : grams4;
        const qsizetype width = longName ? 8 : 4;
        for (qsizetype i = 0; i + width <= upper.size(); ++i) {
            const quint64 key = longName ? gramAt(upper, i) * 0x9E3779B97F4A7C15ull ^ gramAt(upper, i + 4)
                                         : gramAt(upper, i);
            if (!std::binary_search(grams.begin(), grams.end(), key))
                return false;
        }
        return true;
    };

    // Names shorter than four characters never match; names equal once upper-cased are one
    // pattern.
    std::vector<QString> patterns;
    std::vector<int> patternOf(distinctNames.size(), -1);
    QHash<QString, int> byUpper;
    byUpper.reserve(qsizetype(distinctNames.size()));
    std::size_t units = 0;
    for (std::size_t d = 0; d < distinctNames.size(); ++d) {
        if (distinctNames[d].size() < kMinNameLength)
            continue;
        QString upper = distinctNames[d].toUpper();
        if (records && !possible(upper))
            continue;
        auto it = byUpper.constFind(upper);
        if (it == byUpper.constEnd()) {
            it = byUpper.insert(upper, int(patterns.size()));
            units += std::size_t(upper.size());
            patterns.push_back(std::move(upper));
        }
        patternOf[d] = *it;
    }

    // Rows per pattern, in file order, counted first so that they lie in one array.
    m_firstRow.assign(patterns.size() + 1, 0);
    for (int name : nameOfRow)
        if (patternOf[std::size_t(name)] >= 0)
            ++m_firstRow[std::size_t(patternOf[std::size_t(name)]) + 1];
    for (std::size_t p = 1; p < m_firstRow.size(); ++p)
        m_firstRow[p] += m_firstRow[p - 1];
    m_rows.assign(std::size_t(m_firstRow.back()), 0);
    std::vector<int> next(m_firstRow.begin(), m_firstRow.end() - 1);
    for (std::size_t row = 0; row < nameOfRow.size(); ++row) {
        const int p = patternOf[std::size_t(nameOfRow[row])];
        if (p >= 0)
            m_rows[std::size_t(next[std::size_t(p)]++)] = int(row);
    }
    m_seen.assign(patterns.size(), -1);

    // The trie.
    std::size_t capacity = 16;
    while (capacity < 2 * units + 2)
        capacity *= 2;
    m_edges.assign(capacity, Edge{});
    m_edgeMask = capacity - 1;
    m_nodes.clear();
    m_nodes.reserve(units + 1);
    m_nodes.emplace_back(); // the root
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        int node = 0;
        for (QChar c : patterns[p])
            node = addChild(node, c.unicode());
        m_nodes[std::size_t(node)].pattern = int(p);
    }

    // Fail links in order of depth: a node's fail is the longest proper suffix of its text
    // that is also a node; dict the nearest node down that chain where a pattern ends.
    int maxDepth = 0;
    for (const Node& n : m_nodes)
        maxDepth = std::max(maxDepth, n.depth);
    std::vector<int> byDepth(std::size_t(maxDepth) + 2, 0);
    for (const Node& n : m_nodes)
        ++byDepth[std::size_t(n.depth) + 1];
    for (std::size_t d = 1; d < byDepth.size(); ++d)
        byDepth[d] += byDepth[d - 1];
    std::vector<int> order(m_nodes.size());
    for (int i = 0; i < int(m_nodes.size()); ++i)
        order[std::size_t(byDepth[std::size_t(m_nodes[std::size_t(i)].depth)]++)] = i;
    for (int i : order) {
        Node& n = m_nodes[std::size_t(i)];
        if (n.parent <= 0) {
            n.fail = 0; // the root, and nodes of depth one
            continue;
        }
        int f = m_nodes[std::size_t(n.parent)].fail;
        int target;
        while ((target = child(f, n.c)) < 0 && f != 0)
            f = m_nodes[std::size_t(f)].fail;
        n.fail = target < 0 ? 0 : target;
        const Node& t = m_nodes[std::size_t(n.fail)];
        n.dict = t.pattern >= 0 ? n.fail : t.dict;
    }
}

void ICWMatcher::match(const QString& icwName, std::vector<int>& rows)
{
    rows.clear();
    if (icwName.size() < kMinNameLength || m_seen.empty())
        return;
    ++m_call;
    std::vector<int> found;
    int node = 0;
    for (QChar ch : icwName.toUpper()) {
        const char16_t c = ch.unicode();
        int next;
        while ((next = child(node, c)) < 0 && node != 0)
            node = m_nodes[std::size_t(node)].fail;
        node = next < 0 ? 0 : next;
        for (int n = m_nodes[std::size_t(node)].pattern >= 0 ? node : m_nodes[std::size_t(node)].dict; n >= 0;
             n = m_nodes[std::size_t(n)].dict) {
            const int p = m_nodes[std::size_t(n)].pattern;
            if (m_seen[std::size_t(p)] != m_call) {
                m_seen[std::size_t(p)] = m_call;
                found.push_back(p);
            }
        }
    }
    for (int p : found)
        rows.insert(rows.end(), m_rows.begin() + m_firstRow[std::size_t(p)],
                    m_rows.begin() + m_firstRow[std::size_t(p) + 1]);
    // Each row belongs to one pattern, so the merge has no duplicates to drop.
    if (found.size() > 1)
        std::sort(rows.begin(), rows.end());
}

// ---------------------------------------------------------------- command

bool applyICWFile(SharedState& s, Host& host, const QString& path)
{
    // What a stopped matching puts back: the table was never touched.
    const QString captionBefore = s.MainForm.Caption;
    const bool processedBefore = s.DataProcessed;
    const bool deleteRowsBefore = s.MainForm.Settings.DeleteRows;

    Q_EMIT s.doc.dataLoaded(); // drawings of the current rows close
    s.ICWFilePath = path;
    s.MainForm.Caption = QStringLiteral("FTDNA In-Common-With results: ") + QFileInfo(path).fileName();
    s.DataProcessed = false;
    Q_EMIT s.doc.settingsChanged();

    ICWNumberFields fields;
    {
        GridUpdate update(s.tmsICW);
        s.tmsICW.LoadFromCSV(path);
        fields = findICWNumberFields(s.tmsICW);
        s.tmsICW.DeleteRow(1);
    }
    if (!ICWFileValid(s, host, fields)) {
        host.dialogs().message(QStringLiteral("Invalid ICW file"));
        s.MainForm.lblStatus.clear();
        host.statusChanged();
        Q_EMIT s.doc.settingsChanged();
        return false;
    }
    s.MainForm.Settings.DeleteRows = true;
    Q_EMIT s.doc.settingsChanged();

    const RereadNames names = rereadSegmentRows(s);
    trimRecords(s);

    const Grid& seg = s.tmsGrid2;
    const Grid& icw = s.tmsICW;
    std::vector<QString> records;
    records.reserve(std::size_t(std::max(0, icw.RowCount() - 1)));
    for (int r = 1; r < icw.RowCount(); ++r)
        records.push_back(icw.Cell(0, r));
    ICWMatcher matcher(names.distinct, names.ofRow, &records);
    // Columns 1 to 5 of the re-read rows; wider files do not spill into Total.
    const int lastCol = std::min(seg.ColumnCount() - 1, int(ColSNPs));
    const bool parse = s.MainForm.Settings.ParseICW;

    // The rows to write, as (record's name, re-read row): the table is left untouched until
    // the matching has run to its end.
    std::vector<QString> recordNames;
    std::vector<std::pair<int, int>> picked;
    bool stopped = false;
    {
        LongPass pass(host, LongPass::Unit::Records, LongPass::Cancel::Yes);
        const int records = icw.RowCount();
        std::vector<int> rows;
        for (int r = 1; r < records; ++r) {
            if (!pass.step(r, records)) {
                stopped = true;
                break;
            }
            matcher.match(icw.Cell(0, r), rows);
            if (rows.empty())
                continue;
            recordNames.push_back(parse ? icw.Cell(3, r) + QStringLiteral(", ") + icw.Cell(1, r) + u' ' + icw.Cell(2, r)
                                        : icw.Cell(0, r));
            for (int row : rows)
                picked.emplace_back(int(recordNames.size()) - 1, row + 1);
        }
    }
    if (stopped) {
        s.MainForm.Caption = captionBefore;
        s.DataProcessed = processedBefore;
        s.MainForm.Settings.DeleteRows = deleteRowsBefore;
        s.MainForm.lblStatus = QStringLiteral("In-common-with filter stopped; the table is unchanged");
        host.statusChanged();
        Q_EMIT s.doc.settingsChanged();
        return false;
    }
    Grid& table = s.tmsGrid;
    GridUpdate update(table);
    table.SetRowCount(1); // frees the old rows in one pass; Clear then empties the header row
    table.Clear();
    table.SetRowCount(int(picked.size()) + 1);
    int to = 1;
    for (const auto& [record, from] : picked) {
        table.SetCell(ColName, to, recordNames[std::size_t(record)]); // the record's rows share its name
        for (int c = 1; c <= lastCol; ++c)
            table.SetCell(c, to, trimBlanks(seg.CellView(c, from)));
        ++to;
    }
    if (table.ColumnCount() < SegmentColumns)
        table.SetColumnCount(SegmentColumns);
    update.end();
    SetTableHeaders(table);

    s.MainForm.Settings.Output = OutputMode::ToBrowser;
    s.MainForm.MMFileICWEnabled = false;
    Q_EMIT s.doc.settingsChanged();
    return true;
}

void MMFileICWClick(SharedState& s, Host& host)
{
    FileDialogOptions options;
    options.title = QStringLiteral("Open FTDNA In-Common-With file");
    options.filter = openDialogFilter();
    options.defaultSuffix = QStringLiteral("csv");
    if (!s.ICWFilePath.isEmpty()) {
        const QFileInfo info(s.ICWFilePath);
        options.directory = info.path();
        options.fileName = info.fileName();
    }
    const std::optional<FileChoice> choice = host.dialogs().openFile(options);
    if (!choice || !QFileInfo::exists(choice->path)
        || QFileInfo(choice->path).suffix().toUpper() != QLatin1String("CSV"))
        return;
    applyICWFile(s, host, choice->path);
}

} // namespace velt
