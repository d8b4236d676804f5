/*
 * Builds the chromosome browser window and ties it to the shared document's signals. The window
 * holds a scaled drawing area with one bar per chromosome, number and count labels, a
 * checked-count label, three buttons and a names panel. Showing the window fills the panel from
 * the table's selected rows. Repopulate reads the checked names, asks browserPass for bars and
 * counts through the window's RowCache, and hands each bar its length, centromere setting and
 * bars. Clear empties the bars and labels. Save and print read back what the labels and bars show
 * at that moment, so their output follows the last Repopulate or Clear.
 */
#include "browsers/Browser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "browsers/ChromosomeBar.h"
#include "browsers/Detail.h"
#include "browsers/Drawing.h"
#include "browsers/NamesPanel.h"
#include "platform/Dialogs.h"
#include "platform/GridView.h"
#include "state/Host.h"
#include "state/SharedState.h"

namespace velt {

namespace {

// A plain-text label, vertically centred on top of the given horizontal alignment, so a name
// holding markup is shown as typed.
QLabel* label(QWidget* parent, const QString& name, const QString& text, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Zero-padded to two digits for object names: 3 gives "03", 12 gives "12".
QString two(int c)
{
    return QStringLiteral("%1").arg(c, 2, 10, QChar(u'0'));
}

} // namespace

// m_rows is bound to state.tmsGrid here, so the cache observes that table for the window's whole
// life.
TBrowserForm::TBrowserForm(QWidget* parent, SharedState& state, Host& host)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_state(state), m_host(host), m_rows(state.tmsGrid)
{
    setObjectName(QStringLiteral("BrowserForm"));
    setWindowTitle(QStringLiteral("Chromosome Browser"));
    resize(int(BrowserDesignWidth), int(BrowserDesignHeight));
    // Placed beside the parent, 10 units past the first pixel right of its frame, 10 from the top.
    if (parent)
        move(parent->frameGeometry().right() + 1 + 10, 10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    loScaled = new ScaledArea(QSizeF(BrowserDesignWidth, BrowserDesignHeight), this);
    loScaled->setObjectName(QStringLiteral("loScaled"));
    layout->addWidget(loScaled);

    // The last bar takes "X" in its bar and number-label names, the others two digits: bar 7
    // becomes "rChr07" and "lbl07". Count labels always use two digits, so the last is
    // "lblCount23".
    for (int c = 1; c <= ChromosomeBarCount; ++c) {
        const QString suffix = c == ChromosomeBarCount ? QStringLiteral("X") : two(c);
        const QRectF bar = chromosomeBarRect(c);
        auto* r = new ChromosomeBar(c, bar.size(), 0.1, loScaled);
        r->setObjectName(QStringLiteral("rChr") + suffix);
        loScaled->place(r, bar);
        connect(r, &ChromosomeBar::doubleClicked, this, &TBrowserForm::rChr01DblClick);
        // The arrays are indexed by chromosome number; slot 0 stays empty.
        rChr[std::size_t(c)] = r;

        auto* number = label(loScaled, QStringLiteral("lbl") + suffix, chromosomeName(c), Qt::AlignRight);
        loScaled->place(number, numberLabelRect(c));
        lblNumber[std::size_t(c)] = number;

        auto* count = label(loScaled, QStringLiteral("lblCount") + two(c), QStringLiteral("-"), Qt::AlignRight);
        count->setAccessibleName(QStringLiteral("Count of chromosome ") + chromosomeName(c));
        // The count lies over the bar's left end: clicks go through to the bar.
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        loScaled->place(count, countLabelRect(c));
        // Raised so the label is drawn over the bar placed before it.
        count->raise();
        lblCount[std::size_t(c)] = count;
    }

    lblRecCount = label(loScaled, QStringLiteral("lblRecCount"), QStringLiteral("-"), Qt::AlignHCenter);
    lblRecCount->setAccessibleName(QStringLiteral("Checked names"));
    loScaled->place(lblRecCount, QRectF(448, 232, 185, 25));

    bFind = new QPushButton(QStringLiteral("&Find"), loScaled);
    bFind->setObjectName(QStringLiteral("bFind"));
    loScaled->place(bFind, QRectF(392, 260, 65, 29));
    bClear = new QPushButton(QStringLiteral("&Clear"), loScaled);
    bClear->setObjectName(QStringLiteral("bClear"));
    loScaled->place(bClear, QRectF(464, 260, 65, 29));
    bRepopulate = new QPushButton(QStringLiteral("&Repopulate"), loScaled);
    bRepopulate->setObjectName(QStringLiteral("bRepopulate"));
    loScaled->place(bRepopulate, QRectF(536, 260, 97, 29));
    for (QPushButton* b : {bFind, bClear, bRepopulate})
        b->setAutoDefault(false);
    connect(bFind, &QPushButton::clicked, this, &TBrowserForm::bFindClick);
    connect(bClear, &QPushButton::clicked, this, &TBrowserForm::bClearClick);
    connect(bRepopulate, &QPushButton::clicked, this, &TBrowserForm::bRepopulateClick);

    // The panel calls back into this window, so keys and commands typed in the list reach
    // FormKeyDown, Clear and Repopulate.
    names = new NamesPanel(BrowserNamesKind, m_state, m_host, loScaled);
    names->clear = [this] { bClearClick(); };
    names->repopulate = [this] { bRepopulateClick(); };
    names->formKeyDown = [this](QKeyEvent* e) { return FormKeyDown(e); };
    loScaled->place(names->tmsNames, QRectF(392, 296, 245, 385));

    puMPicture = createPictureMenu(this, m_state, [this] { SavePictureClick(); }, [this] { PrintClick(); });
    loScaled->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(loScaled, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The names list is not part of the drawing.
        QWidget* under = loScaled->childAt(pos);
        if (under && (under == names->tmsNames || names->tmsNames->isAncestorOf(under)))
            return;
        puMPicture->popup(loScaled->mapToGlobal(pos));
    });
    connect(&m_state.doc, &Document::settingsChanged, this, [this] {
        for (int c = 1; c <= ChromosomeBarCount; ++c)
            rChr[std::size_t(c)]->setCentromeres(m_state.ShowCentromeres);
    });

    // A window that is already open is cleared first, then brought forward and filled from the
    // current checks.
    connect(&m_state.doc, &Document::browserRequested, this, [this] {
        if (isVisible())
            bClearClick();
        show();
        raise();
        activateWindow();
        bRepopulateClick();
    });
    // The rows are read at the first drawing, not at processing: a user who never opens the
    // browser must not pay for it on every "Do It!".
    // Drawings of rows that are gone or no longer processed close.
    connect(&m_state.doc, &Document::outputsCleared, this, &QWidget::close);
    connect(&m_state.doc, &Document::dataLoaded, this, &QWidget::close);
}

// Only shows the program requests refill the names; a spontaneous show from the window system,
// such as an un-minimise, keeps the user's checks.
void TBrowserForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TBrowserForm::FormShow()
{
    names->fill(shownNames(m_state, m_rows));
    names->focus();
}

// Labels become empty rather than "-", and m_checked and m_counts are kept; picture() tells the
// cleared state from the label texts.
void TBrowserForm::bClearClick()
{
    for (int c = 1; c <= ChromosomeBarCount; ++c) {
        rChr[std::size_t(c)]->clearBars();
        lblCount[std::size_t(c)]->clear();
    }
    lblRecCount->clear();
    names->focus();
}

// In multi-select mode the panel first turns selected rows into checks and the bars are not
// cleared beforehand; otherwise Clear runs first. Counts are filled even when the pass draws
// nothing.
void TBrowserForm::bRepopulateClick()
{
    if (!names->selectionStep())
        bClearClick();
    m_checked = names->checkedNames();
    BrowserPass pass = browserPass(m_state, m_checked, m_rows);
    for (int c = 1; c <= ChromosomeBarCount; ++c) {
        rChr[std::size_t(c)]->setLength(m_state.ChromosomeLength[std::size_t(c)]);
        rChr[std::size_t(c)]->setCentromeres(m_state.ShowCentromeres);
        rChr[std::size_t(c)]->addBars(std::move(pass.bars[std::size_t(c)]));
    }
    lblRecCount->setText(countText(int(m_checked.size()), names->listedCount()));
    UpdateCounts(pass.counts);
    // Without a word the empty picture would look like names without segments.
    if (!pass.drawn)
        m_host.dialogs().message(browserTooManyMessage());
    names->focus();
}

void TBrowserForm::UpdateCounts(const std::array<int, ChromosomeBarCount + 1>& counts)
{
    m_counts = counts;
    for (int c = 1; c <= ChromosomeBarCount; ++c)
        lblCount[std::size_t(c)]->setText(QString::number(counts[std::size_t(c)]));
}

void TBrowserForm::bFindClick()
{
    names->bFindClick();
}

// Every bar sends its own chromosome number here.
void TBrowserForm::rChr01DblClick(int chromosome)
{
    if (m_detail)
        m_detail->showChromosome(chromosome, true);
}

// Bars come from the widgets, so a cleared window gives none. Counts count as shown only when
// chromosome 1's label holds a number: it is "-" before the first Repopulate and empty after
// Clear.
PictureContent TBrowserForm::picture() const
{
    PictureContent p = pictureFrame(m_state, 0, m_checked);
    for (int c = 1; c <= ChromosomeBarCount; ++c)
        p.bars[std::size_t(c)] = rChr[std::size_t(c)]->bars();
    // Counts and the count text as shown: none after Clear.
    p.counts = m_counts;
    p.countsShown = !lblCount[1]->text().isEmpty() && lblCount[1]->text() != QLatin1String("-");
    if (lblRecCount->text() != QLatin1String("-"))
        p.countText = lblRecCount->text();
    return p;
}

// The default file is named after the data file: "family.csv" gives "family-chromosomes.png", and
// no data file gives "chromosomes.png".
void TBrowserForm::SavePictureClick()
{
    const QString base = QFileInfo(m_state.DataFilePath).completeBaseName();
    savePictureCommand(picture(), (base.isEmpty() ? QString() : base + u'-') + QStringLiteral("chromosomes.png"),
                       m_state, m_host);
    names->focus();
}

void TBrowserForm::PrintClick()
{
    printPicture(picture(), m_state.LocaleFormat, m_host);
    names->focus();
}

// View keys such as Ctrl+S and Ctrl+P are tried first, then the window's own keys, then the names
// panel. Backspace and Escape close whatever the modifiers; only Ctrl+Return or Ctrl+Enter opens
// the detail view, and any other Return is left unhandled.
bool TBrowserForm::FormKeyDown(QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    switch (viewKey(e->key(), e->modifiers())) {
    case ViewKey::SavePicture: SavePictureClick(); return true;
    case ViewKey::Print: PrintClick(); return true;
    default: break;
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::ControlModifier)
            return false;
        if (m_detail)
            m_detail->showChromosome(1, false);
        names->focus();
        return true;
    default:
        return names->runKey(namesKey(e->key(), e->modifiers(), BrowserNamesKind));
    }
}

void TBrowserForm::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The guard keeps a close of a hidden window, as from outputsCleared or dataLoaded, from clearing
// or asking about the selection.
void TBrowserForm::closeEvent(QCloseEvent* event)
{
    if (isVisible())
        FormClose();
    QWidget::closeEvent(event);
}

// When every data row is selected the selection is reset silently; otherwise the user is asked,
// and only a yes unselects the data rows.
void TBrowserForm::FormClose()
{
    bClearClick();
    Grid& t = m_state.tmsGrid;
    if (!closingNeedsQuestion(t)) {
        resetTableSelection(t);
    } else if (m_host.dialogs().question(QStringLiteral("Clear selected records?"), QuestionKind::Warning)) {
        GridUpdate update(t);
        // A table with only its header row has nothing to unselect.
        if (t.RowCount() > 1) {
            t.SetSelection(CellRange{0, 1, 1, 1});
            t.UnSelectRows(1, t.RowCount() - 1);
            t.SetSelection(CellRange{0, 1, 1, 1});
        }
    }
}

} // namespace velt
