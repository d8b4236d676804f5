#pragma once

// TColorForm: the colour window. It lists every name with its colour, lets the user check
// names and give them a colour from the named list or a free picker, and on closing hands
// the colours to the logic (ColorWindow.h), which keeps them in ColorList and the colour
// file. Modeless: the main window stays usable.

#include <functional>
#include <optional>

#include <QWidget>

#include "colours/ColorWindow.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;

namespace velt {

class GridView;
class Host;
struct SharedState;

class TColorForm : public QWidget {
    Q_OBJECT
public:
    // Placed beside parent; works on state and asks host for dialogs.
    TColorForm(QWidget* parent, SharedState& state, Host& host);
    ~TColorForm() override;

    ColorWindowState& window() { return m_w; }
    // The chooser's current colour as Apply takes it.
    Argb chosenColor() const;
    // Picks ccQuadrant's colour; Qt's colour dialog unless a test replaces it.
    std::function<std::optional<Argb>(Argb current)> pickColor;

    // Controls, by their names.
    QPushButton *sbFind, *sbApply, *sbClose;
    QComboBox* ccDropDown;
    QPushButton* ccQuadrant;
    GridView* tmsColors;
    QMenu* puMenu;
    QAction *puMFind, *puMNext, *puMList, *puMReset;

    // Handlers.
    void FormCreate();
    void FormShow();
    bool FormKeyDown(QKeyEvent* event);
    void sbFindClick();
    void puMNextClick();
    void puMListClick();
    void sbApplyClick();
    void puMResetClick();
    void ccQuadrantClick();
    QPoint popupPoint() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <typename F> void command(F&& f);
    void showChooser();
    void showQuadrantColor();

    QWidget* m_parent;
    SharedState& m_state;
    Host& m_host;
    ColorWindowState m_w;
};

} // namespace velt
