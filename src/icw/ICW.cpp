#include "icw/ICW.h"

#include <algorithm>
#include <deque>

#include <QFileInfo>
#include <QLocale>

#include "datafiles/Import.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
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

// Re-reads the loaded segment file into tmsGrid2 as the import left it: match name in
// column 0, chromosome to SNPs in 1 to 5, names and chromosomes trimmed, names decoded as
// the import decodes them, cM in the locale's form when the import rewrote it.
void rereadSegmentRows(SharedState& s)
{
    Grid& g = s.tmsGrid2;
    GridUpdate update(g);
    g.LoadFromCSV(s.DataFilePath);
    const bool throughAnsi = g.LastLoadEncoding() == Grid::TextEncoding::Ansi;
    // FTDNA's 2023 export has no tester column to delete.
    if (recogniseHeader(g) != SegmentLayout::FTDNA2023)
        g.DeleteColumn(0);
    g.DeleteRow(1);
    QString lastRaw, lastName;
    bool haveLast = false;
    for (int row = 1; row < g.RowCount(); ++row) {
        const QString& raw = g.Cell(ColName, row);
        // Rows of one match usually follow each other: decode each run of a name once.
        if (!haveLast || raw != lastRaw) {
            lastRaw = raw;
            lastName = normaliseName(raw, s.DecodeNamesAsUtf8, throughAnsi);
            haveLast = true;
        }
        if (lastName != raw)
            g.SetCell(ColName, row, lastName);
        const QString& chr = g.Cell(ColChr, row);
        if (!chr.isEmpty() && (chr.front().unicode() <= ' ' || chr.back().unicode() <= ' '))
            g.SetCell(ColChr, row, trimControls(chr));
    }
    rewriteDecimalSeparator(g, 1, s.LocaleFormat);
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

ICWMatcher::ICWMatcher(const std::vector<QString>& segmentNames)
{
    m_nodes.emplace_back(); // the root
    QHash<QString, int> byRaw, byUpper;
    const QString* last = nullptr;
    int lastPattern = -1;
    for (int row = 0; row < int(segmentNames.size()); ++row) {
        const QString& name = segmentNames[std::size_t(row)];
        if (name.size() < kMinNameLength)
            continue;
        int pattern;
        if (last && (last->constData() == name.constData() || *last == name)) {
            pattern = lastPattern;
        } else {
            auto raw = byRaw.constFind(name);
            if (raw != byRaw.constEnd()) {
                pattern = *raw;
            } else {
                const QString upper = name.toUpper();
                auto up = byUpper.constFind(upper);
                if (up != byUpper.constEnd()) {
                    pattern = *up;
                } else {
                    pattern = int(m_patternRows.size());
                    m_patternRows.emplace_back();
                    byUpper.insert(upper, pattern);
                    int node = 0;
                    for (QChar c : upper) {
                        const quint64 key = quint64(node) << 16 | c.unicode();
                        auto e = m_edges.constFind(key);
                        if (e != m_edges.constEnd()) {
                            node = *e;
                        } else {
                            m_nodes.emplace_back();
                            const int next = int(m_nodes.size()) - 1;
                            m_edges.insert(key, next);
                            node = next;
                        }
                    }
                    m_nodes[std::size_t(node)].pattern = pattern;
                }
                byRaw.insert(name, pattern);
            }
            last = &name;
            lastPattern = pattern;
        }
        m_patternRows[std::size_t(pattern)].push_back(row);
    }
    m_seen.assign(m_patternRows.size(), -1);

    // Fail links breadth first: a node's fail is the longest proper suffix that is a node.
    std::vector<std::vector<std::pair<char16_t, int>>> children(m_nodes.size());
    for (auto it = m_edges.constBegin(); it != m_edges.constEnd(); ++it)
        children[std::size_t(it.key() >> 16)].emplace_back(char16_t(it.key() & 0xFFFF), it.value());
    std::deque<int> queue;
    for (const auto& [c, next] : children[0]) {
        m_nodes[std::size_t(next)].fail = 0;
        queue.push_back(next);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [c, next] : children[std::size_t(node)]) {
            int f = m_nodes[std::size_t(node)].fail;
            int target;
            while ((target = child(f, c)) < 0 && f != 0)
                f = m_nodes[std::size_t(f)].fail;
            if (target < 0 || target == next)
                target = 0;
            Node& n = m_nodes[std::size_t(next)];
            n.fail = target;
            const Node& t = m_nodes[std::size_t(target)];
            n.dict = t.pattern >= 0 ? target : t.dict;
            queue.push_back(next);
        }
    }
}

int ICWMatcher::child(int node, char16_t c) const
{
    auto e = m_edges.constFind(quint64(node) << 16 | c);
    return e == m_edges.constEnd() ? -1 : *e;
}

void ICWMatcher::match(const QString& icwName, std::vector<int>& rows)
{
    rows.clear();
    if (icwName.size() < kMinNameLength || m_patternRows.empty())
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
    for (int p : found) {
        const std::vector<int>& r = m_patternRows[std::size_t(p)];
        rows.insert(rows.end(), r.begin(), r.end());
    }
    // Each row belongs to one distinct name, so the merge has no duplicates to drop.
    if (found.size() > 1)
        std::sort(rows.begin(), rows.end());
}

// ---------------------------------------------------------------- command

bool applyICWFile(SharedState& s, Host& host, const QString& path)
{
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

    rereadSegmentRows(s);
    trimRecords(s);

    const Grid& seg = s.tmsGrid2;
    const Grid& icw = s.tmsICW;
    std::vector<QString> names;
    names.reserve(std::size_t(std::max(0, seg.RowCount() - 1)));
    for (int h = 1; h < seg.RowCount(); ++h)
        names.push_back(seg.Cell(ColName, h));
    ICWMatcher matcher(names);
    // Columns 1 to 5 of the re-read rows; wider files do not spill into Total.
    const int lastCol = std::min(seg.ColumnCount() - 1, int(ColSNPs));
    const bool parse = s.MainForm.Settings.ParseICW;

    Grid& table = s.tmsGrid;
    GridUpdate update(table);
    table.Clear();
    table.SetRowCount(1);
    {
        LongPass pass(host, LongPass::Unit::Records);
        const int records = icw.RowCount();
        std::vector<int> rows;
        for (int r = 1; r < records; ++r) {
            pass.step(r, records);
            matcher.match(icw.Cell(0, r), rows);
            if (rows.empty())
                continue;
            const QString name = parse ? icw.Cell(3, r) + QStringLiteral(", ") + icw.Cell(1, r) + u' ' + icw.Cell(2, r)
                                       : icw.Cell(0, r);
            for (int row : rows) {
                const int h = row + 1;
                std::vector<QString> cells(SegmentColumns);
                cells[ColName] = name;
                for (int c = 1; c <= lastCol; ++c)
                    cells[std::size_t(c)] = trimControls(seg.Cell(c, h));
                table.AppendRow(std::move(cells));
            }
        }
    }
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
