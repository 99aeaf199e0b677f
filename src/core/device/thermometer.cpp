#include "thermometer.h"

#include "device/reconnector.h"
#include "logging.h"
#include "reception/frame.h"
#include "reception/payloadreader.h"
#include "reception/settingsreport.h"
#include "reception/temperature.h"
#include "thermometermodel.h"

#include <algorithm>

namespace device {

namespace {

// Payload bytes a frame of each kind needs to be what it says; a settings report needs at least
// the shortest model's.
constexpr qsizetype kAcknowledgementPayload = 1; // the result byte
constexpr qsizetype kValuePayload = 2;           // a 16-bit temperature or count

const char *KindName(FrameCode code)
{
    switch (code) {
    case FrameCode::Settings:
        return "settings report";
    case FrameCode::SettingsSet:
        return "acknowledgement";
    case FrameCode::Environment:
        return "environment temperature";
    case FrameCode::Measurement:
        return "measurement";
    }
    return "frame";
}

bool IsKnownUnit(TempUnit unit)
{
    return unit == TempUnit::Celsius || unit == TempUnit::Fahrenheit;
}

bool IsKnownMode(WorkMode mode)
{
    return mode == WorkMode::Surface || mode == WorkMode::Body || mode == WorkMode::Count;
}

} // namespace

AppliedChange ApplyChange(const ThermometerSettings &settings, MachineType model,
                          const SettingChange &change)
{
    SettingsCommandRequest request;
    request.report = settings.report;
    request.field = change.field;
    request.value = change.value;
    request.machineType = model;
    request.alarmText = change.alarmText;
    request.volumeIndex = change.volumeIndex;
    request.alarmLimitC = settings.alarmLimitC;
    request.alarmLimitF = settings.alarmLimitF;
    const SettingsCommand command = ComposeSettingsCommand(request);
    AppliedChange applied;
    applied.refusal = command.refusal;
    if (command.refusal != CommandRefusal::None)
        return applied;
    applied.frame = command.frame;
    applied.settings = settings;
    applied.settings.report = command.report;
    applied.settings.alarmLimitC = command.alarmLimitC;
    applied.settings.alarmLimitF = command.alarmLimitF;
    if (change.field == SettingField::Unit)
        applied.settings.unit = TempUnit(change.value);
    else if (change.field == SettingField::Mode)
        applied.settings.mode = WorkMode(change.value);
    return applied;
}

Thermometer::Thermometer(ThermometerLink link, std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_clock(std::move(clock))
{
    m_requestRetry = m_clock->makeTimer([this] { requestSettings(); }, Clock::Repeat::Repeating);
    m_answerTimeout = m_clock->makeTimer(
        [this] {
            if (m_state != ConnectionState::Opening)
                return;
            qCWarning(lcSerial) << "no settings report within" << kAnswerTimeoutMs << "ms";
            m_requestRetry->stop();
            setState(ConnectionState::Closed);
            emit noAnswer();
        },
        Clock::Repeat::Once);
    m_acknowledgementTimeout = m_clock->makeTimer(
        [this] {
            if (!m_inFlight)
                return;
            qCWarning(lcSerial) << "no acknowledgement within" << kAcknowledgementTimeoutMs
                                << "ms; the settings are asked for until a report comes";
            commandLost(false, m_inFlight->change.field);
        },
        Clock::Repeat::Once);
    m_reconnector = new Reconnector(
        [this] {
            if (!m_link.reopen || !m_link.reopen())
                return false;
            qCInfo(lcSerial) << "reopened COM" << m_portNumber;
            portOpened(m_portNumber, false);
            return true;
        },
        *m_clock, this);
}

Thermometer::~Thermometer() = default;

ThermometerSettings Thermometer::shownSettings() const
{
    ThermometerSettings shown = m_confirmed;
    const auto applyOnTop = [&](const SettingChange &change) {
        const AppliedChange applied = ApplyChange(shown, m_model, change);
        if (applied.refusal == CommandRefusal::None)
            shown = applied.settings;
    };
    if (m_inFlight)
        applyOnTop(m_inFlight->change);
    for (const SettingChange &change : m_waiting)
        applyOnTop(change);
    return shown;
}

std::optional<ProSettings> Thermometer::proSettings() const
{
    const ThermometerModel &model = ModelOf(m_model);
    const QByteArray frame = shownSettings().report;
    if (!model.hasBottomBand() || frame.size() != model.frameLength)
        return std::nullopt;
    const auto at = [&](SettingField field) {
        return model.has(field) ? int(quint8(frame[model.byteOf(field)])) : 0;
    };
    return ProSettings{at(SettingField::Volume), at(SettingField::Backlight),
                       at(SettingField::Output)};
}

int Thermometer::heldReadings() const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const HeldValue &held) {
        return held.kind == FrameCode::Measurement;
    }));
}

