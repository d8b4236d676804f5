/*
 * Builds the About window by hand as a fixed-size top-level widget: the program icon on the left,
 * the name, version, build and rights labels stacked and centred beside it, the notice across the
 * full width below, and an Ok button at the bottom. FormCreate fills the build label once, at
 * construction. FormShow runs on every showEvent and refills the rights and notice labels. Clicks
 * on the picture swap the rights text for the support or web-site text, and that swap lasts only
 * until the window is next shown. The picture's clicks reach the window through its event filter,
 * because a QLabel emits no click signal.
 */
#include "shell/About.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velt {

namespace {
// The client area is fixed by setFixedSize in the constructor, so the layout must fit inside these
// numbers; long texts wrap rather than widen the window.
constexpr int kClientWidth = 380;
constexpr int kClientHeight = 265;
constexpr int kPictureWidth = 185;
constexpr int kPictureHeight = 140;
} // namespace

// Registers one PNG per listed size under the resource prefix; QIcon then chooses among these
// files by the size each caller asks for.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/velt/velt-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString TAboutBox::rightsText()
{
    return QStringLiteral("\u00A9 2026 the VELT developers");
}

QString TAboutBox::noticeText()
{
    return QStringLiteral("VELT shows which of your DNA matches share each piece of your DNA.");
}

QString TAboutBox::supportText()
{
    return QStringLiteral("Help: press F1 for the manual, velt.pdf");
}

QString TAboutBox::webSiteText()
{
    return QStringLiteral("More: README.md with the VELT sources");
}

QString TAboutBox::buildText()
{
    // QT_POINTER_SIZE is the pointer size in bytes, so 8 gives "64-bit Version" and 4 gives
    // "32-bit Version".
    return QStringLiteral("%1-bit Version").arg(QT_POINTER_SIZE * 8);
}

// The flags give a title bar with minimise and close buttons but no maximise, and the fixed-size
// hint keeps the window from offering a resize.
TAboutBox::TAboutBox(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About the VELT Utility"));
    setFixedSize(kClientWidth, kClientHeight);

    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setFixedSize(kPictureWidth, kPictureHeight);
    imgPicture->setAlignment(Qt::AlignCenter);
    // The icon is drawn square at the picture's height, 140 by 140, and centred in the
    // 185-pixel-wide label.
    imgPicture->setPixmap(programIcon().pixmap(QSize(kPictureHeight, kPictureHeight)));
    imgPicture->setAccessibleName(QStringLiteral("VELT icon"));
    imgPicture->installEventFilter(this);

    lblName = new QLabel(QStringLiteral("zoZIV Ozavada"), this);
    lblVersion = new QLabel(QStringLiteral("Version 4.7.2"), this);
    lblBuild = new QLabel(this);
    lblRights = new QLabel(this);
    lblNotice = new QLabel(this);
    // names is indexed in step with the loop's list, so the two must keep the same order and
    // length.
    const char* names[] = {"lblName", "lblVersion", "lblBuild", "lblRights", "lblNotice"};
    int i = 0;
    for (QLabel* l : {lblName, lblVersion, lblBuild, lblRights, lblNotice}) {
        l->setObjectName(QString::fromLatin1(names[i++]));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        // Plain text stops any markup-like characters in the texts from being rendered as rich
        // text.
        l->setTextFormat(Qt::PlainText);
    }
    QFont bold = lblName->font();
    bold.setBold(true);
    // The name is 20 percent larger than the default label font; for example, 9 points becomes
    // 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblName->setFont(bold);

    bClose = new QPushButton(QStringLiteral("&Ok"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setDefault(true);

    auto* labels = new QVBoxLayout;
    labels->addStretch(1);
    for (QLabel* l : {lblName, lblVersion, lblBuild, lblRights})
        labels->addWidget(l);
    labels->addStretch(1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 10);
    grid->addWidget(imgPicture, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(labels, 0, 1);
    grid->addWidget(lblNotice, 1, 0, 1, 2);
    grid->addWidget(bClose, 2, 0, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
    // Row 1, the notice, takes all spare height, which pushes the button to the bottom edge.
    grid->setRowStretch(1, 1);

    connect(bClose, &QPushButton::clicked, this, &TAboutBox::bCloseClick);
    // Runs only after every label exists, because it writes into lblBuild.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    lblBuild->setText(buildText());
}

void TAboutBox::FormShow()
{
    lblRights->setText(rightsText());
    lblNotice->setText(noticeText());
}

void TAboutBox::imgPictureClick()
{
    lblRights->setText(supportText());
}

void TAboutBox::imgPictureDblClick()
{
    lblRights->setText(webSiteText());
}

void TAboutBox::bCloseClick()
{
    close();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Runs before the base handler, so the texts are in place before the first paint and a text
    // changed by a picture click is replaced.
    FormShow();
    QWidget::showEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgPicture) {
        // Double clicks are consumed here, so the label itself never sees them.
        if (event->type() == QEvent::MouseButtonDblClick) {
            imgPictureDblClick();
            return true;
        }
        // A click counts only when the left button is released inside the picture, so pressing and
        // then dragging off the picture does nothing.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && imgPicture->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            imgPictureClick();
            return true;
        }
    }
    // Every other event, and every event for other objects, goes on to the base handler.
    return QWidget::eventFilter(watched, event);
}

} // namespace velt
