// Changing the thermometer's settings from the window, and choosing its model.
#include "ckestrimdlg.h"

#include "panestatusbar.h"
#include "reception/settingsreport.h"
#include "reception/temperature.h"
#include "thermometermodel.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

// The thermometer builds a command from the settings it confirmed with the waiting changes on
// top, and takes its effect once the thermometer accepts it. Until then the controls show the
// operator's choice as pending; a refused command changes nothing (OnCommandRefused).

void CKestrimDlg::OnBnClickedCelsius()
{
    SelectUnit(TempUnit::Celsius);
}

void CKestrimDlg::OnBnClickedFahrenheit()
{
    SelectUnit(TempUnit::Fahrenheit);
}

// The alarm list and its unit letter follow the unit chosen at once; the reading and the
// environment temperature follow once the thermometer has taken it.
void CKestrimDlg::SelectUnit(TempUnit unit)
{
    m_station->changeSetting(SettingField::Unit, int(unit));
}

void CKestrimDlg::OnBnClickedSurfaceMode()
{
    SelectMode(WorkMode::Surface);
}

void CKestrimDlg::OnBnClickedBodyMode()
{
    SelectMode(WorkMode::Body);
}

void CKestrimDlg::OnBnClickedCountMode()
{
    SelectMode(WorkMode::Count);
}

// Body mode shows the verdict, green until the next reading judges it; surface and count mode
// judge nothing, so the verdict goes away, once the thermometer has taken the mode.
void CKestrimDlg::SelectMode(WorkMode mode)
{
    m_station->changeSetting(SettingField::Mode, int(mode));
}

void CKestrimDlg::OnCbnSelchangeAlarm()
{
    m_station->changeAlarmLimit(m_comboAlarm->currentText());
}

void CKestrimDlg::OnCbnSelchangeVolume()
{
    m_station->changeSetting(SettingField::Volume, m_comboVolume->currentIndex());
}

void CKestrimDlg::OnBnClickedModelR9()
{
    SelectModel(MachineType::R9);
}

void CKestrimDlg::OnBnClickedModelR9Pro()
{
    SelectModel(MachineType::R9Pro);
}

int CKestrimDlg::ModelButton(MachineType machineType)
{
    return machineType == MachineType::R9 ? IDC_RADIO_R9 : IDC_RADIO_R9_PRO;
}

// The model decides which settings exist and the alarm range. A model without the bottom band
// of controls (volume, backlight, output) has a window that ends where the band begins. The alarm
// list is in the unit the thermometer is in, so that the limit chosen from it means what it says.
void CKestrimDlg::SelectModel(MachineType machineType)
{
    const ThermometerModel &model = ModelOf(machineType);
    m_station->setModel(machineType);
    m_buttonConnect->setEnabled(true);
    m_comboAlarm->clear();
    m_comboAlarm->addItems(SteppedAlarmEntries(model.steppedFirstC, model.steppedLastC,
                                               m_station->view().confirmedUnit));
    m_comboAlarm->setCurrentIndex(-1);
    resize(m_windowWidth, heightFor(model));
    StorePreferences();
}

int CKestrimDlg::heightFor(const ThermometerModel &model) const
{
    if (model.hasBottomBand() || !m_statusBar)
        return m_windowHeight;
    int bandTop = m_windowHeight;
    for (const int id :
         {IDC_STATIC_DEVICE_VOLUME, IDC_COMBO_VOLUME, IDC_GROUP_BACKLIGHT, IDC_GROUP_OUTPUT_SIGNAL})
        bandTop = std::min(bandTop, control<QWidget>(id)->geometry().top());
    return bandTop + m_statusBar->sizeHint().height() +
           (m_centralLine ? m_centralLine->sizeHint().height() : 0);
}
