#pragma once

// One long pass over a table: shows progress and lets the windows repaint at fixed steps,
// and always ends the progress, also when the pass throws.

#include "platform/Grid.h"
#include "state/Host.h"

namespace velt {

class LongPass {
public:
    // How often a pass reports: per row once a table has more than 1000 rows, per name once
    // there are more than 200 names, and per in-common-with record always; every tenth.
    enum class Unit { Rows, Names, Records };

    // A pass that may stop early leaves its loop when step() returns false: what it wrote so
    // far must then be whole. Passes whose state must stay whole are not cancellable.
    enum class Cancel { No, Yes };

    LongPass(Host& host, Unit unit, Cancel cancel = Cancel::No)
        : m_host(host), m_unit(unit), m_cancellable(cancel == Cancel::Yes)
    {
        m_host.progressStart();
        if (m_cancellable)
            m_host.offerCancel();
    }
    ~LongPass() { end(); }
    LongPass(const LongPass&) = delete;
    LongPass& operator=(const LongPass&) = delete;

    // Called with the item being worked on (0-based or 1-based, as the loop counts) and the
    // loop's total; reports on the steps the rules above pick. False once the user asked a
    // cancellable pass to stop: the loop ends before working on this item.
    bool step(int done, int total)
    {
        const int over = m_unit == Unit::Rows ? 1000 : m_unit == Unit::Names ? 200 : 0;
        if (total > over && done % 10 == 0) {
            m_host.progressSet(int(double(done) / total * 100));
            m_host.processEvents();
        }
        if (m_cancellable && !m_stopped && m_host.cancelRequested())
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }
    void end()
    {
        if (m_open) {
            m_open = false;
            m_host.progressEnd();
        }
    }

private:
    Host& m_host;
    Unit m_unit;
    bool m_cancellable;
    bool m_open = true;
    bool m_stopped = false;
};

// Lets the windows repaint while a grid works through a long load or sort of its own.
class BusyPump {
public:
    BusyPump(Grid& grid, Host& host) : m_grid(grid) { m_grid.OnBusy = [&host] { host.processEvents(); }; }
    ~BusyPump() { m_grid.OnBusy = nullptr; }
    BusyPump(const BusyPump&) = delete;
    BusyPump& operator=(const BusyPump&) = delete;

private:
    Grid& m_grid;
};

} // namespace velt
