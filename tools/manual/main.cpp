// velt-manual OUTPUT.pdf PAGE.md...: renders the user manual's Markdown pages into one PDF.
// Images are looked up relative to the pages' folder. Each top-level heading starts a new
// page; screenshots are drawn no wider than a column of text so they stay small in print.

#include <cstdio>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace {

constexpr double kMaxImageWidth = 430; // in the document's pixels (96 per inch)

bool fail(const QString& text)
{
    std::fprintf(stderr, "velt-manual: %s\n", qPrintable(text));
    return false;
}

// Loads every image the pages name and fits it to the column.
bool placeImages(QTextDocument& doc, const QString& folder)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString name = format.name();
            QImage image(folder + QLatin1Char('/') + name);
            if (image.isNull())
                return fail(QStringLiteral("cannot read image %1").arg(name));
            doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            const double width = qMin<double>(image.width(), kMaxImageWidth);
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

void shapeLayout(QTextDocument& doc)
{
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextBlockFormat format;
        format.setTopMargin(level == 1 ? 0 : 14);
        format.setBottomMargin(6);
        if (level == 1 && !first)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        first = first && level != 1;
        QTextCursor(block).mergeBlockFormat(format);
    }
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QColor(0x90, 0x98, 0xa8));
            format.setBorderCollapse(true);
            format.setCellPadding(4);
            format.setCellSpacing(0);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
            // A tinted header row.
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCell cell = table->cellAt(0, c);
                QTextCharFormat f = cell.format();
                f.setBackground(QColor(0xe9, 0xed, 0xf4));
                cell.setFormat(f);
            }
        }
    }
}

// Lays the document out in pages of the writer's text area, less a line for the page number,
// and moves a heading that would end a page to the next one with the text it introduces.
void paginate(QTextDocument& doc, QPdfWriter& writer)
{
    doc.documentLayout()->setPaintDevice(&writer);
    const QRectF area = writer.pageLayout().paintRectPixels(writer.resolution());
    const double footer = QFontMetricsF(doc.defaultFont(), &writer).height() * 2;
    doc.setPageSize(QSizeF(area.width(), area.height() - footer));
    const double pageHeight = doc.pageSize().height();
    auto page = [&](double y) { return int(y / pageHeight); };
    auto* layout = doc.documentLayout();
    for (int pass = 0; pass < 50; ++pass) {
        bool moved = false;
        (void)doc.pageCount(); // lays out the whole document, not just its start
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            const QTextBlock next = block.next();
            if (block.blockFormat().headingLevel() == 0 || !next.isValid() || !next.layout()
                || next.layout()->lineCount() == 0)
                continue;
            const double headingTop = layout->blockBoundingRect(block).top();
            const double nextLine = layout->blockBoundingRect(next).top() + next.layout()->lineAt(0).y();
            if (page(headingTop) != page(nextLine)) {
                QTextBlockFormat format;
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(block).mergeBlockFormat(format);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

// Draws each page and its number at the foot.
void print(QTextDocument& doc, QPdfWriter& writer)
{
    QPainter painter(&writer);
    const QSizeF page = doc.pageSize();
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
        painter.restore();
        painter.setFont(QFont(doc.defaultFont(), &writer));
        painter.setPen(QColor(0x60, 0x60, 0x60));
        const QRectF foot(0, page.height(), page.width(), writer.pageLayout().paintRectPixels(writer.resolution()).height() - page.height());
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("VELT User Manual \u2014 %1").arg(i + 1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // fonts need it; the build runs it on the offscreen platform
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: velt-manual OUTPUT.pdf PAGE.md...\n");
        return 1;
    }

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    // The pages are read as one text, so headings keep their levels; images resolve against
    // the folder of the pages (they all live in one).
    QString markdown;
    for (const QString& page : args.mid(1)) {
        QFile file(page);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(page, file.errorString())), 1;
        markdown += QString::fromUtf8(file.readAll()) + QStringLiteral("\n\n");
    }
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    if (!placeImages(doc, QFileInfo(args.at(1)).path()))
        return 1;
    shapeLayout(doc);

    const QString output = args.first();
    QPdfWriter writer(output);
    writer.setTitle(QStringLiteral("VELT User Manual"));
    writer.setCreator(QStringLiteral("VELT"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(22, 20, 22, 14), QPageLayout::Millimeter);
    paginate(doc, writer);
    print(doc, writer);
    if (!QFileInfo(output).isFile() || QFileInfo(output).size() == 0)
        return fail(QStringLiteral("nothing written to %1").arg(output)), 1;
    return 0;
}
