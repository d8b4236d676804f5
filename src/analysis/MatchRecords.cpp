/*
 * Keeps the rows of a match list as compact records and makes their texts only when a cell is
 * read. The constructor reads each table row's name and chromosome once, turning them into small
 * ids through nameId and chromosomeId, so the add methods just copy those ids into a Record. cell
 * formats a record's columns by its kind, writing numbers through the locale into a stack buffer.
 * style colours reference rows with their stored fills and name headers with their fill, both in
 * bold. Table rows given to the add methods must lie below the row count the table had at
 * construction.
 */
#include "analysis/MatchRecords.h"

#include "state/Numbers.h"
#include "state/SegmentTable.h"

namespace velt {

MatchRecords::MatchRecords(const Grid& table, const QLocale& locale) : m_locale(locale)
{
    const int rows = table.RowCount();
    // The arrays get at least one slot, so index 0 exists even for an empty table; row 0 is the
    // header and keeps 0.
    m_nameOfRow.assign(std::size_t(std::max(rows, 1)), 0);
    m_chrOfRow.assign(std::size_t(std::max(rows, 1)), 0);
    QString last; // the rows of one match share one string
    int lastId = -1;
    for (int r = 1; r < rows; ++r) {
        const QString name = table.Cell(ColName, r);
        // A row whose name shares the previous row's string data (same pointer and length) reuses
        // the last id without a hash lookup. Any other name goes through nameId, which still gives
        // equal texts one id.
        if (lastId < 0 || name.constData() != last.constData() || name.size() != last.size()) {
            lastId = nameId(name);
            last = name;
        }
        m_nameOfRow[std::size_t(r)] = lastId;
        m_chrOfRow[std::size_t(r)] = std::uint16_t(chromosomeId(chromosomeTextView(table, r)));
    }
}

int MatchRecords::nameId(const QString& name)
{
    auto it = m_nameIds.constFind(name);
    if (it == m_nameIds.constEnd()) {
        it = m_nameIds.insert(name, int(m_names.size()));
        m_names.push_back(name);
    }
    return it.value();
}

// This is a linear search over the texts seen so far: the first new text gets 0, the next 1, and
// so on. The cap keeps every id at most 0xFFFF - 1, so it fits the 16-bit chr field.
int MatchRecords::chromosomeId(QStringView text)
{
    for (std::size_t i = 0; i < m_chromosomes.size(); ++i)
        if (QStringView(m_chromosomes[i]) == text)
            return int(i);
    // A freak file may hold more chromosome texts than a record can number: the last slot
    // then stands for the rest. Real files hold two dozen.
    if (m_chromosomes.size() >= 0xFFFF)
        return 0xFFFF - 1;
    m_chromosomes.push_back(text.toString());
    return int(m_chromosomes.size()) - 1;
}

void MatchRecords::addMatch(int tableRow, int overlapStart, int overlapLength, float estimate)
{
    m_rows.push_back(Record{m_nameOfRow[std::size_t(tableRow)], overlapStart, overlapLength, estimate,
                            m_chrOfRow[std::size_t(tableRow)], Match});
}

void MatchRecords::addReference(int tableRow, float cm, const std::array<Argb, 5>& fills)
{
    m_fills.push_back(fills);
    // Each reference row keeps its own copy of the five fills, and field a holds that copy's index
    // in m_fills.
    m_rows.push_back(Record{m_nameOfRow[std::size_t(tableRow)], int(m_fills.size()) - 1, 0, cm,
                            m_chrOfRow[std::size_t(tableRow)], Reference});
}

int MatchRecords::addNameHeader(const QString& name, Argb fill)
{
    // a starts at -1, so the count cell stays empty until setHeaderCount. The chromosome 0 is
    // never shown, because a header row has no column 1 text.
    m_rows.push_back(Record{nameId(name), -1, int(fill), 0.0f, 0, NameHeader});
    return int(m_rows.size()) - 1;
}

void MatchRecords::setHeaderCount(int index, int count)
{
    m_rows[std::size_t(index)].a = count;
}

void MatchRecords::addNoMatches(int tableRow)
{
    m_rows.push_back(Record{-1, 0, 0, 0.0f, m_chrOfRow[std::size_t(tableRow)], NoMatches});
}

void MatchRecords::truncate(int rows)
{
    // truncate only shrinks, and a negative count empties the list. Fills are dropped only when no
    // rows remain, since surviving reference rows still index into m_fills.
    if (rows < int(m_rows.size()))
        m_rows.resize(std::size_t(std::max(rows, 0)));
    if (m_rows.empty())
        m_fills.clear(); // a streamed list starts over
}

CellText MatchRecords::cell(int col, int index) const
{
    const Record& r = m_rows[std::size_t(index)];
    const auto text = [](const QString& s) { return CellText(s); };
    char16_t units[64];
    // Numbers are formatted into the 64-unit stack buffer; when the buffer variant returns a
    // negative length, the QString formatter is used instead.
    const auto number = [&](double value) {
        const qsizetype n = formatNTo(units, 64, value, 12, 0, m_locale);
        return n >= 0 ? CellText(units, n) : CellText(formatN(value, 12, 0, m_locale));
    };
    const auto fixed = [&](double value) {
        const qsizetype n = formatFixed4_1To(units, 64, value, m_locale);
        return n >= 0 ? CellText(units, n) : CellText(formatFixed4_1(value, m_locale));
    };
    // Any column a kind does not list falls through to the empty cell at the end; for example,
    // column 2 of reference and header rows is empty.
    switch (r.kind) {
    case Match:
        switch (col) {
        case 0: return text(m_names[std::size_t(r.name)]);
        case 1: return text(m_chromosomes[r.chr]);
        case 2: return number(r.a);
        case 3: return number(double(r.b));
        case 4: return fixed(r.cm);
        }
        break;
    case Reference:
        switch (col) {
        case 0: return text(m_names[std::size_t(r.name)]);
        case 1: return text(m_chromosomes[r.chr]);
        case 3: return CellText(QStringLiteral("Ref cM: "));
        case 4: return fixed(r.cm);
        }
        break;
    case NameHeader:
        switch (col) {
        case 0: return text(m_names[std::size_t(r.name)]);
        case 3: return CellText(QStringLiteral("Matches: "));
        case 4: return r.a >= 0 ? CellText(QString::number(r.a)) : CellText();
        }
        break;
    case NoMatches:
        switch (col) {
        case 0: return CellText(QStringLiteral("No matching records"));
        case 1: return text(m_chromosomes[r.chr]);
        case 2:
        case 3:
        case 4: return CellText(QStringLiteral("-"));
        }
        break;
    }
    return CellText();
}

RowSource::Style MatchRecords::style(int col, int index) const
{
    const Record& r = m_rows[std::size_t(index)];
    switch (r.kind) {
    // col picks one of the five stored fills, so it must stay below columnCount.
    case Reference: return Style{m_fills[std::size_t(r.a)][std::size_t(col)], 0, StyleBold};
    case NameHeader: return Style{Argb(r.b), 0, StyleBold};
    default: return Style{};
    }
}

} // namespace velt
