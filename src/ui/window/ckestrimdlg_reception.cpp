// Acting on the frames the thermometer sends.
#include "ckestrimdlg.h"

#include "controls/craisedbutton.h"
#include "controls/fonts.h"
#include "device/portmessages.h"
#include "logging.h"
#include "panestatusbar.h"
#include "reception/measurement.h"
#include "reception/settingsreport.h"
#include "reception/temperature.h"
#include "records/recordlistmodel.h"
#include "thermometermodel.h"
#include "windowtexts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <memory>
#include <vector>

namespace {

// Ticks a radio button of an exclusive group, or clears the whole group for id -1. The buttons
// keep quiet meanwhile: the program's own checking is not the operator's choice.
void CheckRadio(QWidget *window, QList<int> group, int checkedId)
{
    QList<QRadioButton *> radios;
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (int id : group) {
        radios.append(window->findChild<QRadioButton *>(QString::number(id)));
        quiet.push_back(std::make_unique<QSignalBlocker>(radios.last()));
    }
    if (checkedId < 0) {
        QButtonGroup *buttons = radios.first()->group();
        buttons->setExclusive(false);
        for (QRadioButton *radio : radios)
            radio->setChecked(false);
        buttons->setExclusive(true);
        return;
    }
    window->findChild<QRadioButton *>(QString::number(checkedId))->setChecked(true);
}

// The mode's radio button; -1 for a mode the window does not know.
int ModeRadio(WorkMode mode)
{
    switch (mode) {
    case WorkMode::Surface:
        return IDC_RADIO_SURFACE_MODE;
    case WorkMode::Body:
        return IDC_RADIO_BODY_MODE;
    case WorkMode::Count:
        return IDC_RADIO_COUNT_MODE;
    }
    return -1;
}

} // namespace

// A reading came from the thermometer and the desk has taken it: once stored, its row in the
// list comes into view. The reading and its verdict are the desk's view.
void CKestrimDlg::OnComm(const StoredReading &reading)
{
    if (reading.stored)
        ScrollToNewRecord();
}

// The desk as it stands. What follows the state alone is drawn every time; the settings
// controls when the desk says they must be, since a click on a radio button leaves it checked
// whether or not the change was made.
void CKestrimDlg::Show(const DeskView &view)
{
    using device::ConnectionState;
    if (view.connection != m_drawn.connection)
        ShowConnectionState(view);
    m_buttonConnect->setText(
        (view.connection == ConnectionState::Closed ? Texts::kConnect : Texts::kDisconnect)
            .in(view.language));
    // A port once opened is the one the readings are filed under until it is closed.
    m_comboCom->setEnabled(view.connection == ConnectionState::Closed);
    if (view.model != m_drawn.model) {
        const QSignalBlocker quiet(control<QAbstractButton>(ModelButton(view.model)));
        control<QAbstractButton>(ModelButton(view.model))->setChecked(true);
        resize(m_windowWidth, heightFor(ModelOf(view.model)));
    }
    EnableSettingsControls(view.portOpen(), view.model);
    if (view.settingsDrawn != m_drawn.settingsDrawn)
        ShowThermometerSettings(view);

    switch (view.status) {
    case DeskStatus::Fail:
        m_staticStatus->setText(QStringLiteral("fail"));
        break;
    case DeskStatus::Success:
        m_staticStatus->setText(QStringLiteral("success"));
        break;
    case DeskStatus::Reconnecting:
        m_staticStatus->setText(Texts::kReconnecting.in(view.language));
        break;
    case DeskStatus::Waiting:
        m_staticStatus->setText(Texts::kWaitingForThermometer.in(view.language));
        break;
    }
    m_staticStatus->setToolTip(view.status == DeskStatus::Waiting
                                   ? Texts::kWaitingForThermometerTip.in(view.language)
                                   : QString());

    m_staticReading->setText(view.reading);
    // A verdict judged anew takes the font of its language and length.
    if (view.verdictJudged != m_drawn.verdictJudged && view.verdict != Verdict::None)
        m_fontVerdict = VerdictFont(view.verdict);
    ShowVerdict(view.verdict, view.language);
    if (m_statusBar && !view.environment.isEmpty())
        ShowInPane(StatusPane::Environment, view.environment);
    // The edit says "success" only while the last command's answer is one.
    m_editAck->setText(view.commandResult == QStringLiteral("success") ? view.commandResult
                                                                       : QString());
    const bool historyFollows = view.language != m_drawn.language ||
                                view.confirmedUnit != m_drawn.confirmedUnit ||
                                view.confirmedAlarmLimit != m_drawn.confirmedAlarmLimit ||
                                view.settingsDrawn != m_drawn.settingsDrawn;
    m_drawn = view;
    ApplyControlColours();
    if (historyFollows)
        UpdateHistorySettings();
}

