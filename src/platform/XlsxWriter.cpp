/*
 * Builds an xlsx workbook from a grid with libxlsxwriter in a scratch folder, then copies the
 * finished file into a SafeSave so the target changes only on success. Calls go constructor,
 * setColumnWidths, writeHeader, writeRows, then commit; the header must come before any row. Cell
 * formats are made once per distinct style and reused from a map. Without commit, the destructor
 * frees the workbook and the SafeSave drops its temporary file, leaving the old target as it was.
 */
#include "platform/XlsxWriter.h"

#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "platform/Error.h"
#include "platform/SafeSave.h"

namespace velt {

namespace {

constexpr Argb kHeaderFill = 0xFFC0C0C0;
constexpr qsizetype kMaxCellText = 32767; // a sheet cell holds no more characters

// lxw_color_t holds 0xRRGGBB, so the alpha byte is dropped: 0xFF336699 becomes 0x336699.
lxw_color_t rgbOf(Argb c)
{
    return c & 0x00FFFFFF;
}

// Black text on light fills, white on dark ones, so every name stays readable.
Argb readableTextOn(Argb fill)
{
    // Weighted brightness in 0..1: for a fill of 0xFF000080, b = 128 gives 0.114 × 128 / 255 ≈
    // 0.06, below 0.5, so the text turns white.
    const double r = (fill >> 16) & 0xFF, g = (fill >> 8) & 0xFF, b = fill & 0xFF;
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255.0 < 0.5 ? 0xFFFFFFFF : 0xFF000000;
}

QString reasonOf(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

struct XlsxWriter::Impl {
    std::vector<XlsxColumn> columns;
    QLocale locale;
    QTemporaryDir scratch;
    QByteArray scratchFile;
    QByteArray scratchDir;
    std::optional<SafeSave> target;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    // kind, fill, font colour, bold, header
    std::map<std::tuple<int, Argb, Argb, bool, bool>, lxw_format*> formats;

    // Columns past the given kinds are written as text.
    XlsxColumn kindOf(int col) const
    {
        return col < int(columns.size()) ? columns[std::size_t(col)] : XlsxColumn::Text;
    }

    lxw_format* format(XlsxColumn kind, Argb fill, Argb font, bool bold, bool header)
    {
        // An unstyled text or general cell needs no format: nullptr leaves it to the sheet's
        // default, and no workbook format is made.
        if (!fill && !font && !bold && !header && (kind == XlsxColumn::Text || kind == XlsxColumn::General))
            return nullptr;
        // One workbook format per distinct combination; the workbook owns them, so the map holds
        // plain pointers.
        const auto key = std::make_tuple(int(kind), fill, font, bold, header);
        if (auto it = formats.find(key); it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        switch (kind) {
        case XlsxColumn::Integer: format_set_num_format(f, "#,##0"); break;
        case XlsxColumn::Decimal1: format_set_num_format(f, "0.0"); break;
        case XlsxColumn::Decimal2: format_set_num_format(f, "#,##0.00"); break;
        default: break;
        }
        if (fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgbOf(fill));
        }
        if (font)
            format_set_font_color(f, rgbOf(font));
        if (bold)
            format_set_bold(f);
        if (header)
            format_set_align(f, LXW_ALIGN_CENTER);
        formats.emplace(key, f);
        return f;
    }

    std::optional<double> number(const QString& text) const
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        bool ok = false;
        // Text in the given locale is tried first, then the C form, so both "1234.5" and the
        // locale's spelling read; infinities and NaN stay text.
        double v = locale.toDouble(t, &ok);
        if (!ok)
            v = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }

    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            throw Error(reasonOf(e));
    }

    void writeCell(int row, int col, const QString& text, XlsxColumn kind, lxw_format* f)
    {
        // A number column whose text does not parse falls back to a string cell.
        if (kind != XlsxColumn::Text) {
            if (const std::optional<double> v = number(text)) {
                check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), *v, f));
                return;
            }
        }
        // An empty cell is written only when it has a format to show, such as a fill; otherwise
        // nothing is written.
        if (text.isEmpty()) {
            if (f)
                check(worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(col), f));
            return;
        }
        // left counts UTF-16 units, so the limit is taken in those units before the UTF-8
        // conversion.
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), f));
    }
};

