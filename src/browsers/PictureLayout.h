#pragma once

// A picture of a browser window: what it holds (gathered by a window from what it shows, or
// by velt-batch from the drawing passes) and where everything goes, in design units. The
// painting lives with the Gui code (browsers/Drawing), shared by the windows and velt-batch.

#include <array>
#include <optional>
#include <vector>

#include <QLocale>
#include <QRectF>
#include <QSize>
#include <QString>

#include "browsers/BrowserLogic.h"
#include "browsers/Zoom.h"

namespace velt {

enum class PictureFormat { Png, Svg, Pdf };
// By the file's extension, letter case ignored; nothing for any other.
std::optional<PictureFormat> pictureFormatOf(const QString& path);
// The save dialog's filter, in the order of PictureFormat; the index chosen gives the format.
QString pictureFilter();
PictureFormat pictureFormatOfFilter(int filterIndex);
QString pictureSuffix(PictureFormat format); // "png", "svg", "pdf"

struct LegendEntry {
    QString name;
    Argb color = 0;
};

struct PictureContent {
    int chromosome = 0; // 0: the chromosome browser; 1..23: the single view of that chromosome
    std::array<std::vector<SegmentBar>, ChromosomeBarCount + 1> bars; // the single view uses bars[chromosome]
    std::array<int, ChromosomeBarCount + 1> counts{};
    bool countsShown = false;
    std::array<long long, ChromosomeBarCount + 1> lengths{};
    std::vector<LegendEntry> legend; // the checked names, in lane order
    QString title;
    QString countText; // "10 / 57 checked"
    ZoomView view;     // the single view's visible stretch
    bool centromeres = true;
};

constexpr double PictureTitleHeight = 28;
constexpr double PictureRulerHeight = 24;
constexpr double PictureLegendWidth = 200;
constexpr double PictureLegendRow = 16; // the chromosome browser's legend
constexpr double PicturePixelsPerUnit = 2; // a PNG's pixels per design unit

QSizeF pictureSize(const PictureContent& picture);
QSize picturePixelSize(const PictureContent& picture);
// A chromosome's bar in the picture; empty for a chromosome the picture does not show.
QRectF pictureBarRect(const PictureContent& picture, int chromosome);
QRectF pictureRulerRect(const PictureContent& picture); // empty for the chromosome browser
// A segment bar in the picture, cut to the visible stretch; empty when none of it shows.
QRectF pictureSegmentRect(const PictureContent& picture, int chromosome, const SegmentBar& bar);
QRectF pictureCentromereRect(const PictureContent& picture, int chromosome);
QRectF pictureNumberRect(int chromosome); // the chromosome browser's labels
QRectF pictureCountRect(int chromosome);
QRectF pictureCountTextRect(const PictureContent& picture); // "10 / 57 checked"
// Legend row entry (colour swatch and name): a list beside the short bars in the chromosome
// browser, a label beside each lane in the single view.
QRectF pictureLegendRect(const PictureContent& picture, int entry);

// "kit.csv – threshold 7.0 cM", with "Chromosome 7 – " before it for the single view.
QString pictureTitle(const QString& dataFile, float threshold, int chromosome, const QLocale& locale);
std::vector<LegendEntry> pictureLegend(const SharedState& state, const std::vector<QString>& checked);
// Everything but the bars and counts: lengths, legend, title, centromeres shown.
PictureContent pictureFrame(const SharedState& state, int chromosome, const std::vector<QString>& checked);

// What the windows would draw of the selected rows for these checked names: the chromosome
// browser, and the single view of one chromosome at a zoom.
PictureContent browserPicture(const SharedState& state, const std::vector<QString>& checked, RowCache& cache);
PictureContent detailPicture(const SharedState& state, int chromosome, const std::vector<QString>& checked,
                             RowCache& cache, const ZoomView& view);

} // namespace velt
