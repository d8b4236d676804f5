/*
 * A widget that draws one chromosome's bar with its segment bars, maps them between design units
 * and pixels, and optionally zooms and pans through a ZoomView. Bars arrive through addBars and
 * leave through clearBars; both rebuild the hit index that barAt, hover reports and accessibility
 * use. Each segment gets an accessibility interface of its own, registered lazily and deleted
 * again whenever the bars are cleared or the widget dies. The file also builds the picture menu,
 * prints a picture fitted to the page, and provides a ruler that follows the bar's view and an
 * area that scales its children from design rectangles.
 */
#include "browsers/ChromosomeBar.h"

#include <algorithm>
#include <cmath>

#include <QAccessibleWidget>
#include <QMenu>
#include <QPrinter>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "browsers/Drawing.h"
#include "platform/Dialogs.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// A drawn segment bar: named after its lane, described by its segment, placed where painted.
class SegmentAccessible : public QAccessibleInterface {
public:
    SegmentAccessible(ChromosomeBar* bar, int index) : m_bar(bar), m_index(index) {}

    // The QPointer goes null once the bar is destroyed, and the index is checked against the
    // current bars on every call, so a stale interface reports invalid and returns no text or
    // rect.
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
        // pixelRect is in widget coordinates, while accessibility clients expect screen
        // coordinates, hence the mapping to global.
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
        else if (m_bar->pixelRect(m_index).isEmpty())
            s.invisible = s.offscreen = true; // zoomed out of sight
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
    // Children are created on first request by accessibleBar and cached by id, so repeated queries
    // return the same interface.
    QAccessibleInterface* child(int index) const override { return bar()->accessibleBar(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return bar()->accessibleIndexOf(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Accessibility passes screen coordinates; they are mapped back into the widget before the
        // hit test.
        const int i = bar()->barAt(bar()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? bar()->accessibleBar(i) : nullptr;
    }
};

// Returning nullptr for any other object leaves it to Qt's other factories.
QAccessibleInterface* barFactory(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<ChromosomeBar*>(object))
        return new BarAccessible(bar);
    return nullptr;
}


} // namespace

// The menu's Show Centromeres item and state.ShowCentromeres are kept in step both ways. state is
// captured by reference, so it must outlive the menu.
QMenu* createPictureMenu(QWidget* window, SharedState& state, const std::function<void()>& save,
                         const std::function<void()>& print)
{
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("puMPicture"));
    QAction* saveItem = menu->addAction(QStringLiteral("Save Picture..."), window, save);
    saveItem->setObjectName(QStringLiteral("puMSavePicture"));
    saveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* printItem = menu->addAction(QStringLiteral("Print..."), window, print);
    printItem->setObjectName(QStringLiteral("puMPrint"));
    printItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu->addSeparator();
    QAction* bands = menu->addAction(QStringLiteral("Show Centromeres"));
    bands->setObjectName(QStringLiteral("puMCentromeres"));
    bands->setCheckable(true);
    bands->setChecked(state.ShowCentromeres);
    // The keys live in the windows' key handlers; in the menu the shortcuts are only shown.
    for (QAction* a : {saveItem, printItem})
        a->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(bands, &QAction::toggled, window, [&state](bool on) {
        // setChecked from the settingsChanged handler below fires toggled again; this guard stops
        // that echo from emitting settingsChanged a second time for every open menu.
        if (state.ShowCentromeres == on)
            return;
        state.ShowCentromeres = on;
        Q_EMIT state.doc.settingsChanged();
    });
    QObject::connect(&state.doc, &Document::settingsChanged, bands,
                     [bands, &state] { bands->setChecked(state.ShowCentromeres); });
    return menu;
}

bool printPicture(const PictureContent& picture, const QLocale& locale, Host& host)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(picture.title);
    const QSizeF size = pictureSize(picture);
    // The page is turned to match the picture: wider than tall prints landscape.
    printer.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // False when the user cancels the dialog or the painter cannot start; otherwise the result of
    // ending the painter.
    if (!host.dialogs().print(printer))
        return false;
    QPainter p;
    if (!p.begin(&printer)) {
        host.dialogs().message(QStringLiteral("The printer could not be started."));
        return false;
    }
    // The painter's origin is the printable area's corner.
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    paintPictureFitted(p, picture, page, locale);
    return p.end();
}

