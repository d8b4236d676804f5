#pragma once

// ChromosomeBar: one chromosome bar of a browser window. It paints its segment bars from the
// computed geometry (one widget however many segments), finds the bar under the mouse through
// an index, and exposes itself and every segment bar to accessibility clients.
// With a ZoomView (the single view) it draws the view's stretch, zooms with the wheel around
// the pointer and pans when dragged. Ruler: the positions above a zoomable bar.
// ScaledArea: lays its children out at design rectangles scaled to its own size.

#include <functional>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include "browsers/BrowserLogic.h"
#include "browsers/Zoom.h"

class QMenu;

namespace velt {

class Host;
struct PictureContent;
struct SharedState;

// The context menu over both browsers' drawings: "Save Picture...", "Print..." and the
// centromere bands' check item, which follows and sets the shared value.
QMenu* createPictureMenu(QWidget* window, SharedState& state, const std::function<void()>& save,
                         const std::function<void()>& print);
// "Print...": the print dialog, then the picture fitted to the page. False when cancelled.
bool printPicture(const PictureContent& picture, const QLocale& locale, Host& host);

class ChromosomeBar : public QWidget {
    Q_OBJECT
public:
    // designSize: the bar's width and height in design units; outline: its own outline.
    ChromosomeBar(int chromosome, QSizeF designSize, double outline, QWidget* parent);
    ~ChromosomeBar() override;

    int chromosome() const { return m_chromosome; }
    void setChromosome(int chromosome);
    QSizeF designSize() const { return m_design; }

    void clearBars();
    // Adds bars over those already drawn.
    void addBars(std::vector<SegmentBar> bars);
    const std::vector<SegmentBar>& bars() const { return m_bars; }

    // The bar under a point of the widget, -1 for none.
    int barAt(QPointF pos) const;
    // A segment bar's rectangle in widget pixels, as painted.
    QRect pixelRect(int index) const;
    // Hover reports come only while this is set (the single view).
    void setHoverReports(bool on);

    // The bases the bar is drawn for (its chromosome's length), which places the centromere.
    void setLength(long long length);
    void setCentromeres(bool shown);
    // Draws the stretch view shows and lets the wheel and dragging change it; the view stays
    // the caller's. Null: the whole bar, no zoom.
    void setView(ZoomView* view);
    ZoomView* view() const { return m_view; }
    // Zooms by factor around x (widget pixels); the view's owner calls it for its keys too.
    void zoomAt(double factor, double x);
    // After the view changed: repaint, hover and accessibility follow.
    void viewUpdated();

    // The accessible interface of segment bar index (created on first request).
    QAccessibleInterface* accessibleBar(int index);
    int accessibleIndexOf(const QAccessibleInterface* iface) const;

Q_SIGNALS:
    void doubleClicked(int chromosome);
    void hovered(int index); // -1 when the mouse left every segment bar
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect snapped(const QRectF& designRect) const;
    bool zoomed() const { return m_view && m_view->zoomed(); }
    // A bar as painted in widget pixels, before rounding, cut margin pixels beyond the widget's
    // sides; empty when out of view.
    QRectF unsnappedRect(const SegmentBar& bar, double margin = 0) const;
    void dropAccessibleBars();
    void setHover(int index);

    int m_chromosome;
    QSizeF m_design;
    double m_outline;
    std::vector<SegmentBar> m_bars;
    SegmentHitIndex m_index;
    std::vector<QAccessible::Id> m_accessibleIds;
    bool m_hoverReports = false;
    int m_hover = -1;
    long long m_length = 0;
    bool m_centromeres = true;
    ZoomView* m_view = nullptr;
    std::optional<QPointF> m_drag; // where the last drag step left the pointer
};

class Ruler : public QWidget {
    Q_OBJECT
public:
    // Follows bar: its view, and where it lies across this strip.
    Ruler(ChromosomeBar* bar, const QLocale& locale, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChromosomeBar* m_bar;
    QLocale m_locale;
};

class ScaledArea : public QWidget {
    Q_OBJECT
public:
    ScaledArea(QSizeF designSize, QWidget* parent);
    // Places child at a rectangle of the design, now and after every resize.
    void place(QWidget* child, const QRectF& designRect);
    QSizeF designSize() const { return m_design; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChild(QWidget* child, const QRectF& designRect);
    QSizeF m_design;
    std::vector<std::pair<QPointer<QWidget>, QRectF>> m_children;
};

} // namespace velt