void Thermometer::portOpened(int portNumber, bool byOperator)
{
    // A frame cut off by the lost link must not be completed by the new link's bytes.
    m_codec.clear();
    releaseHeldAtEnd();
    dropCommands();
    m_toldRejectedReport = false;
    m_awaitingFirstReport = true;
    m_portNumber = portNumber;
    m_byOperator = byOperator;
    m_reconnector->stop();
    setState(ConnectionState::Opening);
    requestSettings();
    m_requestRetry->start(kRequestRetryMs);
    if (byOperator)
        m_answerTimeout->start(kAnswerTimeoutMs);
    else
        m_answerTimeout->stop();
}

void Thermometer::portClosed()
{
    m_requestRetry->stop();
    m_answerTimeout->stop();
    m_reconnector->stop();
    releaseHeldAtEnd();
    dropCommands();
    setState(ConnectionState::Closed);
}

void Thermometer::portLost()
{
    m_requestRetry->stop();
    m_answerTimeout->stop();
    releaseHeldAtEnd();
    dropCommands();
    setState(ConnectionState::Reconnecting);
    m_reconnector->start();
}

void Thermometer::awaitPort(int portNumber)
{
    m_portNumber = portNumber;
    m_byOperator = false;
    portLost();
}

int Thermometer::reconnectAttempts() const
{
    return m_reconnector->attempts();
}