ChromosomeBar::ChromosomeBar(int chromosome, QSizeF designSize, double outline, QWidget* parent)
    : QWidget(parent), m_chromosome(chromosome), m_design(designSize), m_outline(outline)
{
    // The static initialiser runs once per process, so the factory is installed on the first bar
    // constructed and never again.
    static const bool installed = [] {
        QAccessible::installFactory(barFactory);
        return true;
    }();
    (void)installed;
    // paintEvent covers the whole rect with paintBarBackground, so Qt need not erase first.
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
    // A zero id marks a slot whose interface was never requested.
    for (QAccessible::Id id : m_accessibleIds)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    m_accessibleIds.clear();
}

void ChromosomeBar::clearBars()
{
    // Interfaces go first because they index into m_bars; the emptied hit index and a hover of -1
    // keep barAt and hover reports consistent with no bars.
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
    // Bars are appended, so later calls paint over earlier ones; the whole index is rebuilt each
    // time.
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
    // Pixels scale to design units: at width 1300 against the 650 design width, x = 200 px becomes
    // 100.
    QPointF design(pos.x() * m_design.width() / width(), pos.y() * m_design.height() / height());
    // Zoomed, x goes through the view to a base position, then to where the unzoomed bar would
    // place it, so the index built from unzoomed rects still answers. With length 1000 and design
    // width 650, position 500 gives 325.
    if (zoomed()) {
        if (pos.x() < 0 || pos.x() >= width())
            return -1;
        // The position under the pointer, placed as the unzoomed bar places it.
        design.setX(m_view->positionAt(pos.x(), width()) * m_design.width() / m_view->length());
    }
    return m_index.hit(m_bars, design);
}

// x comes from base positions through the view, clamped to margin pixels beyond each edge; y is
// scaled from the design rect. Empty when the segment lies wholly outside the view.
QRectF ChromosomeBar::unsnappedRect(const SegmentBar& b, double margin) const
{
    const double sy = height() / m_design.height();
    const double left = std::max(m_view->xOf(double(b.start), width()), -margin);
    const double right = std::min(m_view->xOf(double(b.end), width()), width() + margin);
    if (right <= left)
        return {};
    return QRectF(left, b.rect.top() * sy, right - left, b.rect.height() * sy);
}

// Each segment keeps at least one pixel: with sx = 2, left 10.2 rounds to 20 and right 10.4 to 21,
// width 1. QRect corners are inclusive, hence the -1.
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
    if (zoomed()) {
        const QRectF r = unsnappedRect(m_bars[std::size_t(index)]);
        return r.isEmpty() ? QRect() : snappedRect(r).toRect();
    }
    return snapped(m_bars[std::size_t(index)].rect);
}

void ChromosomeBar::setLength(long long length)
{
    m_length = length;
    update();
}

void ChromosomeBar::setCentromeres(bool shown)
{
    m_centromeres = shown;
    update();
}

void ChromosomeBar::setView(ZoomView* view)
{
    // viewUpdated refreshes the cursor, hover, accessibility and painting, and emits viewChanged,
    // which the Ruler repaints on.
    m_view = view;
    viewUpdated();
}

void ChromosomeBar::zoomAt(double factor, double x)
{
    if (!m_view)
        return;
    m_view->zoomAt(factor, x, width());
    viewUpdated();
}

void ChromosomeBar::viewUpdated()
{
    setCursor(zoomed() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Zooming moves bars under a still pointer, so the hover is recomputed from the cursor's
    // current position.
    if (m_hoverReports && underMouse())
        setHover(barAt(mapFromGlobal(QCursor::pos())));
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&event);
    }
    update();
    Q_EMIT viewChanged();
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
    // The id list grows lazily to the bar count, filling new slots with 0 until requested.
    if (m_accessibleIds.size() < m_bars.size())
        m_accessibleIds.resize(m_bars.size(), 0);
    QAccessible::Id& id = m_accessibleIds[std::size_t(index)];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new SegmentAccessible(this, index));
    return QAccessible::accessibleInterface(id);
}

int ChromosomeBar::accessibleIndexOf(const QAccessibleInterface* iface) const
{
    // A linear search over the registered ids; unregistered slots are skipped.
    for (std::size_t i = 0; i < m_accessibleIds.size(); ++i)
        if (m_accessibleIds[i] && QAccessible::accessibleInterface(m_accessibleIds[i]) == iface)
            return int(i);
    return -1;
}

void ChromosomeBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRect(event->rect());
    QRectF band;
    // The centromere band is drawn only with a known length. Zoomed, it is placed from base
    // positions through the view; otherwise centromereRect scales it to the full length.
    if (m_centromeres && m_length > 0) {
        if (zoomed()) {
            const BaseRange gap = centromere(m_chromosome);
            const double left = m_view->xOf(double(gap.start), width());
            band = QRectF(left, 0, m_view->xOf(double(gap.end), width()) - left, height());
        } else {
            band = centromereRect(m_chromosome, width(), height(), m_length);
        }
    }
    paintBarBackground(p, rect(), band);
    const QRect clip = event->rect();
    for (int i = 0; i < int(m_bars.size()); ++i) {
        const SegmentBar& b = m_bars[std::size_t(i)];
        // A segment running out of view is painted past the edge, so that no outline
        // suggests it ends there.
        QRect r = snapped(b.rect);
        if (zoomed()) {
            // The margin of 4 pixels puts the outline of a segment that runs out of view beyond
            // the widget's edge.
            const QRectF z = unsnappedRect(b, 4);
            r = z.isEmpty() ? QRect() : snappedRect(z).toRect();
        }
        if (!r.intersects(clip))
            continue;
        // The centromere-spanning mark is shown only while centromeres are shown.
        paintSegment(p, QRectF(r), b.fill, b.outline, m_centromeres && b.spansCentromere);
    }
    // The frame scales with the widget but stays at least one pixel: outline 1 at width 1300
    // against design 650 gives 2.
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
    // Each move pans by the distance since the previous event, then becomes the new reference, so
    // panning is incremental.
    if (m_drag && m_view && (event->buttons() & Qt::LeftButton)) {
        m_view->panBy(event->position().x() - m_drag->x(), width());
        m_drag = event->position();
        viewUpdated();
    }
    if (m_hoverReports)
        setHover(barAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void ChromosomeBar::wheelEvent(QWheelEvent* event)
{
    if (!m_view || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // One notch (120) is one zoom step; touchpads send fractions of it.
    zoomAt(std::pow(ZoomStep, event->angleDelta().y() / 120.0), event->position().x());
    event->accept();
}

void ChromosomeBar::mousePressEvent(QMouseEvent* event)
{
    // With a view, the drag start is recorded even when not zoomed, but the closed hand is shown
    // only when zoomed.
    if (m_view && event->button() == Qt::LeftButton) {
        m_drag = event->position();
        if (zoomed())
            setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ChromosomeBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag && event->button() == Qt::LeftButton) {
        m_drag.reset();
        setCursor(zoomed() ? Qt::OpenHandCursor : Qt::ArrowCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChromosomeBar::leaveEvent(QEvent* event)
{
    // Leaving the widget reports no hovered bar.
    setHover(-1);
    QWidget::leaveEvent(event);
}

Ruler::Ruler(ChromosomeBar* bar, const QLocale& locale, QWidget* parent)
    : QWidget(parent), m_bar(bar), m_locale(locale)
{
    setAccessibleName(QStringLiteral("Ruler"));
    connect(bar, &ChromosomeBar::viewChanged, this, qOverload<>(&QWidget::update));
}

QSize Ruler::sizeHint() const
{
    return QSize(100, fontMetrics().height() * 2);
}

void Ruler::paintEvent(QPaintEvent*)
{
    if (!m_bar->view() || !m_bar->isVisible())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    // The bar lies elsewhere in the window: its left end, in this strip's pixels.
    const double left = m_bar->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    paintRuler(p, QRectF(rect()), left, m_bar->width(), *m_bar->view(), m_locale, QFontInfo(font()).pixelSize());
}

ScaledArea::ScaledArea(QSizeF designSize, QWidget* parent) : QWidget(parent), m_design(designSize) {}

void ScaledArea::place(QWidget* child, const QRectF& designRect)
{
    m_children.emplace_back(child, designRect);
    layoutChild(child, designRect);
}

// Edges are rounded one by one and the size is taken from the rounded edges, so neighbouring
// children share edges exactly.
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
    // Every placed child is laid out again at the new scale; null entries are skipped.
    for (auto& [child, r] : m_children)
        if (child)
            layoutChild(child, r);
}

} // namespace velt
