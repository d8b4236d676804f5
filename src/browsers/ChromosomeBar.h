#pragma once

// ChromosomeBar: one chromosome bar of a browser window. It paints its segment bars from the
// computed geometry (one widget however many segments), finds the bar under the mouse through
// an index, and exposes itself and every segment bar to accessibility clients.
// ScaledArea: lays its children out at design rectangles scaled to its own size.

#include <vector>

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include "browsers/BrowserLogic.h"

namespace velt {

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

    // The accessible interface of segment bar index (created on first request).
    QAccessibleInterface* accessibleBar(int index);
    int accessibleIndexOf(const QAccessibleInterface* iface) const;

Q_SIGNALS:
    void doubleClicked(int chromosome);
    void hovered(int index); // -1 when the mouse left every segment bar

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect snapped(const QRectF& designRect) const;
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
