#pragma once

// The display-free host for logic tests, and what the windows would have done on the
// state's announcements, recorded so that tests can check it.

#include <QObject>
#include <QStringList>

#include "state/HeadlessHost.h"
#include "state/SharedState.h"

namespace velt {

class TestHost : public HeadlessHost {
public:
    // Follows a state's announcements as the match window and the browser do.
    void follow(SharedState& s)
    {
        QObject::connect(&s.doc, &Document::matchListFilled, &m_context, [this] {
            matchVisible = true;
            calls << "matchListFilled";
        });
        QObject::connect(&s.doc, &Document::outputsCleared, &m_context, [this] {
            matchVisible = browserShown = false;
            calls << "outputsCleared";
        });
        QObject::connect(&s.doc, &Document::browserRequested, &m_context, [this] {
            browserShown = true;
            calls << "browserRequested";
        });
        QObject::connect(&s.doc, &Document::dataLoaded, &m_context, [this] {
            browserShown = false;
            calls << "dataLoaded";
        });
    }

    bool matchVisible = false;
    bool browserShown = false;
    QStringList calls;

private:
    QObject m_context; // the connections end with the host
};

} // namespace velt
