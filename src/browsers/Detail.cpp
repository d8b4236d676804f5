/*
 * Builds and runs the single-chromosome window: a header with the status text, the checked-name
 * count and the Find, Clear and Repopulate buttons; a ruler over a scaled chromosome bar that
 * share the form's ZoomView; and a names panel on the right. Showing the window through FormShow
 * resets the view to the whole chromosome, refills the names and runs Repopulate, which draws
 * segment bars for the checked names. FormKeyDown is reached both from keyPressEvent and from the
 * names panel's hook, so view keys, chromosome stepping and grid keys behave alike wherever focus
 * is. Rows come from the browser's cache when a browser is attached, otherwise from the form's
 * own. Closing clears the bars and brings the browser forward.
 */
#include "browsers/Detail.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "browsers/Browser.h"
#include "browsers/ChromosomeBar.h"
#include "browsers/Drawing.h"
#include "browsers/NamesPanel.h"
#include "platform/Dialogs.h"
#include "platform/GridView.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

// m_ownRows is built from state.tmsGrid but rows() only uses it when no browser was given; with a
// browser, the form also registers itself through setDetailForm.
TDetailForm::TDetailForm(QWidget* parent, SharedState& state, Host& host, TBrowserForm* browser)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_state(state), m_host(host), m_browser(browser), m_ownRows(state.tmsGrid)
{
    setObjectName(QStringLiteral("DetailForm"));
    setWindowTitle(QStringLiteral("Single Chromosome Browser"));
    if (m_browser)
        m_browser->setDetailForm(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* loHeader = new QWidget(this);
    loHeader->setObjectName(QStringLiteral("loHeader"));
    loHeader->setFixedHeight(41);
    auto* header = new QHBoxLayout(loHeader);
    header->setContentsMargins(6, 6, 0, 6);
    header->setSpacing(6);
    lblStatus = new QLabel(loHeader);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAccessibleName(QStringLiteral("Status"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setMinimumWidth(1);
    header->addWidget(lblStatus, 1);
    lblRecCount = new QLabel(loHeader);
    lblRecCount->setObjectName(QStringLiteral("lblRecCount"));
    lblRecCount->setAccessibleName(QStringLiteral("Checked names"));
    lblRecCount->setTextFormat(Qt::PlainText);
    lblRecCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRecCount->setWordWrap(false);
    lblRecCount->setFixedWidth(137);
    header->addWidget(lblRecCount);
    const auto button = [&](const char* name, const QString& text, int width) {
        auto* b = new QPushButton(text, loHeader);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(width, 29);
        b->setAutoDefault(false);
        header->addWidget(b);
        return b;
    };
    bFind = button("bFind", QStringLiteral("&Find"), 65);
    bClear = button("bClear", QStringLiteral("&Clear"), 65);
    bRepopulate = button("bRepopulate", QStringLiteral("&Repopulate"), 92);
    header->addSpacing(0);
    outer->addWidget(loHeader);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    loScaled = new ScaledArea(QSizeF(DetailDesignWidth, DetailDesignHeight), this);
    loScaled->setObjectName(QStringLiteral("loScaled"));
    // The bar sends hover reports so SegmentHover can show segment descriptions, and it points at
    // m_view, which the form owns; the wheel and dragging change that same view.
    ChrRect = new ChromosomeBar(1, detailBarRect().size(), 0.5, loScaled);
    ChrRect->setObjectName(QStringLiteral("ChrRect"));
    ChrRect->setHoverReports(true);
    ChrRect->setView(&m_view);
    loScaled->place(ChrRect, detailBarRect());
    auto* drawing = new QVBoxLayout;
    drawing->setContentsMargins(0, 0, 0, 0);
    drawing->setSpacing(0);
    rRuler = new Ruler(ChrRect, m_state.LocaleFormat, this);
    rRuler->setObjectName(QStringLiteral("rRuler"));
    // The ruler is fixed at its hinted height, so the scaled area takes all the remaining height
    // of the drawing column.
    rRuler->setFixedHeight(rRuler->sizeHint().height());
    drawing->addWidget(rRuler);
    drawing->addWidget(loScaled, 1);
    body->addLayout(drawing, 1);
    auto* loNames = new QWidget(this);
    loNames->setObjectName(QStringLiteral("loNames"));
    loNames->setFixedWidth(244);
    auto* namesLayout = new QVBoxLayout(loNames);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    names = new NamesPanel(DetailNamesKind, m_state, m_host, loNames);
    namesLayout->addWidget(names->tmsNames);
    body->addWidget(loNames);
    outer->addLayout(body, 1);

    // The panel's own clear, repopulate and key hooks run the form's handlers, so keys pressed in
    // the grid do the same as the buttons.
    names->clear = [this] { bClearClick(); };
    names->repopulate = [this] { bRepopulateClick(); };
    names->formKeyDown = [this](QKeyEvent* e) { return FormKeyDown(e); };
    connect(bFind, &QPushButton::clicked, this, &TDetailForm::bFindClick);
    connect(bClear, &QPushButton::clicked, this, &TDetailForm::bClearClick);
    connect(bRepopulate, &QPushButton::clicked, this, &TDetailForm::bRepopulateClick);
    connect(ChrRect, &ChromosomeBar::hovered, this, &TDetailForm::SegmentHover);
    // Double-clicking the bar in this view changes nothing; the chromosome keys step.

    puMPicture = createPictureMenu(this, m_state, [this] { SavePictureClick(); }, [this] { PrintClick(); });
    // ZoomStep and 1 / ZoomStep undo each other: zooming in once and out once returns to the same
    // span.
    puMPicture->addSeparator();
    puMPicture->addAction(QStringLiteral("Zoom In"), this, [this] { zoomBy(ZoomStep); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    puMPicture->addAction(QStringLiteral("Zoom Out"), this, [this] { zoomBy(1 / ZoomStep); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    puMPicture->addAction(QStringLiteral("Whole Chromosome"), this, [this] { zoomReset(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // With WidgetShortcut the shortcuts are listed in the menu but only act while the menu has
    // focus; elsewhere FormKeyDown handles the same keys.
    for (QAction* a : puMPicture->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
    // The drawing area and the ruler both open the same menu, mapping the click position to global
    // coordinates for popup.
    for (QWidget* w : {static_cast<QWidget*>(loScaled), static_cast<QWidget*>(rRuler)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { puMPicture->popup(w->mapToGlobal(pos)); });
    }
    // Only the centromere setting is followed live; the bars themselves are not rebuilt here.
    connect(&m_state.doc, &Document::settingsChanged, this,
            [this] { ChrRect->setCentromeres(m_state.ShowCentromeres); });

    // Three quarters of the screen, at 10, 10, then maximised.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // On a 1920 by 1080 screen this gives 1440 by 810, the size used once the window leaves
        // the maximised state.
        const QSize s = screen->size();
        resize(int(s.width() * 0.75), int(s.height() * 0.75));
    }
    move(10, 10);
    setWindowState(Qt::WindowMaximized);
    lblStatus->clear();
    lblRecCount->clear();

    // Clearing the outputs or loading data closes the window, and closeEvent then clears its bars.
    connect(&m_state.doc, &Document::outputsCleared, this, &QWidget::close);
    connect(&m_state.doc, &Document::dataLoaded, this, &QWidget::close);
}

RowCache& TDetailForm::rows()
{
    return m_browser ? m_browser->rowCache() : m_ownRows;
}

void TDetailForm::showChromosome(int chromosome, bool closeFirst)
{
    // A visible window keeps its chromosome unless closeFirst is set; closing first lets the next
    // show run FormShow for the new chromosome.
    if (closeFirst && isVisible())
        close();
    if (!isVisible())
        DetailChromosome = chromosome;
    show();
    raise();
    activateWindow();
}

void TDetailForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, skip FormShow, so zoom, checks and bars
    // survive.
    if (!event->spontaneous())
        FormShow();
}

void TDetailForm::FormShow()
{
    setWindowTitle(detailCaption(DetailChromosome));
    lblStatus->setText(detailStatusText(DetailChromosome));
    ChrRect->setChromosome(DetailChromosome);
    // Each chromosome opens whole.
    const long long length =
        DetailChromosome >= 1 && DetailChromosome <= ChromosomeBarCount ? m_state.ChromosomeLength[std::size_t(DetailChromosome)] : 0;
    m_view = ZoomView(length);
    ChrRect->setLength(length);
    ChrRect->setCentromeres(m_state.ShowCentromeres);
    ChrRect->viewUpdated();
    names->fill(shownNames(m_state, rows(), DetailChromosome));
    if (names->listedCount() > 0)
        names->grid.SetSelection(CellRange{0, 1, 1, 1});
    // Repopulating at every show draws the bars for whatever names are checked after the refill.
    bRepopulateClick();
    names->focus();
}

void TDetailForm::bClearClick()
{
    ChrRect->clearBars();
    lblRecCount->clear();
    names->focus();
}

void TDetailForm::bRepopulateClick()
{
    // When selectionStep() is false the old bars are cleared first, so the new ones replace them;
    // otherwise they are added over those already drawn.
    if (!names->selectionStep())
        bClearClick();
    m_checked = names->checkedNames();
    ChrRect->addBars(detailPass(m_state, DetailChromosome, m_checked, rows()));
    // The warning comes after the bars were added, so the bars are drawn even when the count
    // exceeds DetailMaxNames.
    if (int(m_checked.size()) > DetailMaxNames)
        m_host.dialogs().message(detailTooManyMessage());
    lblRecCount->setText(countText(int(m_checked.size()), names->listedCount()));
    names->focus();
}

void TDetailForm::bFindClick()
{
    names->bFindClick();
}

void TDetailForm::SegmentHover(int index)
{
    // Out-of-range indexes, including -1 when the mouse leaves every bar, restore the chromosome's
    // status text.
    if (index >= 0 && index < int(ChrRect->bars().size()))
        lblStatus->setText(ChrRect->bars()[std::size_t(index)].description);
    else
        lblStatus->setText(detailStatusText(DetailChromosome));
}

void TDetailForm::zoomBy(double factor)
{
    // Key and menu zooms centre on the pointer when it is over the bar, otherwise on the bar's
    // middle: a bar 800 pixels wide zooms around x = 400.
    const QPoint pointer = ChrRect->mapFromGlobal(QCursor::pos());
    const bool over = ChrRect->rect().contains(pointer);
    ChrRect->zoomAt(factor, over ? pointer.x() : ChrRect->width() / 2.0);
}

void TDetailForm::zoomReset()
{
    // reset() returns to the whole chromosome; viewUpdated then repaints and updates hover and
    // accessibility.
    m_view.reset();
    ChrRect->viewUpdated();
}

PictureContent TDetailForm::picture() const
{
    // The frame's slot for this chromosome is replaced by the bars on screen, together with the
    // current view and count text, so the saved or printed picture matches the window.
    PictureContent p = pictureFrame(m_state, DetailChromosome, m_checked);
    if (DetailChromosome >= 1 && DetailChromosome <= ChromosomeBarCount)
        p.bars[std::size_t(DetailChromosome)] = ChrRect->bars();
    p.view = m_view;
    p.countText = lblRecCount->text();
    return p;
}

void TDetailForm::SavePictureClick()
{
    // For a data file "run.v2.csv" the suggested name is "run.v2-chromosome-" plus the chromosome
    // name plus ".png"; with no data path the prefix and dash are left out.
    const QString base = QFileInfo(m_state.DataFilePath).completeBaseName();
    savePictureCommand(picture(),
                       (base.isEmpty() ? QString() : base + u'-') + QStringLiteral("chromosome-")
                           + chromosomeName(DetailChromosome) + QStringLiteral(".png"),
                       m_state, m_host);
    names->focus();
}

void TDetailForm::PrintClick()
{
    // The result of printPicture is not used; focus returns to the names whether printing ran or
    // was cancelled.
    printPicture(picture(), m_state.LocaleFormat, m_host);
    names->focus();
}

void TDetailForm::goTo(int chromosome)
{
    // Closing before showing makes closeEvent clear the bars and lets the non-spontaneous show run
    // FormShow, so the new chromosome opens whole.
    close();
    DetailChromosome = chromosome;
    show();
}

bool TDetailForm::FormKeyDown(QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    // Keys are tried in order: view keys, then chromosome stepping, then the fixed keys below,
    // then the names grid.
    switch (viewKey(e->key(), e->modifiers())) {
    case ViewKey::SavePicture: SavePictureClick(); return true;
    case ViewKey::Print: PrintClick(); return true;
    case ViewKey::ZoomIn: zoomBy(ZoomStep); return true;
    case ViewKey::ZoomOut: zoomBy(1 / ZoomStep); return true;
    case ViewKey::ZoomReset: zoomReset(); return true;
    case ViewKey::None: break;
    }
    // detailChromosomeKey returns 0 when the key does not step to another chromosome.
    if (const int to = detailChromosomeKey(e->key(), e->modifiers(), DetailChromosome)) {
        goTo(to);
        names->focus();
        return true;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_PageUp:
        names->grid.PreviousPage();
        names->focus();
        return true;
    case Qt::Key_PageDown:
        names->grid.NextPage();
        names->focus();
        return true;
    // F1 is reported unhandled, so keyPressEvent passes it on to QWidget.
    case Qt::Key_F1:
        return false;
    default:
        (void)mods;
        // Any other key becomes a names command; runKey's result decides whether the key counts as
        // handled.
        return names->runKey(namesKey(e->key(), e->modifiers(), DetailNamesKind));
    }
}

void TDetailForm::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TDetailForm::closeEvent(QCloseEvent* event)
{
    // Bars are cleared and the browser raised only when the window was actually showing.
    if (isVisible()) {
        bClearClick();
        if (m_browser && m_browser->isVisible()) {
            m_browser->raise();
            m_browser->activateWindow();
        }
    }
    QWidget::closeEvent(event);
}

} // namespace velt
