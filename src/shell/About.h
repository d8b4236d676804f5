#pragma once

// TAboutBox: the About window. The picture answers a click with where help is found and a
// double click with where more is found; each showing puts the rights notice back.

#include <QWidget>

class QIcon;
class QLabel;
class QPushButton;

namespace velt {

// The program's icon in every size it ships, for the windows and the About picture.
QIcon programIcon();

class TAboutBox : public QWidget {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent);

    QLabel* imgPicture;
    QLabel *lblName, *lblVersion, *lblBuild, *lblRights, *lblNotice;
    QPushButton* bClose;

    // The texts the window shows; tests compare with them.
    static QString rightsText();
    static QString noticeText();
    static QString supportText();
    static QString webSiteText();
    // "64-bit Version" on a 64-bit build: the word size this program was really built for.
    static QString buildText();

    void FormCreate();
    void FormShow();
    void imgPictureClick();
    void imgPictureDblClick();
    void bCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velt