void Thermometer::setState(ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Thermometer::requestSettings()
{
    send(SettingsRequestFrame());
}

bool Thermometer::send(const QByteArray &frame)
{
    if (m_link.send && m_link.send(frame))
        return true;
    qCWarning(lcSerial) << "not sent (port closed):" << frame.toHex(' ');
    return false;
}

void Thermometer::receive(QByteArrayView bytes)
{
    m_codec.feed(bytes, [this](const FrameView &frame) { handleFrame(frame); });
}

void Thermometer::handleFrame(const FrameView &frame)
{
    qCDebug(lcFrames) << "received" << frame.bytes.toByteArray().toHex(' ');
    const auto code = FrameCode(frame.code);
    const qsizetype needed = code == FrameCode::Settings      ? ShortestReportPayload()
                             : code == FrameCode::SettingsSet ? kAcknowledgementPayload
                                                              : kValuePayload;
    // A frame too short for its kind carries no value: a reading of 0.0, or a report of
    // Celsius, surface mode and limit 0.0, would be a lie (a loop-back adapter echoes the
    // settings request, which looks like an empty report).
    if (frame.payload.size() < needed) {
        ++m_shortFrames;
        qCWarning(lcSerial) << "dropped a" << KindName(code)
                            << "too short for its kind:" << frame.bytes.toByteArray().toHex(' ');
        return;
    }
    switch (code) {
    case FrameCode::Settings:
        applyReport(frame.payload);
        break;
    case FrameCode::SettingsSet:
        onAcknowledgement(frame.payload);
        break;
    case FrameCode::Environment:
    case FrameCode::Measurement: {
        const quint16 word = PayloadReader(frame.payload).word();
        if (settingsInDoubt())
            hold(code, word);
        else
            take(code, word, m_clock->now(), m_confirmed);
        break;
    }
    }
}

bool Thermometer::settingsInDoubt() const
{
    return m_inFlight || m_unconfirmed || (m_awaitingFirstReport && isPortOpen());
}

void Thermometer::hold(FrameCode kind, quint16 word)
{
    HeldValue held{kind, word, m_clock->now(), std::nullopt};
    // While a command is in flight its answer decides; after a lost answer, or before the
    // connection's first report, the next report does.
    if (m_inFlight && !m_unconfirmed)
        held.readIn = m_confirmed;
    m_held.append(held);
    qCInfo(lcSerial) << "held a" << KindName(kind) << "until the settings are known";
    if (kind == FrameCode::Measurement)
        emit readingsHeld(heldReadings());
}

void Thermometer::releaseHeld(const ThermometerSettings &settings)
{
    if (m_held.isEmpty())
        return;
    const bool readings = heldReadings() > 0;
    const QList<HeldValue> held = std::exchange(m_held, {});
    if (readings)
        emit readingsHeld(0);
    for (const HeldValue &value : held)
        take(value.kind, value.word, value.arrived, value.readIn.value_or(settings));
}

void Thermometer::releaseHeldAtEnd()
{
    if (m_held.isEmpty())
        return;
    // The thermometer most likely carried out what it was sent last.
    const ThermometerSettings guess = m_inFlight      ? m_inFlight->sent
                                      : m_unconfirmed ? *m_unconfirmed
                                                      : m_confirmed;
    for (HeldValue &value : m_held)
        value.readIn.reset();
    const int readings = heldReadings();
    qCWarning(lcSerial) << "the connection ended before the settings were known;" << m_held.size()
                        << "values held are read in the settings last sent or confirmed";
    if (readings > 0)
        emit settingsUnconfirmed(readings);
    releaseHeld(guess);
}

void Thermometer::take(FrameCode kind, quint16 word, const QDateTime &arrived,
                       const ThermometerSettings &settings)
{
    if (kind == FrameCode::Environment) {
        const float degrees = DecodeTenths(word);
        const BothUnits both = InBothUnits(degrees, settings.unit);
        m_hasEnvironment = true;
        m_envTempC = both.celsius;
        m_envTempF = both.fahrenheit;
        emit environment(degrees, settings.unit);
        return;
    }
    MeasurementSettings read;
    read.workMode = settings.mode;
    read.tempUnit = settings.unit;
    read.alarmLimitC = settings.alarmLimitC;
    read.readingC = m_readingC;
    read.readingF = m_readingF;
    read.envTempC = m_envTempC;
    read.envTempF = m_envTempF;
    const Measurement measurement = InterpretMeasurement(read, word);
    if (measurement.isTemperature()) {
        m_readingC = measurement.readingC;
        m_readingF = measurement.readingF;
    }
    emit measured(measurement, arrived);
}

void Thermometer::applyReport(QByteArrayView payload)
{
    const SettingsReport report = ParseSettingsReport(payload);
    if (!IsKnownUnit(report.tempUnit) || !IsKnownMode(report.workMode)) {
        // Taken, it would have every later reading stored without a value or in no unit.
        qCWarning(lcSerial) << "settings report with unit" << int(report.tempUnit) << "and mode"
                            << int(report.workMode) << "not taken; asked for again";
        if (!m_toldRejectedReport) {
            m_toldRejectedReport = true;
            emit reportRejected();
        }
        if (!m_requestRetry->isActive())
            m_requestRetry->start(kRequestRetryMs);
        return;
    }
    // The report's length says which model sent it.
    const MachineType reportModel = ModelOfReportPayload(payload.size()).value_or(m_model);
    const bool modelChangedNow = reportModel != m_model;
    m_model = reportModel;
    // Kept as the model's frame, so that commands built from it have the model's length and a
    // checksum over their own bytes; a report of the model's exact length is kept as it came.
    m_confirmed.report =
        BuildFrame(FrameCode::Settings, payload.first(ModelOf(m_model).reportPayload()));
    m_confirmed.unit = report.tempUnit;
    m_confirmed.mode = report.workMode;
    const BothUnits limit = InBothUnits(DecodeTenths(report.alarmLimit), report.tempUnit);
    m_confirmed.alarmLimitC = limit.celsius;
    m_confirmed.alarmLimitF = limit.fahrenheit;
    m_query.requestNow();
    m_requestRetry->stop();
    m_answerTimeout->stop();
    const bool answersConnect = m_state != ConnectionState::Connected;
    m_awaitingFirstReport = false;
    // A report while a command is in flight leaves the command to its acknowledgement.
    m_unconfirmed.reset();
    if (m_state == ConnectionState::Opening)
        setState(ConnectionState::Connected);
    if (modelChangedNow) {
        qCInfo(lcSerial) << "the report is an" << ModelOf(m_model).displayName() << "report";
        emit modelChanged(m_model);
    }
    // The desk readies the day's records for the connection before the held readings are filed.
    emit reportApplied(answersConnect);
    if (!m_inFlight) {
        releaseHeld(m_confirmed);
        sendNextCommand();
    }
}

void Thermometer::onAcknowledgement(QByteArrayView payload)
{
    if (!m_inFlight) {
        // Late, after its command counted as lost: the report asked for then decides.
        qCWarning(lcSerial) << "acknowledgement without a command in flight, ignored";
        return;
    }
    m_acknowledgementTimeout->stop();
    const SettingField field = m_inFlight->change.field;
    // Everything before the answer was sent before the thermometer acted on the command.
    releaseHeld(m_confirmed);
    // Result byte: 0 success, anything else failure.
    if (PayloadReader(payload).byte() != 0) {
        commandLost(true, field);
        return;
    }
    // The frame carried every setting: the thermometer now holds exactly those.
    m_confirmed = std::exchange(m_inFlight, std::nullopt)->sent;
    emit acknowledged(true, field);
    sendNextCommand();
}

// "fail" (answered): the thermometer kept its settings; they are asked for once more. No answer:
// nobody knows what it did, so the settings are asked for until a report says.
void Thermometer::commandLost(bool answered, SettingField field)
{
    m_acknowledgementTimeout->stop();
    const std::optional<CommandInFlight> lost = std::exchange(m_inFlight, std::nullopt);
    m_waiting.clear();
    requestSettings();
    if (answered) {
        emit acknowledged(false, field);
        return;
    }
    m_unconfirmed = lost->sent;
    // Values held so far wait for the report, like those still to come.
    for (HeldValue &value : m_held)
        value.readIn.reset();
    m_requestRetry->start(kRequestRetryMs);
    emit acknowledgementMissing(field);
}

void Thermometer::dropCommands()
{
    m_acknowledgementTimeout->stop();
    m_unconfirmed.reset();
    QList<SettingField> dropped;
    if (m_inFlight)
        dropped.append(m_inFlight->change.field);
    for (const SettingChange &change : std::as_const(m_waiting))
        dropped.append(change.field);
    m_inFlight.reset();
    m_waiting.clear();
    if (!dropped.isEmpty())
        emit commandsDropped(dropped);
}

bool Thermometer::sendCommand(const SettingChange &change)
{
    // Checked against what it will be taken on top of, so that a change that cannot be made is
    // refused now rather than once it is its turn.
    const AppliedChange check = ApplyChange(shownSettings(), m_model, change);
    if (check.refusal != CommandRefusal::None) {
        emit commandRefused(check.refusal);
        return false;
    }
    // Nothing goes out while another command is in flight, or until a report says what the
    // thermometer holds (after a lost acknowledgement, or before the connection's first report).
    if (settingsInDoubt())
        m_waiting.append(change);
    else if (!dispatch(change))
        return false;
    emit commandPending(change.field);
    return true;
}

bool Thermometer::dispatch(const SettingChange &change)
{
    // Built on the settings the thermometer confirmed last.
    const AppliedChange applied = ApplyChange(m_confirmed, m_model, change);
    if (applied.refusal != CommandRefusal::None) {
        emit commandRefused(applied.refusal);
        return false;
    }
    if (!send(applied.frame)) {
        m_waiting.clear();
        emit commandRefused(CommandRefusal::NotConnected);
        return false;
    }
    m_inFlight = CommandInFlight{change, applied.settings};
    m_acknowledgementTimeout->start(kAcknowledgementTimeoutMs);
    return true;
}

void Thermometer::sendNextCommand()
{
    if (settingsInDoubt())
        return;
    while (!m_waiting.isEmpty() && !dispatch(m_waiting.takeFirst())) {}
}

bool Thermometer::queryTick()
{
    if (!m_query.tick(isPortOpen()))
        return false;
    send(EnvironmentQueryFrame());
    return true;
}

void Thermometer::queryEnvironment()
{
    send(EnvironmentQueryFrame());
}

} // namespace device
