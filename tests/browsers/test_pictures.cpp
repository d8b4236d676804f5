/*
 * Checks picture export from both windows, the detail window's zoom and pan, and the centromere
 * toggle, over four segments at real chromosome lengths. A window's picture() yields a
 * PictureContent, and renderPicture turns it into SVG, PNG or PDF bytes. Tests compare where
 * segments land with pictureSegmentRect and pictureBarRect. A small SVG reader tracks group fills
 * and matrices so drawn rectangles can be matched by colour and position. Saving and printing
 * consume file choices and a print callback queued on the scripted host, and zoom state is read
 * through the detail window's ZoomView.
 */
#include <gtest/gtest.h>

#include <set>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "BrowserFixture.h"
#include "TestHost.h"
#include "analysis/Outputs.h"
#include "browsers/Browser.h"
#include "browsers/ChromosomeBar.h"
#include "browsers/Detail.h"
#include "browsers/Drawing.h"
#include "browsers/NamesPanel.h"
#include "platform/GridView.h"

using namespace velt;
using velt::test::Row;
using velt::test::Table;

namespace {

// Chromosome 1's length, used both in the shared state and in the zoom arithmetic below.
constexpr long long kChr1 = 249250621;

// Delivers the press synchronously; no key release follows.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Chromosome 1 at its real length: Ann across the centromere, Bob on either arm, Cy on X.
struct Windows {
    Windows()
        : t({
              {"Ann", "1", "100000000", "130000000", "30.00", "5000"},
              {"Bob", "1", "1000000", "20000000", "20.00", "3000"},
              {"Bob", "1", "200000000", "240000000", "25.00", "4000"},
              {"Cy", "X", "5000000", "9000000", "8.00", "900"},
          })
    {
        t.s.ChromosomeLength[1] = kChr1;
        t.s.ChromosomeLength[23] = 155270560;
        // The file name gives the "kit.csv" in picture titles and the default save name
        // "kit-chromosomes.png".
        t.s.DataFilePath = QStringLiteral("/data/kit.csv");
        browser = new TBrowserForm(nullptr, t.s, host);
        detail = new TDetailForm(nullptr, t.s, host, browser);
    }
    ~Windows()
    {
        delete detail;
        delete browser;
    }
    std::vector<QString> messages() const { return host.scripted.messages(); }

    Table t;
    TestHost host;
    TBrowserForm* browser;
    TDetailForm* detail;
};

// One filled rectangle in page coordinates, with its fill lowercased for comparison.
struct SvgRect {
    QRectF rect;
    QString fill;
};

// The filled rectangles of an SVG from Qt's generator: attributes of the enclosing groups
// (fill, a translating or scaling matrix) apply to the rectangles inside them.
std::vector<SvgRect> svgRects(const QByteArray& svg)
{
    // Attributes inherited down the element tree: the fill in force and the combined transform
    // from the root.
    struct Group {
        QString fill;
        QTransform transform;
    };
    // Root entry, so the first element has a parent to copy from.
    std::vector<Group> stack{{QString(), QTransform()}};
    std::vector<SvgRect> out;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Each start element copies its parent's group, overrides fill if it has one, composes
            // any matrix, and is pushed. Each end element pops, which keeps the stack aligned with
            // nesting depth.
            Group g = stack.back();
            const auto a = xml.attributes();
            if (a.hasAttribute(QStringLiteral("fill")))
                g.fill = a.value(QStringLiteral("fill")).toString();
            const QString tr = a.value(QStringLiteral("transform")).toString();
            if (tr.startsWith(QStringLiteral("matrix("))) {
                // Drops "matrix(" and the closing ")" and splits on commas; anything other than
                // six numbers leaves the transform unchanged.
                const QStringList n = tr.mid(7).chopped(1).split(u',');
                if (n.size() == 6)
                    g.transform = QTransform(n[0].toDouble(), n[1].toDouble(), n[2].toDouble(), n[3].toDouble(),
                                             n[4].toDouble(), n[5].toDouble())
                                  * g.transform;
            }
            if (xml.name() == QLatin1String("rect")) {
                const QRectF r(a.value(QStringLiteral("x")).toDouble(), a.value(QStringLiteral("y")).toDouble(),
                               a.value(QStringLiteral("width")).toDouble(), a.value(QStringLiteral("height")).toDouble());
                // Example: x=1, width=2 under matrix(2,0,0,2,10,0) maps to x 12, width 4.
                out.push_back({g.transform.mapRect(r), g.fill.toLower()});
            }
            // Pushed for rect elements too, so their end tags pop the matching entry.
            stack.push_back(g);
        } else if (xml.isEndElement()) {
            stack.pop_back();
        }
    }
    // A parse error fails the test, but the rectangles read up to that point are still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Lowercase #rrggbb with alpha dropped, the form compared against SVG fill attributes.
