/*
 * Turns a picture's content into positions in design units and gathers that content from
 * SharedState. Two layouts share these functions. Chromosome 0 places every bar as the chromosome
 * browser does, below a title strip. Chromosome 1..ChromosomeBarCount places one detail bar below
 * the title and ruler strips, with a legend column to its right. In a zoomed single view, segment
 * and centromere rects are recomputed from base positions through the ZoomView instead of the
 * stored rects. pictureFrame fills the shared parts, and browserPicture and detailPicture add the
 * drawing passes' bars and counts.
 */
#include "browsers/PictureLayout.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "state/SharedState.h"

namespace velt {

namespace {

bool single(const PictureContent& p)
{
    return p.chromosome >= 1 && p.chromosome <= ChromosomeBarCount;
}

double laneHeight(const PictureContent& p)
{
    // Splits the detail bar's height into one lane per legend name, or keeps the whole height when
    // there are no names, which avoids a division by zero. For example, a bar 200 high with 4
    // names gives lanes 50 high.
    return detailBarRect().height() / double(std::max<std::size_t>(p.legend.size(), 1));
}

// A stretch of bases as x across a bar of width w, cut to the bar; false when it lies outside.
bool visibleSpan(const PictureContent& p, double start, double end, double w, double& left, double& right)
{
    // Base positions map to x through the view and are clamped to 0..w. A span that ends before
    // the view or starts after it collapses to right <= left and is reported as not visible.
    left = std::max(p.view.xOf(start, w), 0.0);
    right = std::min(p.view.xOf(end, w), w);
    return right > left;
}

} // namespace

std::optional<PictureFormat> pictureFormatOf(const QString& path)
{
    // Only the last suffix counts, so "map.svg.png" is PNG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

QString pictureFilter()
{
    // The entries are description|pattern pairs, counted from 1 in the order PNG, SVG, PDF, as
    // pictureFormatOfFilter expects.
    return QStringLiteral("PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
}

PictureFormat pictureFormatOfFilter(int filterIndex)
{
    // Any index other than 2 or 3, including 0 or one out of range, gives PNG.
    return filterIndex == 2 ? PictureFormat::Svg : filterIndex == 3 ? PictureFormat::Pdf : PictureFormat::Png;
}

QString pictureSuffix(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Svg: return QStringLiteral("svg");
    case PictureFormat::Pdf: return QStringLiteral("pdf");
    default: return QStringLiteral("png");
    }
}

QSizeF pictureSize(const PictureContent& p)
{
    if (single(p)) {
        const QRectF bar = detailBarRect();
        // The width runs from x = 0 to the bar's right edge, then a 10-unit gap and the legend
        // column. The height stacks the title strip, the ruler strip, the bar and a 10-unit bottom
        // margin.
        return QSizeF(bar.left() + bar.width() + 10 + PictureLegendWidth,
                      PictureTitleHeight + PictureRulerHeight + bar.height() + 10);
    }
    return QSizeF(BrowserDesignWidth, PictureTitleHeight + BrowserDesignHeight);
}

QSize picturePixelSize(const PictureContent& p)
{
    // The design size times PicturePixelsPerUnit, rounded up so a fractional edge is not cut off.
    const QSizeF s = pictureSize(p) * PicturePixelsPerUnit;
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QRectF pictureBarRect(const PictureContent& p, int c)
{
    if (single(p)) {
        if (c != p.chromosome)
            return {};
        // The detail bar keeps its x and is moved so that its top sits right under the title and
        // ruler strips, whatever top it has in the window.
        return detailBarRect().translated(0, PictureTitleHeight + PictureRulerHeight - detailBarRect().top());
    }
    // The browser's bars keep the window's layout, moved down by the title strip.
    return chromosomeBarRect(c).translated(0, PictureTitleHeight);
}

QRectF pictureRulerRect(const PictureContent& p)
{
    if (!single(p))
        return {};
    const QRectF bar = pictureBarRect(p, p.chromosome);
    return QRectF(bar.left(), PictureTitleHeight, bar.width(), PictureRulerHeight);
}

QRectF pictureSegmentRect(const PictureContent& p, int c, const SegmentBar& b)
{
    const QRectF bar = pictureBarRect(p, c);
    if (bar.isEmpty())
        return {};
    // Unzoomed, the segment's stored rect, which is relative to its bar, is moved onto the
    // picture's bar. Zoomed, its x is recomputed from start and end through the view, while its
    // lane's top and height are kept.
    if (!single(p) || !p.view.zoomed())
        return b.rect.translated(bar.topLeft());
    double left = 0, right = 0;
    if (!visibleSpan(p, double(b.start), double(b.end), bar.width(), left, right))
        return {};
    return QRectF(bar.left() + left, bar.top() + b.rect.top(), right - left, b.rect.height());
}

QRectF pictureCentromereRect(const PictureContent& p, int c)
{
    const QRectF bar = pictureBarRect(p, c);
    if (bar.isEmpty())
        return {};
    const long long length = p.lengths[std::size_t(c)];
    // Unzoomed, centromereRect derives the band from the chromosome's length and the bar's size.
    // Zoomed, the centromere's base range goes through the view, and the band keeps the bar's full
    // height.
    if (!single(p) || !p.view.zoomed())
        return centromereRect(c, bar.width(), bar.height(), length).translated(bar.topLeft());
    const BaseRange gap = centromere(c);
    double left = 0, right = 0;
    if (!visibleSpan(p, double(gap.start), double(gap.end), bar.width(), left, right))
        return {};
    return QRectF(bar.left() + left, bar.top(), right - left, bar.height());
}

QRectF pictureNumberRect(int c)
{
    return numberLabelRect(c).translated(0, PictureTitleHeight);
}

QRectF pictureCountRect(int c)
{
    return countLabelRect(c).translated(0, PictureTitleHeight);
}

QRectF pictureCountTextRect(const PictureContent& p)
{
    if (single(p)) {
        const QSizeF size = pictureSize(p);
        return QRectF(size.width() - PictureLegendWidth - 10, 0, PictureLegendWidth, PictureTitleHeight);
    }
    // In the browser, the count text takes a fixed spot below the title strip.
    return QRectF(392, PictureTitleHeight + 232, 245, 22);
}

QRectF pictureLegendRect(const PictureContent& p, int entry)
{
    // An entry outside the legend gives an empty rect.
    if (entry < 0 || entry >= int(p.legend.size()))
        return {};
    if (single(p)) {
        const QRectF bar = pictureBarRect(p, p.chromosome);
        const double h = laneHeight(p);
        // In the single view each entry sits beside its lane and is one lane high, so entry i
        // lines up with lane i. The browser lists its entries in rows of PictureLegendRow.
        return QRectF(bar.right() + 10, bar.top() + entry * h, PictureLegendWidth - 10, h);
    }
    return QRectF(392, PictureTitleHeight + 258 + entry * PictureLegendRow, 245, PictureLegendRow);
}

QString pictureTitle(const QString& dataFile, float threshold, int chromosome, const QLocale& locale)
{
    // As few decimals as the threshold needs, but at least one: "5.0", "7.25".
    QString cm = locale.toString(double(threshold), 'f', 2);
    // The number is formatted with the given locale's decimal separator. Only one trailing zero is
    // chopped: 7.00 becomes 7.0 and 7.50 becomes 7.5.
    if (cm.endsWith(u'0'))
        cm.chop(1);
    QString title = QFileInfo(dataFile).fileName() + QStringLiteral(" – threshold ") + cm + QStringLiteral(" cM");
    if (chromosome >= 1 && chromosome <= ChromosomeBarCount)
        title = QStringLiteral("Chromosome ") + chromosomeName(chromosome) + QStringLiteral(" – ") + title;
    return title;
}

std::vector<LegendEntry> pictureLegend(const SharedState& s, const std::vector<QString>& checked)
{
    NameIds ids(s.NameList);
    std::vector<LegendEntry> legend;
    legend.reserve(checked.size());
    for (const QString& name : checked)
        legend.push_back({name, displayColor(s, ids.id(name))});
    return legend;
}

PictureContent pictureFrame(const SharedState& s, int chromosome, const std::vector<QString>& checked)
{
    PictureContent p;
    p.chromosome = chromosome;
    // Lengths are copied for 1..ChromosomeBarCount; index 0 stays 0.
    for (int c = 1; c <= ChromosomeBarCount; ++c)
        p.lengths[std::size_t(c)] = s.ChromosomeLength[std::size_t(c)];
    p.legend = pictureLegend(s, checked);
    p.title = pictureTitle(s.DataFilePath, s.Threshold, chromosome, s.LocaleFormat);
    p.centromeres = s.ShowCentromeres;
    return p;
}

PictureContent browserPicture(const SharedState& s, const std::vector<QString>& checked, RowCache& cache)
{
    PictureContent p = pictureFrame(s, 0, checked);
    // A single browserPass supplies every chromosome's bars and counts. The count text sets the
    // checked names against all names shown.
    BrowserPass pass = browserPass(s, checked, cache);
    p.bars = std::move(pass.bars);
    p.counts = pass.counts;
    p.countsShown = true;
    p.countText = countText(int(checked.size()), int(shownNames(s, cache).size()));
    return p;
}

PictureContent detailPicture(const SharedState& s, int chromosome, const std::vector<QString>& checked,
                             RowCache& cache, const ZoomView& view)
{
    PictureContent p = pictureFrame(s, chromosome, checked);
    p.view = view;
    // Only an in-range chromosome gets bars. The count text counts the names shown for this
    // chromosome.
    if (chromosome >= 1 && chromosome <= ChromosomeBarCount)
        p.bars[std::size_t(chromosome)] = detailPass(s, chromosome, checked, cache);
    p.countText = countText(int(checked.size()), int(shownNames(s, cache, chromosome).size()));
    return p;
}

} // namespace velt
