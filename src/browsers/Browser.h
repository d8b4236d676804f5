#pragma once

// TBrowserForm: the chromosome browser window. Its drawing comes with its own work; for
// now it is the window with its caption and size, following the state's requests.

#include <QWidget>

namespace velt {

struct SharedState;

class TBrowserForm : public QWidget {
    Q_OBJECT
public:
    TBrowserForm(QWidget* parent, SharedState& state);
    void bClearClick();
    void bRepopulateClick();

private:
    SharedState& m_state;
};

} // namespace velt