// The thermometer's unit, mode, alarm limit and (on models with them) bottom band, with the
// operator's pending changes on top, on the controls. Radio buttons checked here send nothing.
void CKestrimDlg::ShowThermometerSettings(const DeskView &view)
{
    const device::ThermometerSettings &settings = view.settings;
    if (settings.report.isEmpty()) {
        // Nothing known yet: no unit or mode is shown as the thermometer's.
        CheckRadio(this, {IDC_RADIO_CELSIUS, IDC_RADIO_FAHRENHEIT}, -1);
        CheckRadio(this, {IDC_RADIO_SURFACE_MODE, IDC_RADIO_BODY_MODE, IDC_RADIO_COUNT_MODE}, -1);
        return;
    }
    CheckRadio(this, {IDC_RADIO_CELSIUS, IDC_RADIO_FAHRENHEIT},
               settings.unit != TempUnit::Celsius ? IDC_RADIO_FAHRENHEIT : IDC_RADIO_CELSIUS);
    CheckRadio(this, {IDC_RADIO_SURFACE_MODE, IDC_RADIO_BODY_MODE, IDC_RADIO_COUNT_MODE},
               ModeRadio(settings.mode));
    const AlarmChoices choices =
        ReportAlarmChoices(view.model, settings.unit, settings.alarmLimitC, settings.alarmLimitF);
    m_comboAlarm->clear();
    m_comboAlarm->addItems(choices.entries);
    m_comboAlarm->setCurrentIndex(choices.selected);
    m_staticUnit->setText(UnitLetter(settings.unit));
    if (view.pro)
        ShowPro(*view.pro);
}

void CKestrimDlg::ShowPro(const device::ProSettings &pro)
{
    m_comboVolume->setCurrentIndex(pro.volume < m_comboVolume->count() ? pro.volume : -1);
    for (const RadioPairSetting &setting : kRadioPairSettings)
        CheckRadio(this, {setting.ids[0], setting.ids[1]},
                   setting.ids[pro.valueOf(setting.field) == 0 ? 0 : 1]);
}

// The thermometer answered the operator's Connect; the desk has readied the day's records.
void CKestrimDlg::OnConnected()
{
    // The thermometer needs a moment before it takes the next command; the window stays live.
    m_connectSettleTimer.start();
}

// The report was of the other model: the window has taken that model's shape, and the operator
// is told once.
void CKestrimDlg::OnModelChanged(MachineType model)
{
    StorePreferences();
    m_seams.prompts->message(this, ModelFollowsReportText(model, language()),
                             QStringLiteral("model"));
}

void CKestrimDlg::OnCommandAcknowledged(bool success, SettingField /*field*/)
{
    if (!success)
        m_seams.prompts->message(this, QStringLiteral("fail"));
}

void CKestrimDlg::OnAcknowledgementMissing(SettingField /*field*/)
{
    m_seams.prompts->message(this, Texts::kNoAcknowledgement.in(language()),
                             QStringLiteral("no acknowledgement"));
}

// Nothing went out: the controls are back at what the thermometer holds, and the operator is
// told why once.
void CKestrimDlg::OnCommandRefused(CommandRefusal reason)
{
    m_seams.prompts->message(this, CommandRefusalText(reason, m_station->view().model, language()));
}

void CKestrimDlg::OnSettingsUnconfirmed(int readings)
{
    m_seams.prompts->message(this, Texts::kSettingsUnconfirmed.in(language()).arg(readings),
                             QStringLiteral("settings unconfirmed"));
}

// The controls are back at what the thermometer last confirmed; the operator learns which
// choices did not reach it.
void CKestrimDlg::OnCommandsDropped(QList<SettingField> fields)
{
    // The device language follows the interface language, which stays as chosen: no control
    // goes back, and nothing is to be chosen again.
    fields.removeAll(SettingField::Language);
    if (!fields.isEmpty())
        m_seams.prompts->message(this, ChangesDroppedText(fields, language()),
                                 QStringLiteral("changes dropped"));
}

// The verdict as the operator sees it: its text in the interface language on its colour, or
// hidden.
void CKestrimDlg::ShowVerdict(Verdict verdict, Language language)
{
    if (verdict == Verdict::None) {
        m_staticVerdict->hide();
        return;
    }
    m_staticVerdict->show();
    m_staticVerdict->setText(VerdictText(verdict, language));
}

// The verdict's face and size depend on the language and the verdict's length.
QFont CKestrimDlg::VerdictFont(Verdict verdict) const
{
    return PerLanguage<QFont>{PointFont(kFaceHeiti, 30),
                              PointFont(kFaceArial, verdict == Verdict::Abnormal ? 20 : 25)}
        .in(language());
}

// The colours and fonts of the reading, the verdict, the title line and the status text follow
// the state behind them.
void CKestrimDlg::ApplyControlColours()
{
    const auto paint = [](QLabel *label, const std::optional<QColor> &background,
                          const QColor &text, const std::optional<QFont> &font) {
        QPalette palette = label->palette();
        if (background)
            palette.setColor(QPalette::Window, *background);
        palette.setColor(QPalette::WindowText, text);
        label->setAutoFillBackground(background.has_value());
        label->setPalette(palette);
        label->setFont(font ? *font : label->parentWidget()->font());
    };
    const DeskView &shown = m_drawn;
    paint(m_staticVerdict, shown.verdict == Verdict::Abnormal ? kAbnormalColour : kNormalColour,
          Qt::white, m_fontVerdict);
    paint(m_staticReading, shown.abnormal ? kAbnormalColour : kNormalColour, Qt::white,
          PointFont(kFaceArial, 30));
    paint(m_staticTitle, std::nullopt, Qt::black, m_fontTitle);
    paint(m_staticStatus, std::nullopt, shown.portOpen() ? QColor(0, 255, 0) : QColor(255, 0, 0),
          PointFont(kFaceArial, 14));
}
