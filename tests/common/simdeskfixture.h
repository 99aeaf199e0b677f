// The desk with a real thermometer: kestrim-sim behind COM3 of the working folder, over a
// pseudo-terminal (or its local socket, see simprocess.h). The target needs kestrim_use_sim().
//
// tearDownDesk() closes the window as the operator would before the simulator ends, so that
// the port is let go of first.
#pragma once

#include "deskfixture.h"
#include "device/portmap.h"
#include "simprocess.h"

class SimDeskFixture : public DeskFixture {
protected:
    // kestrim-sim started with `arguments`, its end linked as Ports/com3 (replacing the one
    // before, which ends). False when it did not start: m_sim->stderrLines() says why.
    [[nodiscard]] bool startSim(const QStringList &arguments)
    {
        m_sim = std::make_unique<SimProcess>();
        return !m_sim
                    ->start(arguments +
                            QStringList{"--link", m_dir->filePath(PortMap::EntryName(3))})
                    .isEmpty();
    }
    void closeWindow()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
    }
    void tearDownDesk()
    {
        closeWindow();
        m_sim.reset();
        DeskFixture::tearDownDesk();
    }

    std::unique_ptr<SimProcess> m_sim;
};