QString svgColor(Argb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb).toLower();
}

// Every drawn segment bar is one rectangle of its colour at its computed place, and no other
// rectangle of a name's colour lies on a bar.
void expectSegmentsInSvg(const PictureContent& pic)
{
    const std::vector<SvgRect> rects = svgRects(renderPicture(pic, PictureFormat::Svg, QLocale::c()));
    std::vector<QString> colors;
    for (const LegendEntry& e : pic.legend)
        colors.push_back(svgColor(e.color));
    std::vector<const SvgRect*> onBars;
    for (const SvgRect& r : rects) {
        if (std::find(colors.begin(), colors.end(), r.fill) == colors.end())
            continue;
        for (int c = 1; c <= ChromosomeBarCount; ++c)
            if (pictureBarRect(pic, c).adjusted(-0.05, -0.05, 0.05, 0.05).contains(r.rect))
                onBars.push_back(&r);
    }
    std::size_t expected = 0;
    for (int c = 1; c <= ChromosomeBarCount; ++c) {
        for (const SegmentBar& b : pic.bars[std::size_t(c)]) {
            const QRectF want = pictureSegmentRect(pic, c, b);
            // An empty rectangle means the segment is out of sight, so no rectangle is expected
            // for it.
            if (want.isEmpty())
                continue;
            ++expected;
            SCOPED_TRACE(b.description.toStdString());
            const auto hit = std::find_if(onBars.begin(), onBars.end(), [&](const SvgRect* r) {
                return r->fill == svgColor(b.fill) && std::abs(r->rect.left() - want.left()) < 0.01
                       && std::abs(r->rect.top() - want.top()) < 0.01 && std::abs(r->rect.width() - want.width()) < 0.01
                       && std::abs(r->rect.height() - want.height()) < 0.01;
            });
            EXPECT_NE(hit, onBars.end());
        }
    }
    // Keeps the check from passing when nothing at all was drawn.
    EXPECT_GT(expected, 0u);
    EXPECT_EQ(onBars.size(), expected);
}

} // namespace

TEST(Pictures, BrowserSvgHoldsOneRectanglePerSegmentTextAndLegend)
{
    Windows w;
    outputToBrowser(w.t.s);
    const PictureContent pic = w.browser->picture();
    // Title is the data file's name plus the threshold, and three legend entries cover Ann, Bob
    // and Cy.
    EXPECT_EQ(pic.title, "kit.csv – threshold 5.0 cM");
    EXPECT_EQ(pic.countText, "3 / 3 checked");
    ASSERT_EQ(pic.legend.size(), 3u);
    EXPECT_TRUE(pic.bars[1][0].spansCentromere);
    expectSegmentsInSvg(pic);
    const QByteArray svg = renderPicture(pic, PictureFormat::Svg, QLocale::c());
    // Text stays text: the title, the legend's names, the chromosome numbers and counts.
    for (const char* text : {"kit.csv – threshold 5.0 cM", ">Bob<", ">X<", ">22<", "3 / 3 checked"})
        EXPECT_TRUE(svg.contains(text)) << text;
}

// Zooms the single view to a 50 Mb stretch starting at 90 Mb. Bob's 1-20 Mb segment then has an
// empty rectangle, and Ann's 100 Mb start lands 10 Mb into the view.
TEST(Pictures, ZoomedSingleViewSvgShowsOnlyTheVisibleStretch)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.detail->showChromosome(1, true);
    // 50 Mb from 90 Mb: Ann's segment cut at the right end, Bob's two out of sight.
    ZoomView& view = const_cast<ZoomView&>(w.detail->view());
    // A factor of the chromosome length over 50 Mb shows 50 Mb across a 538-unit bar, anchored at
    // its left edge.
    view.zoomAt(kChr1 / 50e6, 0, 538);
    // 90 Mb at 538 units per 50 Mb is 968.4 units. Panning by minus that moves the view's start to
    // 90 Mb.
    view.panBy(-538 * 90e6 / 50e6, 538);
    PictureContent pic = w.detail->picture();
    EXPECT_EQ(pic.title, "Chromosome 1 – kit.csv – threshold 5.0 cM");
    ASSERT_EQ(pic.bars[1].size(), 3u);
    EXPECT_TRUE(pictureSegmentRect(pic, 1, pic.bars[1][1]).isEmpty());
    // 10 Mb into the view at 538 units per 50 Mb gives 107.6, so the expected left is 10 + 107.6 =
    // 117.6.
    EXPECT_NEAR(pictureSegmentRect(pic, 1, pic.bars[1][0]).left(), 10 + 538 * 10 / 50.0, 1e-6);
    expectSegmentsInSvg(pic);
    const QByteArray svg = renderPicture(pic, PictureFormat::Svg, QLocale::c());
    EXPECT_TRUE(svg.contains(">100 Mb<")) << "the ruler labels the zoomed stretch";
}

