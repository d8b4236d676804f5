#include "browsers/ChromosomeBar.h"

#include <algorithm>
#include <cmath>

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace velt {

namespace {

// A drawn segment bar: named after its lane, described by its segment, placed where painted.
class SegmentAccessible : public QAccessibleInterface {
public:
    SegmentAccessible(ChromosomeBar* bar, int index) : m_bar(bar), m_index(index) {}

    bool isValid() const override { return m_bar && m_index < int(m_bar->bars().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const SegmentBar& b = m_bar->bars()[std::size_t(m_index)];
        switch (t) {
        case QAccessible::Name: return b.laneName;
        case QAccessible::Description: return b.description;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->pixelRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        if (!m_bar || !m_bar->isVisible())
            s.invisible = true;
        return s;
    }
    int index() const { return m_index; }

private:
    QPointer<ChromosomeBar> m_bar;
    int m_index;
};

// The bar: "Chromosome 7", its segment bars its children.
class BarAccessible : public QAccessibleWidget {
public:
    explicit BarAccessible(ChromosomeBar* bar) : QAccessibleWidget(bar, QAccessible::Graphic) {}
    ChromosomeBar* bar() const { return static_cast<ChromosomeBar*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Chromosome ") + chromosomeName(bar()->chromosome());
        if (t == QAccessible::Description)
            return QStringLiteral("%1 segments").arg(bar()->bars().size());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(bar()->bars().size()); }
    QAccessibleInterface* child(int index) const override { return bar()->accessibleBar(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return bar()->accessibleIndexOf(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int i = bar()->barAt(bar()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? bar()->accessibleBar(i) : nullptr;
    }
};

QAccessibleInterface* barFactory(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<ChromosomeBar*>(object))
        return new BarAccessible(bar);
    return nullptr;
}

QColor colorOf(Argb c)
{
    return QColor::fromRgba(c);
}

} // namespace

ChromosomeBar::ChromosomeBar(int chromosome, QSizeF designSize, double outline, QWidget* parent)
    : QWidget(parent), m_chromosome(chromosome), m_design(designSize), m_outline(outline)
{
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Chromosome ") + chromosomeName(chromosome));
}

ChromosomeBar::~ChromosomeBar()
{
    dropAccessibleBars();
}

void ChromosomeBar::setChromosome(int chromosome)
{
    m_chromosome = chromosome;
    setAccessibleName(QStringLiteral("Chromosome ") + chromosomeName(chromosome));
}

void ChromosomeBar::dropAccessibleBars()
{
    for (QAccessible::Id id : m_accessibleIds)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    m_accessibleIds.clear();
}

void ChromosomeBar::clearBars()
{
    dropAccessibleBars();
    m_bars.clear();
    m_index.rebuild(m_bars, m_design.height());
    setHover(-1);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void ChromosomeBar::addBars(std::vector<SegmentBar> bars)
{
    if (bars.empty())
        return;
    if (m_bars.empty())
        m_bars = std::move(bars);
    else
        m_bars.insert(m_bars.end(), std::make_move_iterator(bars.begin()), std::make_move_iterator(bars.end()));
    m_index.rebuild(m_bars, m_design.height());
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

int ChromosomeBar::barAt(QPointF pos) const
{
    if (width() <= 0 || height() <= 0)
        return -1;
    const QPointF design(pos.x() * m_design.width() / width(), pos.y() * m_design.height() / height());
    return m_index.hit(m_bars, design);
}

QRect ChromosomeBar::snapped(const QRectF& r) const
{
    // Edges rounded one by one, so neighbouring lanes share their edge on every bar.
    const double sx = width() / m_design.width();
    const double sy = height() / m_design.height();
    const int left = int(std::lround(r.left() * sx));
    const int right = std::max(left + 1, int(std::lround(r.right() * sx)));
    const int top = int(std::lround(r.top() * sy));
    const int bottom = std::max(top + 1, int(std::lround(r.bottom() * sy)));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect ChromosomeBar::pixelRect(int index) const
{
    if (index < 0 || index >= int(m_bars.size()))
        return {};
    return snapped(m_bars[std::size_t(index)].rect);
}

void ChromosomeBar::setHoverReports(bool on)
{
    m_hoverReports = on;
    setMouseTracking(on);
}

QAccessibleInterface* ChromosomeBar::accessibleBar(int index)
{
    if (index < 0 || index >= int(m_bars.size()))
        return nullptr;
    if (m_accessibleIds.size() < m_bars.size())
        m_accessibleIds.resize(m_bars.size(), 0);
    QAccessible::Id& id = m_accessibleIds[std::size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new SegmentAccessible(this, index));
    return QAccessible::accessibleInterface(id);
}

int ChromosomeBar::accessibleIndexOf(const QAccessibleInterface* iface) const
{
    for (std::size_t i = 0; i < m_accessibleIds.size(); ++i)
        if (m_accessibleIds[i] && QAccessible::accessibleInterface(m_accessibleIds[i]) == iface)
            return int(i);
    return -1;
}

void ChromosomeBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRect(event->rect());
    p.fillRect(rect(), QColor::fromRgba(0xFFE0E0E0));
    const QRect clip = event->rect();
    for (const SegmentBar& b : m_bars) {
        const QRect r = snapped(b.rect);
        if (!r.intersects(clip))
            continue;
        p.fillRect(r, colorOf(b.fill));
        // An outline only where it leaves room for the colour; thinner lanes stay crisp fills.
        if (b.outline > 0 && r.height() >= 4 && r.width() >= 3) {
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    const int pen = std::max(1, int(std::lround(m_outline * width() / m_design.width())));
    p.setPen(QPen(Qt::black, pen));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ChromosomeBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    Q_EMIT doubleClicked(m_chromosome);
}

void ChromosomeBar::setHover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    if (m_hoverReports)
        Q_EMIT hovered(index);
}

void ChromosomeBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_hoverReports)
        setHover(barAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void ChromosomeBar::leaveEvent(QEvent* event)
{
    setHover(-1);
    QWidget::leaveEvent(event);
}

ScaledArea::ScaledArea(QSizeF designSize, QWidget* parent) : QWidget(parent), m_design(designSize) {}

void ScaledArea::place(QWidget* child, const QRectF& designRect)
{
    m_children.emplace_back(child, designRect);
    layoutChild(child, designRect);
}

void ScaledArea::layoutChild(QWidget* child, const QRectF& r)
{
    const double sx = width() / m_design.width();
    const double sy = height() / m_design.height();
    const int left = int(std::lround(r.left() * sx));
    const int top = int(std::lround(r.top() * sy));
    child->setGeometry(left, top, int(std::lround(r.right() * sx)) - left,
                       int(std::lround(r.bottom() * sy)) - top);
}

void ScaledArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (auto& [child, r] : m_children)
        if (child)
            layoutChild(child, r);
}

} // namespace velt
