/*
 * Pulls styles.xml and the first worksheet out of an .xlsx file with the unzip tool, then reads
 * each with a streaming XML pass. The styles pass builds tables of number formats, fill colours,
 * font colours and boldness, and the cell formats (xf entries) that point into those tables by
 * index. The sheet pass looks up each cell's style index in those tables to fill an XlsxCell,
 * keyed by its reference. It also records column widths, the frozen pane and the raw sheet XML. ok
 * stays false when either part could not be read or the sheet XML is malformed.
 */
#pragma once

// Reads back what the spreadsheet writer wrote, for tests: the first sheet's cells (text or
// number, with their display format, fill and boldness) and whether the header is frozen.
// The parts are taken out of the zip with `unzip -p`.

#include <map>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace velt::test {

struct XlsxCell {
    bool number = false;
    QString text;    // the text, or the number as written
    QString numFmt;  // "" for General
    QString fill;    // "FFRRGGBB", or "" for none
    QString font;    // font colour "FFRRGGBB", or "" for the default
    bool bold = false;
};

struct XlsxSheet {
    bool ok = false;
    std::map<QString, XlsxCell> cells; // by reference: "A1", "C2", ...
    bool headerFrozen = false;
    std::vector<double> widths; // as written, in character units
    QString sheetXml;

    // Returns one shared default cell (not a number, empty strings, not bold) for a reference that
    // was never written, so a test can check an absent cell without a lookup guard.
    const XlsxCell& at(const QString& ref) const
    {
        static const XlsxCell none;
        const auto it = cells.find(ref);
        return it == cells.end() ? none : it->second;
    }
    // Highest row number among the written cells: the letters are stripped from each reference, so
    // "C12" counts as 12, and an empty sheet gives 0.
    int rows() const
    {
        int n = 0;
        for (const auto& [ref, cell] : cells) {
            QString digits = ref;
            digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
            n = std::max(n, digits.toInt());
        }
        return n;
    }
};

// unzip -p prints the named member to standard output; a run longer than 30 seconds or a non-zero
// exit, such as for a missing file or member, gives an empty array.
inline QByteArray unzipPart(const QString& file, const QString& part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline XlsxSheet readXlsx(const QString& file)
{
    XlsxSheet sheet;
    const QByteArray styles = unzipPart(file, QStringLiteral("xl/styles.xml"));
    const QByteArray xml = unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without both parts the sheet is returned empty with ok still false.
    if (styles.isEmpty() || xml.isEmpty())
        return sheet;
    sheet.sheetXml = QString::fromUtf8(xml);

    // styles.xml: number formats, fills, fonts, and the cell formats that combine them.
    std::map<int, QString> numFmts;
    std::vector<QString> fills, fontColors;
    std::vector<bool> fontBold;
    struct Xf { int numFmt = 0, font = 0, fill = 0; };
    std::vector<Xf> xfs;
    {
        QXmlStreamReader r(styles);
        // Font, fill and xf elements mean something only by their position in their own list, so
        // the current list is tracked; cellStyleXfs is tracked too, so that its xf entries are not
        // taken as cell formats.
        QString section;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto n = r.name();
            const auto a = r.attributes();
            if (n == u"numFmt")
                numFmts[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            else if (n == u"fonts" || n == u"fills" || n == u"cellXfs" || n == u"cellStyleXfs")
                section = n.toString();
            else if (section == u"fonts" && n == u"font") {
                // Each font starts with no colour and not bold; a later b or color child inside
                // the same font overwrites this last entry.
                fontColors.emplace_back();
                fontBold.push_back(false);
            } else if (section == u"fonts" && n == u"b")
                fontBold.back() = true;
            else if (section == u"fonts" && n == u"color" && a.hasAttribute(QLatin1String("rgb")))
                fontColors.back() = a.value(QLatin1String("rgb")).toString();
            else if (section == u"fills" && n == u"fill")
                fills.emplace_back();
            else if (section == u"fills" && n == u"fgColor")
                fills.back() = a.value(QLatin1String("rgb")).toString();
            else if (section == u"cellXfs" && n == u"xf")
                xfs.push_back({a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("fontId")).toInt(), a.value(QLatin1String("fillId")).toInt()});
        }
    }

    // Second pass, over the worksheet: each c element opens a cell, its v or t children give its
    // content, and its closing tag stores it.
    QXmlStreamReader r(xml);
    QString ref;
    XlsxCell cell;
    bool inCell = false;
    bool numeric = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.name();
            const auto a = r.attributes();
            if (n == u"pane")
                sheet.headerFrozen = a.value(QLatin1String("ySplit")) == u"1" && a.value(QLatin1String("state")) == u"frozen";
            else if (n == u"col")
                sheet.widths.push_back(a.value(QLatin1String("width")).toDouble());
            else if (n == u"c") {
                inCell = true;
                ref = a.value(QLatin1String("r")).toString();
                cell = XlsxCell();
                // A cell counts as numeric with no type or type n; a missing s reads as 0, so an
                // unstyled cell takes the first cell format.
                numeric = a.value(QLatin1String("t")).isEmpty() || a.value(QLatin1String("t")) == u"n";
                const int s = a.value(QLatin1String("s")).toInt();
                if (s >= 0 && s < int(xfs.size())) {
                    const Xf& xf = xfs[std::size_t(s)];
                    // Ids 3 and 4 are built-in formats that styles.xml need not declare, so they
                    // are spelled out here; any other undeclared id, such as 0 for General, leaves
                    // numFmt empty.
                    cell.numFmt = xf.numFmt == 3 ? QStringLiteral("#,##0")
                                  : xf.numFmt == 4 ? QStringLiteral("#,##0.00")
                                                   : numFmts.count(xf.numFmt) ? numFmts[xf.numFmt] : QString();
                    // A fill or font index outside the tables leaves the default instead of
                    // reading past the end.
                    if (xf.fill >= 0 && xf.fill < int(fills.size()))
                        cell.fill = fills[std::size_t(xf.fill)];
                    if (xf.font >= 0 && xf.font < int(fontColors.size())) {
                        cell.font = fontColors[std::size_t(xf.font)];
                        cell.bold = fontBold[std::size_t(xf.font)];
                    }
                }
            } else if (inCell && (n == u"v" || n == u"t")) {
                cell.number = numeric && n == u"v"; // a blank cell has no value
                // Appends, so an inline string split over several t runs reads back as one text.
                cell.text += r.readElementText();
            }
        } else if (r.isEndElement() && r.name() == u"c") {
            inCell = false;
            // Stored on the closing tag, after the value has been read; a later cell with the same
            // reference replaces the earlier one.
            sheet.cells[ref] = cell;
        }
    }
    // Only errors in the sheet XML count here; a malformed styles part loses the styles but can
    // still leave ok true.
    sheet.ok = !r.hasError();
    return sheet;
}

} // namespace velt::test
