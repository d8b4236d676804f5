/*
 * Paints the browsers' chromosome bars, segments, ruler and legend with QPainter, and turns a
 * PictureContent into the bytes of a PNG, SVG or PDF file. paintPicture places every element
 * through the PictureLayout rects in design units. renderPicture picks the device, scales the
 * painter (PNG by PicturePixelsPerUnit, PDF fitted to its page) and hands it to paintPicture. The
 * low-level painters read the painter's world transform, so hairlines, outlines and hatching are
 * sized in device pixels rather than design units. savePictureCommand wraps this in the save
 * dialog: it takes the format from the file's extension or else from the filter, and reports a
 * write error in a message.
 */
#include "browsers/Drawing.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/SafeSave.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

constexpr Argb kBarFill = 0xFFE0E0E0;
constexpr Argb kBandFill = 0xFFD0D0D0;
constexpr Argb kHatch = 0xFFA8A8A8;

// Device pixels per logical unit of the painter, across and down.
QPointF deviceScale(const QPainter& p)
{
    // Takes the length of the transformed unit vector across and the one down, so a rotation or
    // shear cannot hide the scale. For example, the PNG painter scaled by 2 gives (2, 2): one unit
    // covers two pixels.
    const QTransform& t = p.worldTransform();
    return QPointF(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

QFont pictureFont(double size, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(bold);
    return f;
}

// Text of size units high in r; sizes below one unit scale the painter down, so that the
// tiny labels of a crowded single view stay legible when a vector picture is enlarged.
void drawText(QPainter& p, const QRectF& r, const QString& text, double size, int flags, bool bold = false)
{
    if (size >= 1) {
        p.setFont(pictureFont(size, bold));
        p.drawText(r, flags, text);
        return;
    }
    // The painter is scaled by size, and the text is drawn at font size 1 into a rect enlarged by
    // 1/size, so it lands back in r. For example, size 0.5 draws into a rect twice as wide and
    // high at half scale. save/restore keep the extra transform and font out of the caller's
    // painter.
    p.save();
    p.translate(r.topLeft());
    p.scale(size, size);
    p.setFont(pictureFont(1, bold));
    p.drawText(QRectF(0, 0, r.width() / size, r.height() / size), flags, text);
    p.restore();
}

} // namespace

// Rounds each edge rather than the width, so two rects that share an edge value round it to the
// same pixel. For example, left 10.2 and right 10.3 both round to 10, and right becomes max(11,
// 10) = 11, giving width 1.
QRectF snappedRect(const QRectF& r)
{
    const double left = std::round(r.left());
    const double top = std::round(r.top());
    const double right = std::max(left + 1, std::round(r.right()));
    const double bottom = std::max(top + 1, std::round(r.bottom()));
    return QRectF(left, top, right - left, bottom - top);
}

void paintBarBackground(QPainter& p, const QRectF& target, const QRectF& band)
{
    // Fills the whole target first, then only the part of the band that lies inside it. Nothing
    // more is drawn when that part is empty.
    p.fillRect(target, QColor::fromRgba(kBarFill));
    const QRectF b = band.intersected(target);
    if (b.isEmpty())
        return;
    p.fillRect(b, QColor::fromRgba(kBandFill));
    // Diagonal hatching every 6 device pixels, but never closer than 3 units, which on a
    // printer's fine pixels would merge into a grey fill. Each line is cut to the band by
    // hand: clipping does not survive every vector format.
    const QPointF scale = deviceScale(p);
    // Converts 6 device pixels to units with the horizontal scale (1e-9 guards against a zero
    // scale), then floors the result at 3 units. Scale 1 gives 6 units and scale 2 gives 3 units;
    // scale 10 would give 0.6 but becomes 3.
    const double step = std::max(6 / std::max(scale.x(), 1e-9), 3.0);
    const double h = b.height();
    p.save();
    // Width 0 is Qt's cosmetic pen: one device pixel at any scale.
    p.setPen(QPen(QColor::fromRgba(kHatch), 0));
    // Each line rises at 45° from (x0, bottom) to (x0 + h, top). Starting x0 one band height left
    // of the band lets lines that enter through its left edge be drawn as well.
    for (double x0 = b.left() - h + std::fmod(b.left(), step); x0 < b.right(); x0 += step) {
        // xa and xb cut the line to the band's sides. Each y follows from the 45° slope as bottom
        // − (x − x0), so the cut ends stay on the line.
        const double xa = std::max(b.left(), x0);
        const double xb = std::min(b.right(), x0 + h);
        // A line with nothing left inside the band after cutting is skipped.
        if (xb <= xa)
            continue;
        p.drawLine(QPointF(xa, b.bottom() - (xa - x0)), QPointF(xb, b.bottom() - (xb - x0)));
    }
    p.restore();
}

void paintSegment(QPainter& p, const QRectF& r, Argb fill, double outline, bool spansCentromere, bool openLeft,
                  bool openRight)
{
    p.fillRect(r, QColor::fromRgba(fill));
    const QPointF scale = deviceScale(p);
    const double dw = r.width() * scale.x();
    const double dh = r.height() * scale.y();
    // An outline only where it leaves room for the colour; thinner lanes stay crisp fills.
    const bool outlined = spansCentromere ? dh >= 3 && dw >= 3 : outline > 0 && dh >= 4 && dw >= 3;
    if (!outlined)
        return;
    QPen pen(QColor::fromRgba(spansCentromere ? 0xFF202020 : 0xFF000000), 0);
    if (spansCentromere)
        pen.setStyle(Qt::DashLine);
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The one-pixel line lies inside the bar, on its last pixel column and row.
    const QRectF line = r.adjusted(0, 0, -1 / scale.x(), -1 / scale.y());
    // With either side open, the top and bottom are drawn as separate lines, and a vertical edge
    // is drawn only on a closed side.
    if (!openLeft && !openRight) {
        p.drawRect(line);
    } else {
        p.drawLine(line.topLeft(), line.topRight());
        p.drawLine(line.bottomLeft(), line.bottomRight());
        if (!openLeft)
            p.drawLine(line.topLeft(), line.bottomLeft());
        if (!openRight)
            p.drawLine(line.topRight(), line.bottomRight());
    }
    p.restore();
}

void paintBarOutline(QPainter& p, const QRectF& target, double width)
{
    p.save();
    const QPointF scale = deviceScale(p);
    // The width is at least one device pixel, and the rect is inset by half the pen so the stroke
    // lies wholly inside target. For example, width 0.25 on a painter scaled by 2 becomes 0.5
    // units (1 pixel), inset by 0.25.
    const double w = std::max(width, 1 / scale.x());
    p.setPen(QPen(Qt::black, w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    p.restore();
}

void paintRuler(QPainter& p, const QRectF& target, double barLeft, double barWidth, const ZoomView& view,
                const QLocale& locale, double fontSize)
{
    const QPointF scale = deviceScale(p);
    p.save();
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 0));
    // The baseline sits one device pixel above the strip's bottom and runs only under the bar's
    // span.
    const double base = target.bottom() - 1 / scale.y();
    p.drawLine(QPointF(barLeft, base), QPointF(barLeft + barWidth, base));
    const QFont font = pictureFont(fontSize);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    // The width of a long sample label plus one font size is passed to rulerTicks as the gap
    // between ticks.
    const double gap = metrics.horizontalAdvance(QStringLiteral("000.0000 Mb")) + fontSize;
    // This is the right edge of the last label drawn. It starts far to the left, so the first
    // label is never dropped for overlap.
    double lastRight = -1e300;
    for (const RulerTick& t : rulerTicks(view, barWidth, gap, locale)) {
        const double x = barLeft + t.x;
        // Major ticks reach 35% of the strip's height and minor ticks 18%. Only major ticks get a
        // label.
        const double len = target.height() * (t.major ? 0.35 : 0.18);
        p.drawLine(QPointF(x, base), QPointF(x, base - len));
        if (!t.major)
            continue;
        const QString text = t.label + QStringLiteral(" Mb");
        const double w = metrics.horizontalAdvance(text);
        // Centred over its tick, kept inside the strip and clear of the label before it.
        const double left = std::clamp(x - w / 2, target.left(), target.right() - w);
        // A label that would start within half a font size of the previous label's right edge is
        // dropped, while its tick stays. At size 9 a label must start 4.5 units past the last one.
        if (left < lastRight + fontSize / 2)
            continue;
        lastRight = left + w;
        // The text sits at the bottom of the strip's upper 65%, above the ticks, which reach at
        // most 35% of the strip.
        p.drawText(QRectF(left, target.top(), w + 1, target.height() * 0.65 - 1),
                   Qt::AlignLeft | Qt::AlignBottom, text);
    }
    p.restore();
}

// Works in design units on a white page. It draws the title and the count text, then for each
// shown chromosome its background, segments, outline and, in the browser only, its number and
// count labels. The single view adds the ruler, and every picture ends with the legend.
void paintPicture(QPainter& p, const PictureContent& pic, const QLocale& locale)
{
    const QSizeF size = pictureSize(pic);
    const bool single = pic.chromosome >= 1 && pic.chromosome <= ChromosomeBarCount;
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    p.setPen(Qt::black);
    drawText(p, QRectF(10, 0, size.width() - 20, PictureTitleHeight), pic.title, 13,
             Qt::AlignLeft | Qt::AlignVCenter, true);
    drawText(p, pictureCountTextRect(pic), pic.countText, 11,
             (single ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);

    // The single view loops over its one chromosome; the browser loops over 1..ChromosomeBarCount.
    const int firstChromosome = single ? pic.chromosome : 1;
    const int lastChromosome = single ? pic.chromosome : ChromosomeBarCount;
    for (int c = firstChromosome; c <= lastChromosome; ++c) {
        const QRectF bar = pictureBarRect(pic, c);
        paintBarBackground(p, bar, pic.centromeres ? pictureCentromereRect(pic, c) : QRectF());
        const bool zoomed = single && pic.view.zoomed();
        for (const SegmentBar& b : pic.bars[std::size_t(c)]) {
            const QRectF r = pictureSegmentRect(pic, c, b);
            // An empty rect is a segment outside the zoomed view.
            if (r.isEmpty())
                continue;
            // A segment that reaches past the zoomed view's first or last base gets an open side,
            // so its outline does not show an end that is off screen. Unzoomed and browser
            // pictures never open a side.
            paintSegment(p, r, b.fill, b.outline, pic.centromeres && b.spansCentromere,
                         zoomed && double(b.start) < pic.view.first(), zoomed && double(b.end) > pic.view.last());
        }
        paintBarOutline(p, bar, single ? 0.5 : 0.25);
        p.setPen(Qt::black);
        if (!single) {
            drawText(p, pictureNumberRect(c), chromosomeName(c), 12, Qt::AlignRight | Qt::AlignVCenter);
            if (pic.countsShown)
                drawText(p, pictureCountRect(c), QString::number(pic.counts[std::size_t(c)]), 12,
                         Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (single) {
        const QRectF bar = pictureBarRect(pic, pic.chromosome);
        paintRuler(p, pictureRulerRect(pic), bar.left(), bar.width(), pic.view, locale, 9);
    }
    for (int i = 0; i < int(pic.legend.size()); ++i) {
        const QRectF r = pictureLegendRect(pic, i);
        const double h = std::min(r.height(), PictureLegendRow);
        // The swatch side is the row height less 4, but never under 60% of it. A row 16 high gives
        // 12; a row 5 high gives 3. The name starts half a swatch right of the box, at no more
        // than 11 units and 75% of the row.
        const double swatch = std::max(h - 4, h * 0.6);
        const QRectF box(r.left(), r.center().y() - swatch / 2, swatch, swatch);
        p.fillRect(box, QColor::fromRgba(pic.legend[std::size_t(i)].color));
        p.setPen(Qt::black);
        drawText(p, QRectF(box.right() + swatch / 2, r.top(), r.width() - swatch * 1.5, r.height()),
                 pic.legend[std::size_t(i)].name, std::min(11.0, h * 0.75), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void paintPictureFitted(QPainter& p, const PictureContent& pic, const QRectF& page, const QLocale& locale)
{
    const QSizeF size = pictureSize(pic);
    // The uniform scale s is the smaller of the two page-to-picture ratios, and the leftover space
    // is split evenly on both sides. For example, a 600×300 picture on a 1200×1200 page gets s = 2
    // and is drawn 1200×600, 300 units from the top.
    const double s = std::min(page.width() / size.width(), page.height() / size.height());
    p.save();
    p.translate(page.left() + (page.width() - size.width() * s) / 2, page.top() + (page.height() - size.height() * s) / 2);
    p.scale(s, s);
    paintPicture(p, pic, locale);
    p.restore();
}

QByteArray renderPicture(const PictureContent& pic, PictureFormat format, const QLocale& locale)
{
    const QSizeF size = pictureSize(pic);
    // Every format paints into this in-memory buffer. Each QPainter must end before the buffer is
    // read, which is why the PNG painter sits in its own block and the SVG and PDF painters go out
    // of scope at the end of their case blocks.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case PictureFormat::Png: {
        // The image is picturePixelSize, filled white, and painted at a scale of
        // PicturePixelsPerUnit so design units map onto pixels. A failed PNG encode throws Error.
        QImage image(picturePixelSize(pic), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.scale(PicturePixelsPerUnit, PicturePixelsPerUnit);
            paintPicture(p, pic, locale);
        }
        if (!image.save(&buffer, "PNG"))
            throw Error(QStringLiteral("the PNG could not be made"));
        break;
    }
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        // The size is rounded up to whole units, while the viewBox is the exact design size, so
        // the SVG keeps the design units.
        svg.setSize(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
        svg.setViewBox(QRectF(QPointF(0, 0), size));
        svg.setTitle(pic.title);
        svg.setDescription(QStringLiteral("VELT"));
        QPainter p(&svg);
        paintPicture(p, pic, locale);
        break;
    }
    case PictureFormat::Pdf: {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(pic.title);
        pdf.setCreator(QStringLiteral("VELT"));
        // The page is exactly the picture size taken in points, with no margins, at 300 dpi.
        // paintPictureFitted then scales the picture to the page's device width and height.
        pdf.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        QPainter p(&pdf);
        paintPictureFitted(p, pic, QRectF(0, 0, pdf.width(), pdf.height()), locale);
        break;
    }
    }
    return buffer.data();
}

void writePicture(const PictureContent& pic, const QString& path, PictureFormat format, const QLocale& locale)
{
    // The whole file is rendered in memory before saveFileSafely runs, so a rendering failure
    // throws before any file is touched.
    saveFileSafely(path, renderPicture(pic, format, locale));
}

QString savePictureCommand(const PictureContent& pic, const QString& suggestedName, SharedState& s, Host& host)
{
    FileDialogOptions options;
    options.title = QStringLiteral("Save Picture");
    options.filter = pictureFilter();
    // Filter 1 is PNG, matching the default suffix.
    options.filterIndex = 1;
    options.defaultSuffix = QStringLiteral("png");
    options.directory = s.SaveDlgDirectory;
    options.fileName = suggestedName;
    options.overwritePrompt = true;
    const std::optional<FileChoice> choice = host.dialogs().saveFile(options);
    // A cancelled dialog or an empty path returns empty without writing anything.
    if (!choice || choice->path.isEmpty())
        return {};
    QString path = choice->path;
    // The extension wins over the filter. "map.svg" with the PNG filter is written as SVG; "map"
    // with the PDF filter becomes "map.pdf"; "map.jpg" with the PNG filter becomes "map.jpg.png".
    PictureFormat format = pictureFormatOfFilter(choice->filterIndex);
    if (const std::optional<PictureFormat> named = pictureFormatOf(path))
        format = *named;
    else // the file's name says what it holds
        path += u'.' + pictureSuffix(format);
    // A write error is shown as "path: reason", and the empty result tells the caller that nothing
    // was written.
    try {
        writePicture(pic, path, format, s.LocaleFormat);
    } catch (const Error& e) {
        host.dialogs().message(path + QStringLiteral(": ") + e.message());
        return {};
    }
    return path;
}

} // namespace velt