// The PNG has the size picturePixelSize reports. The pixel at the centre of Ann's segment, scaled
// by PicturePixelsPerUnit, is her fill colour. The PDF output starts with the PDF header.
TEST(Pictures, PngHasThePictureSizeAndPdfIsAPdf)
{
    Windows w;
    outputToBrowser(w.t.s);
    const PictureContent pic = w.browser->picture();
    QImage image;
    ASSERT_TRUE(image.loadFromData(renderPicture(pic, PictureFormat::Png, QLocale::c()), "PNG"));
    EXPECT_EQ(image.size(), QSize(1300, 1540));
    EXPECT_EQ(image.size(), picturePixelSize(pic));
    // Ann's segment in her colour at the middle of its computed place.
    const QPointF mid = pictureSegmentRect(pic, 1, pic.bars[1][0]).center() * PicturePixelsPerUnit;
    EXPECT_EQ(image.pixel(mid.toPoint()), QColor::fromRgba(pic.bars[1][0].fill).rgb());
    EXPECT_TRUE(renderPicture(pic, PictureFormat::Pdf, QLocale::c()).startsWith("%PDF"));
}

// Ctrl+S saves through the scripted file choice. A known extension in the name decides the format
// (a.svg under filter 1). A name without one takes the filter's extension (b under filter 3
// becomes b.pdf). An unrecognised one gets the filter's extension appended (c.jpg becomes
// c.jpg.png).
TEST(Pictures, SavePictureTakesTheFormatFromTheNameOrTheFilter)
{
    Windows w;
    outputToBrowser(w.t.s);
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int filter;
        const char* written;
        const char* magic;
    } cases[] = {
        {"a.svg", 1, "a.svg", "<?xml"},
        {"b", 3, "b.pdf", "%PDF"},
        {"c.jpg", 1, "c.jpg.png", "\x89PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.host.scripted.files.push_back(FileChoice{dir.filePath(c.name), c.filter});
        press(w.browser->names->tmsNames, Qt::Key_S, Qt::ControlModifier);
        QFile f(dir.filePath(c.written));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith(c.magic));
    }
    // The save dialog proposes a name built from the data file and asks before overwriting.
    const auto& asked = w.host.scripted.asked.back();
    EXPECT_EQ(asked.kind, ScriptedDialogs::Asked::Save);
    EXPECT_EQ(asked.options.fileName, "kit-chromosomes.png");
    EXPECT_TRUE(asked.options.overwritePrompt);

    // A folder that cannot be written: told, nothing left behind.
    w.host.scripted.files.push_back(FileChoice{dir.filePath("missing/d.png"), 1});
    w.browser->SavePictureClick();
    ASSERT_FALSE(w.messages().empty());
    EXPECT_TRUE(w.messages().back().startsWith(dir.filePath("missing/d.png") + ": "));
}

// Ctrl+P in the detail window goes through the print dialog. The scripted callback sends output to
// a PDF file and returns true, so a page is written. With no callback the print is treated as
// cancelled and no file appears.
TEST(Pictures, PrintGoesThroughThePrintDialog)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.detail->showChromosome(1, true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("printed.pdf");
    w.host.scripted.onPrint = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    press(w.detail->names->tmsNames, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w.host.scripted.asked.back().kind, ScriptedDialogs::Asked::Print);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    w.host.scripted.onPrint = nullptr; // cancelled: nothing printed
    QFile::remove(pdf);
    w.browser->PrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
}

