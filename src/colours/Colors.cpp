/*
 * Builds the colour window's widgets and routes their signals to the logic in ColorWindow, which
 * works on the window's own ColorWindowState m_w. A header row holds Find, the named-colour list,
 * a free-picker button, Apply and Close above a GridView that shows m_w.tmsColors.
 * ColorListChecked decides which of the two choosers is visible. Handlers that can fail run
 * through command, which shows the failure text. Showing the window fills the grid, closing saves
 * through FormClose and may be refused, and keys from both the grid and the window pass through
 * FormKeyDown.
 */
#include "colours/Colors.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "colours/ColorText.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/GridView.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// A small square of a colour; "Null" (no colour) shows as an empty frame.
QIcon swatch(Argb color)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (color != 0)
        p.fillRect(pm.rect(), QColor::fromRgba(color));
    p.setPen(QColor(0x80, 0x80, 0x80));
    // The rectangle is shrunk by one pixel so the frame's right and bottom edges stay inside the
    // 16×16 pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

} // namespace

TColorForm::TColorForm(QWidget* parent, SharedState& state, Host& host)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_parent(parent), m_state(state), m_host(host)
{
    setObjectName(QStringLiteral("ColorForm"));
    setWindowTitle(m_w.Caption);
    // The window has a fixed size and no maximise button.
    setFixedSize(406, 522);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* loHeader = new QWidget(this);
    loHeader->setObjectName(QStringLiteral("loHeader"));
    loHeader->setFixedHeight(41);
    auto* row = new QHBoxLayout(loHeader);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    // Makes a header button of the fixed 65×29 size.
    auto button = [loHeader](const char* name, const QString& text) {
        auto* b = new QPushButton(text, loHeader);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(65, 29);
        return b;
    };
    sbFind = button("sbFind", QStringLiteral("&Find"));

    ccDropDown = new QComboBox(loHeader);
    ccDropDown->setObjectName(QStringLiteral("ccDropDown"));
    ccDropDown->setMaxVisibleItems(12);
    // Some styles open the list over the whole screen and ignore the visible count.
    ccDropDown->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    ccDropDown->setFixedHeight(29);
    for (const NamedColor& c : NamedColors())
        ccDropDown->addItem(swatch(c.value), c.name.toString());
    // This runs before the currentIndexChanged connection below, so DropDownColor keeps its
    // initial 0, which matches Null.
    ccDropDown->setCurrentIndex(ccDropDown->count() - 1); // "Null"

    ccQuadrant = new QPushButton(loHeader);
    ccQuadrant->setObjectName(QStringLiteral("ccQuadrant"));
    ccQuadrant->setFixedHeight(29);

    sbApply = button("sbApply", QStringLiteral("&Apply"));
    sbClose = button("sbClose", QStringLiteral("&Close"));
    row->addWidget(sbFind);
    row->addWidget(ccDropDown, 1);
    row->addWidget(ccQuadrant, 1);
    row->addWidget(sbApply);
    row->addWidget(sbClose);
    column->addWidget(loHeader);

    // The view draws m_w.tmsColors through a pointer, so m_w must outlive it, which the destructor
    // arranges.
    tmsColors = new GridView(&m_w.tmsColors, this);
    tmsColors->setObjectName(QStringLiteral("tmsColors"));
    tmsColors->setAccessibleName(QStringLiteral("Names and colours"));
    tmsColors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tmsColors->setHeaderFill(0xFFE6E6E6);
    // The grid's keys go through the same handling as the window's; the return value says whether
    // FormKeyDown took the key.
    tmsColors->onKeyPress = [this](QKeyEvent* e) { return FormKeyDown(e); };
    tmsColors->onRightClick = [this](const QPoint&) { puMenu->popup(popupPoint()); };
    column->addWidget(tmsColors, 1);
    // Focus given to the window passes on to the grid, so keys reach the grid first.
    setFocusProxy(tmsColors);

    puMenu = new QMenu(this);
    puMFind = puMenu->addAction(QStringLiteral("&Find Name..."));
    puMFind->setObjectName(QStringLiteral("puMFind"));
    puMNext = puMenu->addAction(QStringLiteral("&Next Match (F3)"));
    puMNext->setObjectName(QStringLiteral("puMNext"));
    puMList = puMenu->addAction(QStringLiteral("&Color List..."));
    puMList->setObjectName(QStringLiteral("puMList"));
    puMList->setCheckable(true);
    puMList->setChecked(true);
    puMReset = puMenu->addAction(QStringLiteral("&Reset Colors"));
    puMReset->setObjectName(QStringLiteral("puMReset"));

    connect(sbFind, &QPushButton::clicked, this, &TColorForm::sbFindClick);
    connect(sbApply, &QPushButton::clicked, this, &TColorForm::sbApplyClick);
    connect(sbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ccQuadrant, &QPushButton::clicked, this, &TColorForm::ccQuadrantClick);
    connect(ccDropDown, &QComboBox::currentIndexChanged, this, [this](int i) {
        const auto table = NamedColors();
        // An index out of range, such as −1 for an empty list, gives Null (0).
        m_w.DropDownColor = i >= 0 && i < int(table.size()) ? table[std::size_t(i)].value : 0;
    });
    connect(puMFind, &QAction::triggered, this, &TColorForm::sbFindClick);
    connect(puMNext, &QAction::triggered, this, &TColorForm::puMNextClick);
    // The handler keeps the item's check in step with the window's state, whoever calls it.
    connect(puMList, &QAction::triggered, this, &TColorForm::puMListClick);
    connect(puMReset, &QAction::triggered, this, &TColorForm::puMResetClick);

    // The caption becomes the applied file's name; FormClose sets it back to "Assign Colors".
    connect(&m_state.doc, &Document::colorFileApplied, this, [this](const QString& fileName) {
        m_w.Caption = fileName;
        setWindowTitle(fileName);
    });

    pickColor = [this](Argb current) -> std::optional<Argb> {
        const QColor c = QColorDialog::getColor(QColor::fromRgba(current), this, QString(),
                                                QColorDialog::ShowAlphaChannel);
        if (!c.isValid())
            return std::nullopt;
        // A cancelled dialog returns an invalid colour, which becomes nullopt, so QuadrantColor
        // stays unchanged.
        return Argb(c.rgba());
    };

    // Runs last because it uses puMList, both choosers and tmsColors.
    FormCreate();
}

