/*
 * Keeps the visible stretch of a chromosome as a first base and a span, maps positions to x and
 * back across any width, and builds ruler ticks from the span. zoomAt and panBy both end in clamp,
 * which keeps first within [0, length − span]; rulerTicks takes its step from rulerStep, splits it
 * into minor ticks and labels the majors in Mb with rulerDecimals' precision.
 */
#include "browsers/Zoom.h"

#include <algorithm>
#include <cmath>

namespace velt {

// A length of zero or less becomes 1, so span is never zero and the divisions in xOf and factor
// stay defined.
ZoomView::ZoomView(long long length)
    : m_length(length > 0 ? double(length) : 1), m_first(0), m_span(m_length)
{
}

double ZoomView::xOf(double position, double width) const
{
    // Example: first 1000, span 2000, width 400 puts position 1500 at x 100.
    return (position - m_first) * width / m_span;
}

double ZoomView::positionAt(double x, double width) const
{
    return width > 0 ? m_first + x * m_span / width : m_first;
}

void ZoomView::zoomAt(double factor, double x, double width)
{
    if (!(factor > 0) || !(width > 0))
        return;
    // The anchor is read before span changes, and first is then solved so the anchor stays under
    // x. Example: length 1e6, full view, factor 2, x 100 of 400 gives anchor 250000, span 500000,
    // first 125000.
    const double anchor = positionAt(x, width);
    // A chromosome shorter than the deepest zoom is shown whole.
    const double minSpan = std::min(MinVisibleBases, m_length);
    m_span = std::clamp(m_span / factor, minSpan, m_length);
    m_first = anchor - x * m_span / width;
    clamp();
}

void ZoomView::panBy(double dx, double width)
{
    if (!(width > 0))
        return;
    m_first -= dx * m_span / width;
    clamp();
}

void ZoomView::clamp()
{
    // Span never exceeds length, so the upper bound is never below 0.
    m_first = std::clamp(m_first, 0.0, m_length - m_span);
}

double rulerStep(double span, double width, double minGap)
{
    if (!(span > 0) || !(width > 0))
        return 1;
    // Example: span 1e6, width 500, minGap 60 gives wanted 120000; decade 1e5 is too small, so 2e5
    // is returned.
    const double wanted = span * std::max(minGap, 1.0) / width; // bases per gap
    double decade = std::pow(10.0, std::floor(std::log10(std::max(wanted, 1.0))));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0})
            if (m * decade >= wanted)
                return m * decade;
        decade *= 10;
    }
}

int rulerDecimals(double step)
{
    // Steps are whole bases of 1, 2 or 5 × 10^n; a label shows the step's last digit.
    const int digits = int(std::floor(std::log10(step) + 1e-9)); // 10^digits <= step
    return std::clamp(6 - digits, 0, 6);
}

std::vector<RulerTick> rulerTicks(const ZoomView& view, double width, double minGap, const QLocale& locale)
{
    std::vector<RulerTick> ticks;
    if (!(width > 0))
        return ticks;
    const double step = rulerStep(view.span(), width, minGap);
    // A step of 2 × 10^n splits in two, the others in five.
    const double lead = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    // Example: step 200000 gives 2 parts of 100000; step 500000 gives 5 parts of 100000.
    const int parts = std::lround(lead) == 2 ? 2 : 5;
    const double minor = step / parts;
    const int decimals = rulerDecimals(step);
    // Index of the first minor tick at or after first. Because i counts minors from base 0, i %
    // parts == 0 lands majors on multiples of step.
    const long long firstIndex = (long long)std::ceil(view.first() / minor - 1e-9);
    for (long long i = firstIndex;; ++i) {
        const double position = double(i) * minor;
        if (position > view.last() + 1e-6)
            break;
        RulerTick t;
        t.position = position;
        t.x = view.xOf(position, width);
        t.major = i % parts == 0;
        if (t.major)
            t.label = locale.toString(position / 1e6, 'f', decimals);
        ticks.push_back(std::move(t));
    }
    return ticks;
}

} // namespace velt
