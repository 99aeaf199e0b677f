// The desk a test of the main window works at: a fresh working folder (the data folder, as
// Kestrim's records are relative to it), the test's clock and prompts, the spoken sentences
// when the test listens to them, and the window itself.
//
// A test class derives from it, calls setUpDesk() from init() (or initTestCase()) and
// tearDownDesk() from cleanup(): the window goes first, as it holds the port and the day's
// files, the folder last.
#pragma once

#include "manualclock.h"
#include "reception/frame.h"
#include "recordingprompts.h"
#include "recordingspeech.h"
#include "window/ckestrimdlg.h"
#include "window/panestatusbar.h"
#include "windowtesting.h"
#include "workingfolder.h"

#include <QTest>

#include <memory>

// A measurement frame of `tenths` tenths of a degree (or a count), as the thermometer sends it.
inline QByteArray ReadingFrame(int tenths)
{
    const char value[] = {char(tenths & 0xFF), char(tenths >> 8)};
    return BuildFrame(FrameCode::Measurement, QByteArray(value, 2));
}

class DeskFixture {
public:
    // Whether what the window says aloud is kept in m_spoken, or goes nowhere.
    enum class Speech { Silent, Logged };

protected:
    // A fresh working folder made current, the clock at `now`, no prompt shown yet.
    void setUpDesk(const QDateTime &now, Speech speech = Speech::Silent)
    {
        m_dir = std::make_unique<WorkingFolder>();
        QVERIFY(m_dir->isValid());
        m_clock = std::make_shared<ManualClock>(now);
        m_prompts = std::make_shared<RecordingPrompts>();
        m_spoken = speech == Speech::Logged ? std::make_shared<SpokenLog>() : nullptr;
    }
    void tearDownDesk()
    {
        m_window.reset();
        m_dir.reset();
    }

    // The desk's clock, prompts and speech.
    KestrimSeams deskSeams() const { return TestSeams(m_clock, m_prompts, m_spoken); }
    // A new main window, shown.
    std::unique_ptr<CKestrimDlg> makeWindow(const KestrimSeams &seams,
                                            const LaunchOptions &options = {}) const
    {
        auto window = std::make_unique<CKestrimDlg>(seams);
        window->SetLaunchOptions(options);
        window->show();
        return window;
    }
    std::unique_ptr<CKestrimDlg> makeWindow(const LaunchOptions &options = {}) const
    {
        return makeWindow(deskSeams(), options);
    }

    // A thermometer connected through the window's receive path, with no port: the clock has
    // ticked into the window, then `report` (the settings) arrives.
    void receiveReport(const QByteArray &report)
    {
        m_window->OnTimer(CKestrimDlg::kClockTimer);
        Receive(*m_window, report);
    }

    template <typename T = QWidget> T *control(int id) const
    {
        return m_window->findChild<T *>(QString::number(id));
    }
    QString pane(int index) const
    {
        return m_window->findChild<PaneStatusBar *>()->paneText(index);
    }

    std::unique_ptr<WorkingFolder> m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<RecordingPrompts> m_prompts;
    std::shared_ptr<SpokenLog> m_spoken;
    std::unique_ptr<CKestrimDlg> m_window;
};
