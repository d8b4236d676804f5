/*
 * The match list window: a header strip with a count label and Copy, Print and Find buttons, above
 * a GridView of the shared MatchGrid, plus a popup menu for the searches and Save List. Each
 * button, menu item or key calls a member that forwards to MatchSearch, MatchFiles or
 * printMatchList, then resyncs the Next item and gives focus back to the grid. Signals from the
 * shared document refresh the title, label and Find Reference item from SharedState; the window
 * shows when the list is filled and closes when outputs are cleared. printMatchList lays the grid
 * out on pages itself.
 */
#include "analysis/Matches.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/MatchFiles.h"
#include "analysis/Outputs.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/GridView.h"
#include "state/Host.h"

namespace velt {

namespace {

// Row 0 is drawn grey, bold and centred, with a font half the row height (a 20-unit row gets 10).
// Body rows put the name at the leading edge, the chromosome centred and numbers trailing.
// Selected rows are bold on dark grey, lettered in the row's column-0 colour, or white when that
// colour is 0.
void matchCellLayout(const Grid& g, int col, int row, CellLayout& layout)
{
    if (row == 0) {
        layout.fill = 0xFFC0C0C0;
        layout.fontStyles |= StyleBold;
        layout.align = CellAlign::Center;
        layout.fontSize = g.RowHeight(0) / 2.0;
        return;
    }
    layout.align = col == 0 ? CellAlign::Leading : col == 1 ? CellAlign::Center : CellAlign::Trailing;
    if (g.RowSelect(row)) {
        layout.fontStyles |= StyleBold;
        const Argb c = g.Color(0, row);
        layout.fontColor = c ? c : 0xFFFFFFFF;
        layout.fill = 0xFF808080;
    }
}

} // namespace

TMatchForm::TMatchForm(QWidget* parent, SharedState& state, Host& host)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_parent(parent), m_state(state), m_host(host)
{
    setObjectName(QStringLiteral("MatchForm"));
    setWindowTitle(QStringLiteral("atDNA matches"));
    resize(500, 480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* loHeader = new QWidget(this);
    loHeader->setObjectName(QStringLiteral("loHeader"));
    loHeader->setFixedHeight(41);
    auto* row = new QHBoxLayout(loHeader);
    row->setContentsMargins(8, 6, 6, 6);
    lblMatches = new QLabel(loHeader);
    lblMatches->setObjectName(QStringLiteral("lblMatches"));
    lblMatches->setFixedWidth(281);
    lblMatches->setWordWrap(false);
    lblMatches->setTextFormat(Qt::PlainText);
    sbFind = new QPushButton(QStringLiteral("&Find"), loHeader);
    sbFind->setObjectName(QStringLiteral("sbFind"));
    sbFind->setFixedSize(57, 29);
    sbCopy = new QPushButton(QStringLiteral("&Copy"), loHeader);
    sbCopy->setObjectName(QStringLiteral("sbCopy"));
    sbPrint = new QPushButton(QStringLiteral("&Print"), loHeader);
    sbPrint->setObjectName(QStringLiteral("sbPrint"));
    for (QPushButton* b : {sbCopy, sbPrint})
        b->setFixedSize(57, 29);
    row->addWidget(lblMatches);
    row->addStretch(1);
    row->addWidget(sbCopy);
    row->addWidget(sbPrint);
    row->addWidget(sbFind);
    column->addWidget(loHeader);

    Grid& grid = m_state.MatchGrid;
    // The callback holds the grid by reference, so it stays valid only while the shared state's
    // grid lives.
    grid.OnGetCellLayout = [&grid](int col, int r, CellLayout& l) { matchCellLayout(grid, col, r, l); };
    MatchGrid = new GridView(&grid, this);
    MatchGrid->setObjectName(QStringLiteral("MatchGrid"));
    MatchGrid->setAccessibleName(QStringLiteral("Match list"));
    MatchGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Segoe UI"));
    MatchGrid->setFont(font);
    MatchGrid->setHeaderFill(0xFFE6E6E6);
    MatchGrid->setSelectionColors(0xFFB0C4DE, 0xFFFFFFFF);
    // MatchGridKeyDown returns false for keys it does not handle, leaving them to the view.
    MatchGrid->onKeyPress = [this](QKeyEvent* e) { return MatchGridKeyDown(e); };
    // The menu opens at popupPoint, not where the click happened.
    MatchGrid->onRightClick = [this](const QPoint&) { puMenu->popup(popupPoint()); };
    column->addWidget(MatchGrid, 1);

    puMenu = new QMenu(this);
    pMFindRef = puMenu->addAction(QStringLiteral("Find &Reference"));
    pMFindRef->setObjectName(QStringLiteral("pMFindRef"));
    pMFindCmp = puMenu->addAction(QStringLiteral("Find &Match"));
    pMFindCmp->setObjectName(QStringLiteral("pMFindCmp"));
    pmFindNext = puMenu->addAction(QStringLiteral("&Next Match (F3)"));
    pmFindNext->setObjectName(QStringLiteral("pmFindNext"));
    puMenu->addSeparator();
    pMSaveList = puMenu->addAction(QStringLiteral("Save &List..."));
    pMSaveList->setObjectName(QStringLiteral("pMSaveList"));
    connect(pMSaveList, &QAction::triggered, this, &TMatchForm::pMSaveListClick);
    connect(sbCopy, &QPushButton::clicked, this, &TMatchForm::sbCopyClick);
    connect(sbPrint, &QPushButton::clicked, this, &TMatchForm::sbPrintClick);
    // The printer dialog is kept in a replaceable function, and sbPrintClick checks that it is set
    // before calling it.
    askPrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    connect(pMFindRef, &QAction::triggered, this, &TMatchForm::pMFindRefClick);
    connect(pMFindCmp, &QAction::triggered, this, &TMatchForm::pMFindCmpClick);
    connect(pmFindNext, &QAction::triggered, this, &TMatchForm::pmFindNextClick);
    connect(sbFind, &QPushButton::clicked, this, &TMatchForm::sbFindClick);

    // The window refreshes before it shows, so it first appears with the new caption and label.
    connect(&m_state.doc, &Document::matchListFilled, this, [this] {
        refreshFromState();
        show();
        raise();
    });
    connect(&m_state.doc, &Document::outputsCleared, this, [this] {
        refreshFromState();
        close();
    });
    connect(&m_state.doc, &Document::settingsChanged, this, &TMatchForm::refreshFromState);

    // This runs last because refreshFromState touches lblMatches, pMFindRef and pmFindNext, which
    // must already exist.
    FormCreate();
}

void TMatchForm::FormCreate()
{
    // right() is the frame's last pixel column, so +1 steps past it and the window sits 10 pixels
    // to the parent's right, 10 from the top.
    if (m_parent)
        move(m_parent->frameGeometry().right() + 1 + 10, 10);
    SharedState& s = m_state;
    // Find Reference starts disabled and the label empty in the shared state, and the grid is set
    // up for the locale before the first refresh reads them.
    s.MatchForm.pMFindRefEnabled = false;
    s.MatchForm.lblMatches.clear();
    configureMatchGrid(s.MatchGrid, s.LocaleFormat);
    refreshFromState();
}

void TMatchForm::refreshFromState()
{
    const SharedState& s = m_state;
    setWindowTitle(s.MatchForm.MatchCaption);
    lblMatches->setText(s.MatchForm.lblMatches);
    pMFindRef->setEnabled(s.MatchForm.pMFindRefEnabled);
    syncSearchState();
}

void TMatchForm::syncSearchState()
{
    pmFindNext->setEnabled(m_search.NextEnabled);
}

void TMatchForm::focusGrid()
{
    MatchGrid->setFocus();
}

void TMatchForm::FormShow()
{
    // Each time the window shows, the running search ends, so F3 does nothing until a new Find.
    m_search.Tag = MatchSearchKind::None;
    m_search.NextEnabled = false;
    syncSearchState();
    MatchGrid->setFocus();
}

void TMatchForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TMatchForm::pMFindRefClick()
{
    velt::pMFindRefClick(m_state.MatchGrid, m_search, m_host.dialogs());
    syncSearchState();
    MatchGrid->setFocus();
}

void TMatchForm::pMFindCmpClick()
{
    velt::pMFindCmpClick(m_state.MatchGrid, m_search, m_host.dialogs());
    syncSearchState();
    MatchGrid->setFocus();
}

void TMatchForm::pmFindNextClick()
{
    velt::pmFindNextClick(m_state.MatchGrid, m_search, m_host.dialogs());
    syncSearchState();
    MatchGrid->setFocus();
}

QPoint TMatchForm::popupPoint() const
{
    // Always the same place relative to the window, whatever the pointer does.
    return frameGeometry().topLeft() + QPoint(40, 80);
}

void TMatchForm::sbFindClick()
{
    puMenu->popup(popupPoint());
}

bool TMatchForm::MatchGridKeyDown(QKeyEvent* event)
{
    Grid& g = m_state.MatchGrid;
    // The keypad flag is masked off so keypad keys count as plain ones. ctrlOrAlt needs exactly
    // one of Control or Alt, with no other modifier.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOrAlt = mods == Qt::ControlModifier || mods == Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_End:
        // End selects the last row and scrolls to it; Home does the same for row 1, the first row
        // after the header.
        g.SetSelection(CellRange{0, g.RowCount() - 1, 4, g.RowCount() - 1});
        g.SetTopRow(g.RowCount() - 1);
        return true;
    case Qt::Key_Home:
        g.SetSelection(CellRange{0, 1, 4, 1});
        g.SetTopRow(1);
        return true;
    // C and F are reported handled even without Control or Alt, so a plain C or F does nothing.
    case Qt::Key_C:
        if (ctrlOrAlt)
            sbCopyClick();
        return true;
    case Qt::Key_F:
        if (ctrlOrAlt)
            sbFindClick();
        return true;
    case Qt::Key_F3:
        pmFindNextClick();
        return true;
    default:
        return false;
    }
}

void TMatchForm::sbCopyClick()
{
    QGuiApplication::clipboard()->setText(matchListText(m_state.MatchGrid));
    MatchGrid->setFocus();
}

void TMatchForm::pMSaveListClick()
{
    // Save failures arrive as velt::Error and are shown as a message instead of leaving the slot.
    try {
        velt::pMSaveListClick(m_state, m_host);
    } catch (const Error& e) {
        m_host.dialogs().message(e.message());
    }
    MatchGrid->setFocus();
}

void TMatchForm::sbPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The list prints only when the dialog is set and accepted, and a printer failure becomes a
    // message.
    if (askPrinter && askPrinter(printer)) {
        try {
            printMatchList(m_state.MatchGrid, printer);
        } catch (const Error& e) {
            m_host.dialogs().message(e.message());
        }
    }
    MatchGrid->setFocus();
}

