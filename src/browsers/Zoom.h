#pragma once

// The single view's zoom: which stretch of a chromosome is visible, the mapping between base
// pairs and x across a given width, and the ruler's ticks. Plain numbers, so that the window,
// the pictures and the tests share one mapping.

#include <vector>

#include <QLocale>
#include <QString>

namespace velt {

// The deepest zoom still shows this many bases across the bar: below it a segment's ends are
// finer than the positions the files give anyway.
constexpr double MinVisibleBases = 2000;
// One wheel notch, Ctrl+Plus or Ctrl+Minus.
constexpr double ZoomStep = 1.25;

class ZoomView {
public:
    ZoomView() = default;
    explicit ZoomView(long long length); // the whole of [0, length] visible

    double length() const { return m_length; }
    double first() const { return m_first; }
    double span() const { return m_span; }
    double last() const { return m_first + m_span; }
    bool zoomed() const { return m_span < m_length; }
    double factor() const { return m_length / m_span; }

    // x across a bar of width pixels (0 at its left end) for a position, and back.
    double xOf(double position, double width) const;
    double positionAt(double x, double width) const;

    // Zooms by factor (above 1 in, below 1 out), keeping the position under x in place as far
    // as the chromosome's ends allow.
    void zoomAt(double factor, double x, double width);
    // The picture follows a drag of dx pixels (positive: to the right, showing what lies left).
    void panBy(double dx, double width);
    void reset() { m_first = 0, m_span = m_length; }

private:
    void clamp();

    double m_length = 1;
    double m_first = 0;
    double m_span = 1;
};

struct RulerTick {
    double position; // bases
    double x;        // across the bar's width
    bool major;      // labelled
    QString label;   // in Mb, for a major tick
};

// The distance between labelled ticks: the smallest 1, 2 or 5 × 10^n bases that puts them at
// least minGap pixels apart on a bar of width pixels showing span bases.
double rulerStep(double span, double width, double minGap);
// Decimals a label in Mb needs for that step to show (0 from 1 Mb up, 3 at 1 kb).
int rulerDecimals(double step);
// The visible ticks, majors labelled (decimal separator of locale), minors between them.
std::vector<RulerTick> rulerTicks(const ZoomView& view, double width, double minGap, const QLocale& locale);

} // namespace velt
