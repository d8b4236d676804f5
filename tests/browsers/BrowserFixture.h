#pragma once

// A processed-looking segment table typed in row by row: names listed and coloured, every
// row selected unless told.

#include <vector>

#include <QLocale>
#include <QString>

#include "colours/Painting.h"
#include "state/SegmentTable.h"
#include "state/SharedState.h"

namespace velt::test {

inline const QLocale english(QLocale::English, QLocale::UnitedStates);

// Name, Chr, Start, End, cM, SNPs; every row selected unless told.
using Row = std::vector<QString>;

struct Table {
    explicit Table(const std::vector<Row>& rows, bool selectAll = true)
    {
        initialiseState(s, english);
        Grid& g = s.tmsGrid;
        g.SetRowCount(int(rows.size()) + 1);
        SetTableHeaders(g);
        std::vector<QString> names;
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
                g.SetCell(c, r + 1, rows[std::size_t(r)][std::size_t(c)]);
            names.push_back(rows[std::size_t(r)][0]);
            if (selectAll)
                g.SetRowSelect(r + 1, true);
        }
        s.NameList.build(names);
        BuildColorList(s);
        s.NameTotalCM.assign(std::size_t(s.NameList.count()), 0.0f);
        s.DataLoaded = s.DataProcessed = true;
    }
    SharedState s;
};

inline std::vector<QString> names(int n)
{
    std::vector<QString> out;
    for (int i = 0; i < n; ++i)
        out.push_back(QStringLiteral("N%1").arg(i, 3, 10, QChar(u'0')));
    return out;
}

} // namespace velt::test
