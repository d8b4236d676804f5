#pragma once

// The rows of a bulk match list kept as records (a name, a chromosome, two numbers and an
// estimate: 20 bytes a row) and turned into the list's texts only when a row is read. A
// by-chromosome list of a hundred thousand segments has millions of rows; as cells it
// would take over a gigabyte.

#include <array>
#include <cstdint>
#include <vector>

#include <QHash>
#include <QLocale>
#include <QString>

#include "platform/Grid.h"

namespace velt {

class MatchRecords final : public RowSource {
public:
    // Names and chromosomes are read from the table's rows now: the table may be sorted
    // or reloaded later while the list still shows.
    MatchRecords(const Grid& table, const QLocale& locale);

    // One match of the reference: the candidate's table row, the overlap, the estimate.
    void addMatch(int tableRow, int overlapStart, int overlapLength, float estimate);
    // The reference row itself, in bold with the fills its table row has.
    void addReference(int tableRow, float cm, const std::array<Argb, 5>& fills);
    // A name's header row of the by-name list; its count shows once set. Returns its index.
    int addNameHeader(const QString& name, Argb fill);
    void setHeaderCount(int index, int count);
    // The row saying a name has no matches, with the chromosome of its table row.
    void addNoMatches(int tableRow);

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return 5; }
    CellText cell(int col, int index) const override;
    Style style(int col, int index) const override;
    void truncate(int rows) override;

private:
    enum Kind : std::uint8_t { Match, Reference, NameHeader, NoMatches };
    struct Record {
        int name;   // into m_names
        int a;      // Match: overlap start; Reference: into m_fills; NameHeader: count, -1 unset
        int b;      // Match: overlap length; NameHeader: fill
        float cm;   // Match: estimate; Reference: the segment's cM
        std::uint16_t chr; // into m_chromosomes
        Kind kind;
    };
    int nameId(const QString& name);
    int chromosomeId(QStringView text);

    std::vector<Record> m_rows;
    std::vector<QString> m_names;
    QHash<QString, int> m_nameIds;
    std::vector<QString> m_chromosomes;
    std::vector<int> m_nameOfRow;            // per table row
    std::vector<std::uint16_t> m_chrOfRow;   // per table row
    std::vector<std::array<Argb, 5>> m_fills; // of the reference rows
    QLocale m_locale;
};

} // namespace velt