TColorForm::~TColorForm()
{
    // The view holds a pointer into the window's grid; let it go first.
    delete tmsColors;
    tmsColors = nullptr;
}

template <typename F> void TColorForm::command(F&& f)
{
    // Any non-empty failure text from running f is shown as a message.
    const QString failure = failureOf(f);
    if (!failure.isEmpty())
        m_host.dialogs().message(failure);
}

void TColorForm::FormCreate()
{
    if (m_parent)
        move(m_parent->frameGeometry().right() + 1 - width() - 20, m_parent->frameGeometry().top() + 60);
    m_w.ColorListChecked = true;
    showChooser();
    showQuadrantColor();
    tmsColors->applyGeometry();
}

void TColorForm::showChooser()
{
    // The menu check, visibility and enabled state all follow ColorListChecked, so only one
    // chooser can be used at a time.
    puMList->setChecked(m_w.ColorListChecked);
    ccDropDown->setVisible(m_w.ColorListChecked);
    ccDropDown->setEnabled(m_w.ColorListChecked);
    ccQuadrant->setVisible(!m_w.ColorListChecked);
    ccQuadrant->setEnabled(!m_w.ColorListChecked);
}

void TColorForm::showQuadrantColor()
{
    ccQuadrant->setIcon(swatch(m_w.QuadrantColor));
    // The button shows both a swatch and the colour's text.
    ccQuadrant->setText(ColorToText(m_w.QuadrantColor));
}

Argb TColorForm::chosenColor() const
{
    // The same choice that sbApplyClick makes.
    return m_w.ColorListChecked ? m_w.DropDownColor : m_w.QuadrantColor;
}

void TColorForm::FormShow()
{
    command([this] { fillColorGrid(m_w, m_state); });
    setWindowTitle(m_w.Caption);
    tmsColors->setFocus();
}

void TColorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the application asks for refill the grid; a show from the window system, such as
    // restoring a minimised window, keeps the checks.
    if (!event->spontaneous())
        FormShow();
}

void TColorForm::closeEvent(QCloseEvent* event)
{
    bool closed = true;
    // closed starts true, so if FormClose fails inside command, the failure is shown and the
    // window still closes.
    command([this, &closed] { closed = FormClose(m_w, m_state, m_host); });
    // FormClose may have reset Caption.
    setWindowTitle(m_w.Caption);
    if (closed)
        event->accept();
    else
        event->ignore(); // the colours could not be saved: keep them on screen
}

void TColorForm::sbFindClick()
{
    velt::sbFindClick(m_w, m_host.dialogs());
    tmsColors->setFocus();
}

void TColorForm::puMNextClick()
{
    velt::puMNextClick(m_w, m_host.dialogs());
    tmsColors->setFocus();
}

void TColorForm::puMListClick()
{
    m_w.ColorListChecked = !m_w.ColorListChecked;
    showChooser();
}

void TColorForm::sbApplyClick()
{
    command([this] { velt::sbApplyClick(m_w, m_state); });
    tmsColors->setFocus();
}

void TColorForm::ccQuadrantClick()
{
    if (const std::optional<Argb> c = pickColor(m_w.QuadrantColor)) {
        m_w.QuadrantColor = *c;
        showQuadrantColor();
    }
}

void TColorForm::puMResetClick()
{
    // close() runs closeEvent and FormClose, which writes nothing because Reset has already
    // cleared CustomColors.
    command([this] { velt::puMResetClick(m_w, m_state, m_host, [this] { close(); }); });
}

QPoint TColorForm::popupPoint() const
{
    // Always the same place relative to the window, whatever the pointer does.
    return frameGeometry().topLeft() + QPoint(240, 120);
}

bool TColorForm::FormKeyDown(QKeyEvent* event)
{
    Grid& g = m_w.tmsColors;
    // NotMine returns false so the caller can pass the key on; Consumed swallows it without moving
    // focus.
    switch (colorKeyAction(event->key(), event->modifiers())) {
    case ColorKey::NotMine:
        return false;
    case ColorKey::Consumed:
        return true;
    case ColorKey::Close:
        close();
        return true;
    case ColorKey::End:
        // The last row is RowCount − 1; Home uses 1, the first row after the header.
        selectAndShowRow(g, g.RowCount() - 1);
        return true;
    case ColorKey::Home:
        selectAndShowRow(g, 1);
        return true;
    case ColorKey::CheckAll:
        checkAllNames(m_w, true);
        break;
    case ColorKey::UncheckAll:
        checkAllNames(m_w, false);
        break;
    case ColorKey::Find:
        sbFindClick();
        break;
    case ColorKey::Reset:
        puMResetClick();
        // No refocus here, since Reset closes the window.
        return true;
    case ColorKey::Next:
        puMNextClick();
        break;
    }
    tmsColors->setFocus();
    return true;
}

void TColorForm::keyPressEvent(QKeyEvent* event)
{
    // Keys the window does not take go to the base handler.
    if (!FormKeyDown(event))
        QWidget::keyPressEvent(event);
}

} // namespace velt
