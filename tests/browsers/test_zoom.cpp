/*
 * Checks ZoomView's two-way mapping between base positions and pixel x, the clamping of its zoom
 * and pan, how the ruler picks its steps, decimals and ticks, the centromere lookups, and the
 * picture layout helpers. Each case builds a ZoomView from a length and calls zoomAt before panBy.
 * It then compares first() and span(), or geometry derived from them, with numbers worked out by
 * hand for a 1000 px or 538 px bar.
 */
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "browsers/PictureLayout.h"
#include "browsers/Zoom.h"

using namespace velt;

namespace {
// Every expected first and span below is derived from this length; for example, a 4× zoom spans
// kChr1 / 4.0 = 62312655.25 bases.
constexpr long long kChr1 = 249250621;
// A fixed locale keeps ruler labels and titles using '.' as the decimal separator on any machine.
const QLocale english(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(Zoom, MapsPositionsBothWaysAndKeepsThePointerStill)
{
    // An unzoomed view maps the whole length linearly onto the width, so position kChr1 lands at x
    // 1000 and x 500 at half the length.
    ZoomView v(kChr1);
    EXPECT_FALSE(v.zoomed());
    EXPECT_DOUBLE_EQ(v.xOf(kChr1, 1000), 1000);
    EXPECT_DOUBLE_EQ(v.positionAt(500, 1000), kChr1 / 2.0);

    // Zooming 10× at x = 250 keeps the position under it at 250.
    const double under = v.positionAt(250, 1000);
    // The check two lines down requires zoomAt to shift first so that the position under x 250 is
    // still drawn at 250.
    v.zoomAt(10, 250, 1000);
    EXPECT_TRUE(v.zoomed());
    EXPECT_NEAR(v.factor(), 10, 1e-9);
    EXPECT_NEAR(v.xOf(under, 1000), 250, 1e-6);
    // Mapping a position to x and back must return it to within 1e-3 bases.
    EXPECT_NEAR(v.positionAt(v.xOf(123456789, 1000), 1000), 123456789, 1e-3);

    // A drag right by 100 px shows what lay 100 px to the left.
    const double first = v.first();
    // 100 px of 1000 is a tenth of the span: at 10×, 24925062.1 / 10 = 2492506.21 bases, taken off
    // first because dragging right reveals lower positions.
    v.panBy(100, 1000);
    EXPECT_NEAR(v.first(), first - 100 * v.span() / 1000, 1e-6);
}

TEST(Zoom, StaysInsideTheChromosomeAndStopsAtTheDeepestZoom)
{
    // Each case zooms by factor at x on a 1000 px bar, pans by pan pixels, and expects the clamped
    // window first .. first + span.
    struct Case {
        const char* name;
        double factor, x, pan;
        double first, span;
    } cases[] = {
        {"zoom at the left end stays at 0", 4, 0, 0, 0, kChr1 / 4.0},
        {"zoom at the right end ends at the length", 4, 1000, 0, kChr1 - kChr1 / 4.0, kChr1 / 4.0},
        {"pan past the left end stops at 0", 4, 500, 1e6, 0, kChr1 / 4.0},
        {"pan past the right end stops at the end", 4, 500, -1e6, kChr1 - kChr1 / 4.0, kChr1 / 4.0},
        {"zooming out past the whole shows the whole", 0.1, 300, 0, 0, double(kChr1)},
        {"a huge zoom stops at 2 kb", 1e9, 0, 0, 0, MinVisibleBases},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoomView v(kChr1);
        v.zoomAt(c.factor, c.x, 1000);
        v.panBy(c.pan, 1000);
        EXPECT_NEAR(v.first(), c.first, 1e-3);
        EXPECT_NEAR(v.span(), c.span, 1e-3);
    }
    ZoomView tiny(500); // shorter than the deepest zoom: never zooms
    tiny.zoomAt(100, 10, 1000);
    EXPECT_DOUBLE_EQ(tiny.span(), 500);
    ZoomView none(0); // no length read: a view of one base, never a division by zero
    // With the length treated as one base, position 1 is the right edge, x 100.
    EXPECT_DOUBLE_EQ(none.xOf(1, 100), 100);
}

TEST(Ruler, StepsDecimalsAndLabelsFollowTheZoom)
{
    // span is the visible bases and step the expected major spacing for labels at least 80 px
    // apart on 1000 px. decimals is the number of digits in Mb needed to print that step, for
    // example 1 for 100 kb, shown as "0.1".
    struct Case {
        double span;
        double step;
        int decimals;
        const char* firstMajorAfterZero;
    } cases[] = {
        {double(kChr1), 20e6, 0, "20"}, // 80 px of 1000 hold 19.9 Mb: steps of 20 Mb
        {20e6, 2e6, 0, "2"},
        {1e6, 100e3, 1, "0.1"},
        {50e3, 5e3, 3, "0.005"},
        {2e3, 200, 4, "0.0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_DOUBLE_EQ(rulerStep(c.span, 1000, 80), c.step);
        EXPECT_EQ(rulerDecimals(c.step), c.decimals);
        ZoomView v(kChr1);
        // Zooming at x 0 by kChr1 / span keeps first at 0, so the first major tick sits at
        // position 0.
        v.zoomAt(kChr1 / c.span, 0, 1000);
        const std::vector<RulerTick> ticks = rulerTicks(v, 1000, 80, english);
        std::vector<const RulerTick*> majors;
        for (const RulerTick& t : ticks)
            if (t.major)
                majors.push_back(&t);
        // Two majors are needed to measure the label gap.
        ASSERT_GE(majors.size(), 2u);
        EXPECT_EQ(majors[0]->position, 0);
        EXPECT_EQ(majors[1]->label, c.firstMajorAfterZero);
        // Labels never crowd: majors at least 80 px apart, and no more than 2.5 steps of it.
        const double gap = majors[1]->x - majors[0]->x;
        EXPECT_GE(gap, 80 - 1e-9);
        EXPECT_LE(gap, 80 * 2.5 + 1e-9);
        // Every tick stays on the bar and is placed by the view's own xOf.
        for (const RulerTick& t : ticks) {
            EXPECT_GE(t.x, -1e-6);
            EXPECT_LE(t.x, 1000 + 1e-6);
            EXPECT_NEAR(t.x, v.xOf(t.position, 1000), 1e-9);
        }
    }
}

TEST(Ruler, TicksOfAZoomedStretchStartAtItsFirstStep)
{
    ZoomView v(kChr1);
    v.zoomAt(kChr1 / 1e6, 0, 1000); // 0 .. 1 Mb
    // At 1000 px per Mb, 120.25 Mb is 120250 px; the negative pan moves the window to the right.
    v.panBy(-1000.0 * 120.25e6 / 1e6, 1000); // 120.25 .. 121.25 Mb
    const std::vector<RulerTick> ticks = rulerTicks(v, 1000, 80, QLocale(QLocale::German, QLocale::Germany));
    ASSERT_FALSE(ticks.empty());
    // 120.25 Mb is 6012.5 steps of 20 kb, so the first minor is the next whole step, 120.26 Mb.
    EXPECT_NEAR(ticks.front().position, 120.26e6, 1); // minors every 20 kb
    EXPECT_FALSE(ticks.front().major);
    const auto major = std::find_if(ticks.begin(), ticks.end(), [](const RulerTick& t) { return t.major; });
    ASSERT_NE(major, ticks.end());
    EXPECT_EQ(major->label, "120,3"); // the locale's decimal separator
    // The major at 120.3 Mb is 50 kb past the window's start, which is 50 px at 1000 px per Mb.
    EXPECT_NEAR(major->x, 50, 1e-6);
}

TEST(Centromeres, BandsAndSpanningSegments)
{
    // The index is the chromosome number: 23 has a band, while 24 yields a band whose end is 0.
    EXPECT_EQ(centromere(1).start, 121535434);
    EXPECT_EQ(centromere(23).end, 61632012);
    EXPECT_EQ(centromere(24).end, 0);
    // A segment spans only when it starts before the band and ends after it. Touching either band
    // edge, for example starting at 121535434 or ending at 124535434, counts as one arm.
    struct Case {
        int chromosome;
        long long start, end;
        bool spans;
    } cases[] = {
        {1, 100000000, 130000000, true},
        {1, 121535434, 130000000, false}, // starts at the band: on one arm only
        {1, 100000000, 124535434, false},
        {1, 1, 121535433, false},
        {23, 50000000, 70000000, true},
        {13, 20000000, 30000000, false}, // the short arm of 13 holds no SNPs anyway
        {0, 1, 300000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2-%3").arg(c.chromosome).arg(c.start).arg(c.end).toStdString());
        EXPECT_EQ(spansCentromere(c.chromosome, c.start, c.end), c.spans);
    }
    // The band is scaled by bar width over length, so its left is 121535434 × 601 / kChr1 px. A
    // zero length gives an empty rect instead of a division by zero.
    const QRectF band = centromereRect(1, 601, 25, kChr1);
    EXPECT_NEAR(band.left(), 121535434.0 * 601 / kChr1, 1e-9);
    EXPECT_NEAR(band.width(), 3e6 * 601 / kChr1, 1e-9);
    EXPECT_EQ(band.height(), 25);
    EXPECT_TRUE(centromereRect(1, 601, 25, 0).isEmpty());
}

TEST(PictureLayout, FormatsTitleAndZoomedSegments)
{
    // The extension is matched without regard to case; a bare "png" has no extension and gives
    // nullopt.
    EXPECT_EQ(pictureFormatOf("a/b.PNG"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatOf("b.svg"), PictureFormat::Svg);
    EXPECT_EQ(pictureFormatOf("b.pdf"), PictureFormat::Pdf);
    EXPECT_EQ(pictureFormatOf("b.jpg"), std::nullopt);
    EXPECT_EQ(pictureFormatOf("png"), std::nullopt);
    // The title drops the folder and prints at least one decimal. Chromosome 0 adds no prefix, and
    // 23 is shown as X.
    EXPECT_EQ(pictureTitle("/x/kit.csv", 7.0f, 0, english), "kit.csv – threshold 7.0 cM");
    EXPECT_EQ(pictureTitle("kit.csv", 7.25f, 23, english), "Chromosome X – kit.csv – threshold 7.25 cM");

    // Ann covers 100..600 kb and Bob 0..1000 kb on chromosome 1; the next line sets that
    // chromosome's length.
    velt::test::Table t({{"Ann", "1", "100000", "600000", "10.00", "500"}, {"Bob", "1", "0", "1000000", "9.00", "900"}});
    t.s.ChromosomeLength[1] = 1000000;
    RowCache cache;
    ZoomView view(1000000);
    // A 4× zoom at x 0 on the 538 px bar shows 0..250 kb.
    view.zoomAt(4, 0, 538); // 0 .. 250 kb shown
    PictureContent p = detailPicture(t.s, 1, {"Ann", "Bob"}, cache, view);
    ASSERT_EQ(p.bars[1].size(), 2u);
    const QRectF bar = pictureBarRect(p, 1);
    // The bar starts at x 10 below the title and ruler, and its 419 px height is shared by the two
    // people.
    EXPECT_EQ(bar, QRectF(10, PictureTitleHeight + PictureRulerHeight, 538, 419));
    // Ann's 100..600 kb shows from 100 kb to the right end, Bob's across the whole bar.
    const QRectF ann = pictureSegmentRect(p, 1, p.bars[1][0]);
    // 100 kb of the 250 kb shown is 538 × 0.4 = 215.2 px past the bar's left edge; the right side
    // is clipped to 10 + 538 = 548.
    EXPECT_NEAR(ann.left(), 10 + 538 * 100 / 250.0, 1e-6);
    EXPECT_NEAR(ann.right(), 548, 1e-6);
    EXPECT_NEAR(ann.height(), 419 / 2.0, 1e-4);
    EXPECT_EQ(pictureSegmentRect(p, 1, p.bars[1][1]).width(), 538);
    // Three bar widths are three spans of 250 kb, so the window becomes 750..1000 kb.
    view.panBy(-538 * 3, 538); // 750 .. 1000 kb: Ann is out of sight
    p.view = view;
    EXPECT_TRUE(pictureSegmentRect(p, 1, p.bars[1][0]).isEmpty());
    EXPECT_EQ(pictureLegendRect(p, 1).top(), bar.top() + 419 / 2.0);
    // The pixel size is twice the layout size, truncated to int.
    EXPECT_EQ(picturePixelSize(p), QSize(int(pictureSize(p).width() * 2), int(pictureSize(p).height() * 2)));
}
