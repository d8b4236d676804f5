#pragma once

// The browsers' painting, shared by the windows, their pictures and velt-batch: a chromosome
// bar's background and centromere band, segment bars, the ruler, and whole pictures in PNG,
// SVG and PDF. Qt Gui only, so velt-batch paints without widgets.

#include <vector>

#include <QLocale>
#include <QRectF>

#include "browsers/PictureLayout.h"

class QPainter;

namespace velt {

class Host;
struct SharedState;

// Edges rounded one by one to whole device pixels, at least one pixel wide and high, so that
// neighbouring lanes share their edge.
QRectF snappedRect(const QRectF& r);

// The bar's light grey, with the centromere band (device units; empty for none) hatched on it.
void paintBarBackground(QPainter& p, const QRectF& target, const QRectF& band);
// One segment bar; outline in device units (0 for none); a bar across its centromere gets a
// thin dashed outline instead, since such segments are often false. A side cut by the edge of
// a zoomed view (openLeft, openRight) gets no outline: the segment goes on there.
void paintSegment(QPainter& p, const QRectF& r, Argb fill, double outline, bool spansCentromere,
                  bool openLeft = false, bool openRight = false);
void paintBarOutline(QPainter& p, const QRectF& target, double width);
// Ticks and Mb labels over a bar at barLeft .. barLeft + barWidth, in the strip target.
void paintRuler(QPainter& p, const QRectF& target, double barLeft, double barWidth, const ZoomView& view,
                const QLocale& locale, double fontSize);

// The whole picture in design units (the caller scales the painter).
void paintPicture(QPainter& p, const PictureContent& picture, const QLocale& locale);
// Scaled to fit page (device units of p), centred, keeping its proportions.
void paintPictureFitted(QPainter& p, const PictureContent& picture, const QRectF& page, const QLocale& locale);
// The picture as the bytes of a file: PNG at PicturePixelsPerUnit, SVG and PDF as vectors.
QByteArray renderPicture(const PictureContent& picture, PictureFormat format, const QLocale& locale);
// Writes the picture safely to path; throws Error with the reason.
void writePicture(const PictureContent& picture, const QString& path, PictureFormat format, const QLocale& locale);

// "Save Picture...": asks for a file (the filter chosen decides the format unless the name
// has a picture extension of its own) and writes the picture; a failure is told in a message.
// Returns the path written, empty when cancelled or failed.
QString savePictureCommand(const PictureContent& picture, const QString& suggestedName, SharedState& state,
                           Host& host);

} // namespace velt
