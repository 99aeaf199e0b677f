// The history of every recorded day, in a window of its own beside this one.
#include "ckestrimdlg.h"

#include "historywindow/historywindow.h"

#include <QSysInfo>

// One history window at a time: asking again brings the open one to the front.
void CKestrimDlg::OnHistory()
{
    if (!m_history) {
        m_history =
            new HistoryWindow(m_seams.prompts, m_seams.clock, CurrentHistorySettings(), this);
        connect(m_station, &Station::recordsChanged, m_history, &HistoryWindow::recordsChanged);
        if (m_central.settings)
            m_history->enableAllDesks(*m_central.settings);
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

HistorySettings CKestrimDlg::CurrentHistorySettings() const
{
    HistorySettings settings;
    const DeskView &desk = m_station->view();
    settings.language = desk.language;
    settings.tempUnit = desk.confirmedUnit;
    settings.alarmLimit = desk.confirmedAlarmLimit;
    settings.desk = m_central.settings ? m_central.settings->desk : QSysInfo::machineHostName();
    return settings;
}

void CKestrimDlg::UpdateHistorySettings()
{
    if (m_history)
        m_history->setSettings(CurrentHistorySettings());
}