// Keyboard zoom with the pointer outside the bar keeps the bar's middle fixed. Wheel zoom keeps
// the position under the pointer fixed, and hit testing follows the zoomed geometry. A drag pans
// by the pixel distance, and Ctrl+0 restores the unzoomed layout.
TEST(DetailZoom, KeysAndWheelZoomAroundThePointerAndHitTestingFollows)
{
    Windows w;
    outputToBrowser(w.t.s);
    w.detail->resize(1200, 800);
    w.detail->showChromosome(1, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.detail));
    ChromosomeBar* bar = w.detail->ChrRect;
    QWidget* list = w.detail->names->tmsNames;
    EXPECT_FALSE(w.detail->view().zoomed());

    // Ctrl+Plus with the pointer away from the bar zooms around the bar's middle.
    QCursor::setPos(w.detail->mapToGlobal(QPoint(0, 0)) - QPoint(50, 50));
    const double middle = w.detail->view().positionAt(bar->width() / 2.0, bar->width());
    press(list, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(w.detail->view().factor(), ZoomStep, 1e-9);
    EXPECT_NEAR(w.detail->view().xOf(middle, bar->width()), bar->width() / 2.0, 1e-6);
    press(list, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_FALSE(w.detail->view().zoomed());

    // Four wheel notches over Bob's first segment keep it under the pointer.
    const QPoint over = bar->pixelRect(1).center();
    const double position = w.detail->view().positionAt(over.x(), bar->width());
    // An angle delta of 4 * 120 is four standard wheel notches, each multiplying the factor by
    // ZoomStep.
    QWheelEvent wheel(over, bar->mapToGlobal(over), QPoint(), QPoint(0, 4 * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    EXPECT_NEAR(w.detail->view().factor(), std::pow(ZoomStep, 4), 1e-9);
    EXPECT_NEAR(w.detail->view().xOf(position, bar->width()), over.x(), 1e-6);
    EXPECT_EQ(bar->barAt(over), 1);
    // The zoomed bar is wider than before and the pixel rectangles follow it.
    EXPECT_GT(bar->pixelRect(1).width(), 2 * bar->pixelRect(1).width() / std::pow(ZoomStep, 4));

    // Dragging right by 100 pixels moves the picture with the pointer.
    const double first = w.detail->view().first();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    // The move carries LeftButton in its buttons state, so the bar treats it as a drag between the
    // press and release.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 20), bar->mapToGlobal(QPointF(400, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(400, 20));
    // 100 pixels is 100 * span / width chromosome positions. The start moves back by that amount
    // but not below 0, within one position.
    EXPECT_NEAR(w.detail->view().first(), std::max(0.0, first - 100 * w.detail->view().span() / bar->width()), 1);

    press(list, Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(w.detail->view().zoomed());
    const QRectF design = bar->bars()[1].rect;
    // Unzoomed, a bar's pixel left is its design left scaled by the widget width over the design
    // bar width.
    EXPECT_NEAR(bar->pixelRect(1).left(), design.left() * bar->width() / detailBarRect().width(), 1);
}

// The checkable Centromeres item in either window's picture menu sets ShowCentromeres and keeps
// the other window's item in step. It also decides whether pictures and painted bars show the
// centromere bands.
TEST(Centromeres, TheContextMenuItemSwitchesBothWindows)
{
    Windows w;
    outputToBrowser(w.t.s);
    QAction* item = w.browser->puMPicture->findChild<QAction*>(QStringLiteral("puMCentromeres"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isChecked());
    item->setChecked(false);
    EXPECT_FALSE(w.t.s.ShowCentromeres);
    QAction* other = w.detail->puMPicture->findChild<QAction*>(QStringLiteral("puMCentromeres"));
    EXPECT_FALSE(other->isChecked());
    EXPECT_FALSE(w.browser->picture().centromeres);

    // Painted: the band's hatching shows in the bar only while the item is checked.
    const auto bandPixel = [&] {
        ChromosomeBar* bar = w.browser->rChr[13]; // 16-19 Mb of 115 Mb, no segment on it
        bar->setLength(115169878);
        QImage img(bar->size(), QImage::Format_RGB32);
        bar->render(&img);
        // The column at 17.5 Mb of chromosome 13's length, inside the 16-19 Mb band. The top and
        // bottom rows are skipped in the loop below.
        const int x = int(17.5e6 * bar->width() / 115169878);
        std::set<QRgb> colors;
        for (int y = 1; y < bar->height() - 1; ++y)
            colors.insert(img.pixel(x, y));
        return colors;
    };
    // Unchecked, the whole column is a single plain grey; once checked, the hatching adds more
    // colours.
    EXPECT_EQ(bandPixel(), std::set<QRgb>{QColor(0xE0, 0xE0, 0xE0).rgb()});
    other->setChecked(true);
    EXPECT_TRUE(item->isChecked());
    EXPECT_GT(bandPixel().size(), 1u);
}