XlsxWriter::XlsxWriter(const QString& path, std::vector<XlsxColumn> columns, const QLocale& locale)
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.columns = std::move(columns);
    d.locale = locale;
    // Opening the target first: a folder that is missing or not writable fails at once,
    // before a long table is written.
    d.target.emplace(path);
    // The scratch folder holds both the built workbook and the library's temporary files.
    if (!d.scratch.isValid())
        throw Error(d.scratch.errorString());
    // The encoded paths live in Impl, so the pointers handed to the workbook stay valid as long as
    // it does.
    d.scratchDir = QFile::encodeName(d.scratch.path());
    d.scratchFile = QFile::encodeName(d.scratch.filePath(QStringLiteral("sheet.xlsx")));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are finished
    options.tmpdir = d.scratchDir.data();
    options.use_zip64 = LXW_TRUE;       // big tables pass the 4 GB of plain zip
    d.book = workbook_new_opt(d.scratchFile.constData(), &options);
    if (!d.book)
        throw Error(QStringLiteral("Cannot start the spreadsheet"));
    d.sheet = workbook_add_worksheet(d.book, nullptr);
    if (!d.sheet) {
        // The destructor does not run when the constructor throws, so the workbook is freed here.
        lxw_workbook_free(d.book);
        d.book = nullptr;
        throw Error(QStringLiteral("Cannot start the spreadsheet"));
    }
}

XlsxWriter::~XlsxWriter()
{
    if (m_impl->book)
        lxw_workbook_free(m_impl->book); // the scratch folder goes with its files
}

void XlsxWriter::setColumnWidths(const Grid& grid)
{
    // A negative grid width is written as 0.
    for (int c = 0; c < grid.ColumnCount(); ++c)
        m_impl->check(worksheet_set_column_pixels(m_impl->sheet, lxw_col_t(c), lxw_col_t(c),
                                                  uint32_t(std::max(grid.ColWidth(c), 0)), nullptr));
}

void XlsxWriter::writeHeader(const Grid& grid)
{
    Impl& d = *m_impl;
    // m_row is 0 only before any row is written, so a header after rows is refused.
    if (m_row != 0)
        throw Error(QStringLiteral("The header row comes first"));
    lxw_format* f = d.format(XlsxColumn::Text, kHeaderFill, 0, true, true);
    for (int c = 0; c < grid.ColumnCount(); ++c)
        d.writeCell(0, c, grid.Cell(c, 0), XlsxColumn::Text, f);
    // Freezing one row keeps the header in view while the sheet scrolls.
    worksheet_freeze_panes(d.sheet, 1, 0);
    m_row = 1;
}

void XlsxWriter::writeRows(const Grid& grid, int first, int last)
{
    Impl& d = *m_impl;
    const int columns = grid.ColumnCount();
    // first and last are both included.
    for (int r = first; r <= last; ++r) {
        // The limit is checked before each row; a throw here leaves the target untouched, since
        // commit has not run.
        if (m_row >= XlsxMaxRows)
            throw Error(QStringLiteral("A spreadsheet holds at most 1,048,576 rows; save this table as CSV"));
        for (int c = 0; c < columns; ++c) {
            const XlsxColumn kind = d.kindOf(c);
            const Argb fill = grid.Color(c, r);
            const bool bold = grid.FontStyles(c, r) & StyleBold;
            Argb font = grid.FontColor(c, r);
            // A font colour of 0 means unset; on a coloured fill it is chosen for contrast.
            if (!font && fill)
                font = readableTextOn(fill);
            // Opaque black is the sheet's default, so mapping it to 0 lets plain black cells share
            // the nullptr format.
            if (font == 0xFF000000)
                font = 0; // the sheet's default
            d.writeCell(int(m_row), c, grid.Cell(c, r), kind, d.format(kind, fill, font, bold, false));
        }
        ++m_row;
    }
}

void XlsxWriter::commit()
{
    Impl& d = *m_impl;
    const lxw_error closed = workbook_close(d.book); // frees the workbook whatever happens
    // Cleared at once so the destructor never frees the closed workbook again.
    d.book = nullptr;
    if (closed != LXW_NO_ERROR)
        throw Error(reasonOf(closed));
    QFile built(d.scratch.filePath(QStringLiteral("sheet.xlsx")));
    if (!built.open(QIODevice::ReadOnly))
        throw Error(built.errorString());
    QByteArray chunk;
    // The built file goes over in 1 MiB chunks, so it never sits whole in memory.
    constexpr qint64 kChunk = 1 << 20;
    while (!built.atEnd()) {
        chunk = built.read(kChunk);
        // A read error throws before commit, so the temporary file is discarded and the old target
        // stays.
        if (chunk.isEmpty() && built.error() != QFileDevice::NoError)
            throw Error(built.errorString());
        d.target->write(chunk);
    }
    d.target->commit();
}

void saveGridAsXlsx(const Grid& grid, const QString& path, std::vector<XlsxColumn> columns,
                    const QLocale& locale)
{
    XlsxWriter writer(path, std::move(columns), locale);
    writer.setColumnWidths(grid);
    writer.writeHeader(grid);
    // Row 0 of the grid is the header, so data rows start at 1.
    writer.writeRows(grid, 1, grid.RowCount() - 1);
    writer.commit();
}

} // namespace velt
