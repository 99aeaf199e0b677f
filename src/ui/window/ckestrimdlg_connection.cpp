// Opening and closing the thermometer's port, and sending frames to it.
#include "ckestrimdlg.h"

#include "device/portmessages.h"
#include "logging.h"
#include "thermometermodel.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

using device::ConnectionState;

void CKestrimDlg::OnBnClickedConnect()
{
    switch (m_station->view().connection) {
    case ConnectionState::Reconnecting: // the button gives up waiting for the thermometer
    case ConnectionState::Opening:
    case ConnectionState::Connected:
        CloseConnection();
        break;
    case ConnectionState::Closed:
        OpenConnection();
        break;
    }
}

// The port opens and the thermometer is asked for its settings report; Connect is enabled again
// once it is there.
void CKestrimDlg::OpenConnection()
{
    const int port = m_comboCom->currentIndex() + 1;
    if (!m_station->connectPort(port)) {
        m_seams.prompts->message(this, PortOpenFailureText(m_station->port(), port, language()));
        return;
    }
}

void CKestrimDlg::CloseConnection()
{
    m_station->disconnectPort();
}

// The connection's state changed: Connect takes clicks again, or waits.
void CKestrimDlg::ShowConnectionState(const DeskView &view)
{
    switch (view.connection) {
    case ConnectionState::Closed:
    case ConnectionState::Reconnecting:
        m_connectSettleTimer.stop();
        m_buttonConnect->setEnabled(true);
        break;
    case ConnectionState::Opening:
        // The operator's Connect waits for the report (or its time-out); a reopened port can
        // be given up at once.
        m_connectSettleTimer.stop();
        m_buttonConnect->setEnabled(!view.openedByOperator);
        break;
    case ConnectionState::Connected:
        break;
    }
}

// The device went away while connected: the port is already closed; everything recorded so far
// is on disk. The operator is told once; the desk then keeps trying by itself.
void CKestrimDlg::OnConnectionLost(const QString &reason)
{
    m_seams.prompts->message(
        this, PortLostText(m_station->port(), reason, StopWaiting::DisconnectButton, language()),
        QStringLiteral("port lost"));
}

// The operator's Connect opened the port but no settings report came: the desk closed the port
// again, and the operator is told, instead of a window that waits for ever.
void CKestrimDlg::OnNoAnswer(int portNumber)
{
    m_seams.prompts->message(this,
                             Texts::kNoAnswer.in(language()).arg(PortMap::PortName(portNumber)),
                             QStringLiteral("no answer"));
}

void CKestrimDlg::OnCbnSelchangeCom()
{
    m_buttonConnect->setEnabled(true);
    StorePreferences();
}

void CKestrimDlg::EnableSettingsControls(bool enable, MachineType machineType)
{
    for (int id : {IDC_RADIO_CELSIUS, IDC_RADIO_FAHRENHEIT, IDC_RADIO_SURFACE_MODE,
                   IDC_RADIO_BODY_MODE, IDC_RADIO_COUNT_MODE})
        control<QAbstractButton>(id)->setEnabled(enable);
    m_comboAlarm->setEnabled(enable);
    // Volume, backlight and output signal exist on some models only.
    const ThermometerModel &model = ModelOf(machineType);
    for (const RadioPairSetting &setting : kRadioPairSettings)
        for (int id : setting.ids)
            control<QAbstractButton>(id)->setEnabled(enable && model.has(setting.field));
    m_comboVolume->setEnabled(enable && model.has(SettingField::Volume));
}

// The hidden environment button asks at once, whatever the schedule says.
void CKestrimDlg::OnBnClickedEnvironmentQuery()
{
    m_station->queryEnvironment();
}
