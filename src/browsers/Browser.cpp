#include "browsers/Browser.h"

#include "state/SharedState.h"

namespace velt {

TBrowserForm::TBrowserForm(QWidget* parent, SharedState& state)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_state(state)
{
    setObjectName(QStringLiteral("BrowserForm"));
    setWindowTitle(QStringLiteral("Chromosome Browser"));
    resize(650, 742);

    connect(&m_state.doc, &Document::browserRequested, this, [this] {
        if (isVisible())
            bClearClick();
        show();
        bRepopulateClick();
    });
    // Drawings of rows that are gone or no longer processed close.
    connect(&m_state.doc, &Document::outputsCleared, this, &QWidget::close);
    connect(&m_state.doc, &Document::dataLoaded, this, &QWidget::close);
}

void TBrowserForm::bClearClick() {}

void TBrowserForm::bRepopulateClick() {}

} // namespace velt