// Column widths are scaled by one factor to fill the page width: widths totalling 500 on a
// 5000-pixel page give a scale of 10. Rows are 1.5 times the height of the 9-point font in printer
// units. Each page holds the header plus rowsPerPage body rows, the -1 leaving room for the
// header, with at least one. The function returns the page count and throws velt::Error when the
// printer cannot start or add a page.
int printMatchList(const Grid& g, QPrinter& printer)
{
    QPainter p;
    if (!p.begin(&printer))
        throw Error(QStringLiteral("The printer could not be started."));
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    QFont plain(QStringLiteral("Segoe UI"));
    plain.setPointSizeF(9);
    QFont bold = plain;
    bold.setBold(true);
    const double rowHeight = QFontMetricsF(plain, &printer).height() * 1.5;
    const int columns = g.ColumnCount();
    double gridWidth = 0;
    for (int c = 0; c < columns; ++c)
        gridWidth += g.ColWidth(c);
    // A grid with no column width prints unscaled.
    const double scale = gridWidth > 0 ? page.width() / gridWidth : 1;
    const double pad = rowHeight / 4;
    // A 3000-pixel page with 100-pixel rows fits 30 rows, so 29 body rows follow each header.
    const int rowsPerPage = std::max(1, int(page.height() / rowHeight) - 1);

    auto drawRow = [&](int row, double y) {
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x, y, g.ColWidth(c) * scale, rowHeight);
            x += cell.width();
            // The header is always grey; a body cell uses its own colour, where 0 means no fill.
            Argb fill = row == 0 ? 0xFFC0C0C0 : g.Color(c, row);
            if (fill) {
                p.fillRect(cell, QColor::fromRgba(fill));
            }
            // Text is white on dark fills (grey below 128) and black on light fills or no fill.
            const int grey = qGray(QRgb(fill));
            p.setPen(fill && grey < 128 ? Qt::white : Qt::black);
            p.setFont(row == 0 || (g.FontStyles(c, row) & StyleBold) ? bold : plain);
            const Qt::Alignment align = row == 0 ? Qt::AlignCenter
                                        : c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                        : c == 1 ? Qt::AlignCenter
                                                 : Qt::AlignRight | Qt::AlignVCenter;
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            // The text is trimmed and cut with an ellipsis to fit between quarter-row paddings on
            // both sides.
            const QString text = p.fontMetrics().elidedText(g.Cell(c, row).trimmed(), Qt::ElideRight,
                                                            int(inner.width()));
            p.drawText(inner, align, text);
        }
        p.setPen(Qt::lightGray);
        // A light grey rule runs under each row, out to the last column's right edge.
        p.drawLine(QPointF(0, y + rowHeight), QPointF(x, y + rowHeight));
    };

    int pages = 0;
    // The pages == 0 test makes an empty list still print one page with its header. For 65 body
    // rows at 29 per page, first takes 1, 30 and 59, giving 3 pages, the last with 7 rows.
    for (int first = 1; first < g.RowCount() || pages == 0; first += rowsPerPage) {
        // A new page is started only between pages, never before the first.
        if (pages > 0 && !printer.newPage())
            throw Error(QStringLiteral("The printer could not start a new page."));
        ++pages;
        drawRow(0, 0); // the header on every page
        for (int i = 0; i < rowsPerPage && first + i < g.RowCount(); ++i)
            drawRow(first + i, (i + 1) * rowHeight);
    }
    p.end();
    return pages;
}

void TMatchForm::keyPressEvent(QKeyEvent* event)
{
    // Keys MatchGridKeyDown leaves alone get QWidget's default handling.
    if (!MatchGridKeyDown(event))
        QWidget::keyPressEvent(event);
}

void TMatchForm::mousePressEvent(QMouseEvent* event)
{
    // A right click anywhere on the form also opens the menu, and the event still goes on to
    // QWidget.
    if (event->button() == Qt::RightButton)
        puMenu->popup(popupPoint());
    QWidget::mousePressEvent(event);
}

} // namespace velt
