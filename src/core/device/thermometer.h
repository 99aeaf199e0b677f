// One thermometer on one serial link: what it holds (model, unit, mode, alarm limit, its last
// settings report), how far the connection has come, and the settings commands on their way.
//
// Bytes come in through receive(); frames go out through the link's send function. What the
// thermometer says comes out as typed signals: a measurement is read here, in the settings the
// thermometer was in when it sent it, and handed on as a Measurement.
//
// A settings command counts only once the thermometer accepts it. One command is in flight at a
// time; commands asked for meanwhile wait in order behind it. shownSettings() is what the
// controls show: the confirmed settings with every waiting command's effect on top. On
// "success" the confirmed settings become exactly those the sent frame carried (the frame holds
// every setting, so the thermometer now has those, whatever a report said in between); on
// "fail" the waiting commands are dropped and the settings asked for again.
//
// Readings and environment values are held while the settings they were sent in are not known
// for sure, and handed on once they are:
//   - a command is in flight: the thermometer acts on a command before it answers, so every
//     value that came before the answer was sent in the settings confirmed when it came;
//   - no acknowledgement came within kAcknowledgementTimeoutMs: the settings are asked for every
//     kRequestRetryMs until a report comes, and the values held are read in the reported
//     settings (a thermometer carries a command out within milliseconds, a reading is a
//     person's trigger pull); later commands wait for the report;
//   - the connection has had no report yet (the port was just opened or reopened): the values
//     are read in the report's settings.
// Nothing held is dropped: when the connection ends first, the values are read in the settings
// the command would have made (or the last confirmed ones) and settingsUnconfirmed() says so.
//
// Connection states:
//   Closed        no port open
//   Opening       the port is open; the settings request is asked again every 2 s until the
//                 report arrives (an operator's Connect gives up after 5 s)
//   Connected     the report arrived
//   Reconnecting  the port was lost; one attempt to reopen it every 2 s
#pragma once

#include "clock.h"
#include "device/environmentqueryschedule.h"
#include "device/settingscommand.h"
#include "reception/framecodec.h"
#include "reception/measurement.h"
#include "thermometermodel.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Reconnector;

namespace device {

// A separate namespace keeps this apart from the simulator's thermometer of the same name.

enum class ConnectionState { Closed, Opening, Connected, Reconnecting };

// The thermometer's settings as the program believes them.
struct ThermometerSettings {
    TempUnit unit = TempUnit::Celsius;
    WorkMode mode = WorkMode::Surface;
    float alarmLimitC = 37.5f;
    float alarmLimitF = 99.5f;
    // The last settings report, or the last command taken: the bytes of its frame; empty until
    // the first report.
    QByteArray report;

    // The alarm limit in the unit the thermometer is in, as it shows and reports it.
    float alarmLimitInUnit() const { return unit == TempUnit::Celsius ? alarmLimitC : alarmLimitF; }
};

// How a thermometer reaches its port.
struct ThermometerLink {
    // Writes one frame; false when it could not be written (the port is closed).
    std::function<bool(const QByteArray &)> send;
    // One attempt to open the lost port again; true when it is open.
    std::function<bool()> reopen;
};

// The settings of the bottom band, on models that have it; a setting the model lacks reads 0.
struct ProSettings {
    int volume = 0;    // index of the volume entry, 0 … 4
    int backlight = 0; // 0 off, 1 on
    int output = 0;    // 0 switch, 1 pulse

    // The value of one of the band's settings; 0 for a field outside the band.
    int valueOf(SettingField field) const
    {
        switch (field) {
        case SettingField::Volume:
            return volume;
        case SettingField::Backlight:
            return backlight;
        case SettingField::Output:
            return output;
        default:
            return 0;
        }
    }
};

// One change of a setting, as the operator asked for it.
struct SettingChange {
    SettingField field = SettingField::Unit;
    int value = 0;
    QString alarmText;    // the alarm list's chosen entry, for the alarm limit
    int volumeIndex = -1; // the volume list's chosen entry, for the volume
};

class Thermometer : public QObject {
    Q_OBJECT

public:
    // While opening, the settings request goes out again at this interval.
    static constexpr int kRequestRetryMs = 2000;
    // An operator's Connect waits this long for the report before it gives up.
    static constexpr int kAnswerTimeoutMs = 5000;
    // A command not acknowledged within this time counts as lost.
    static constexpr int kAcknowledgementTimeoutMs = 2000;

    explicit Thermometer(ThermometerLink link,
                         std::shared_ptr<const Clock> clock = std::make_shared<Clock>(),
                         QObject *parent = nullptr);
    ~Thermometer() override;

    ConnectionState state() const { return m_state; }
    // The port is open (opening or connected).
    bool isPortOpen() const
    {
        return m_state == ConnectionState::Opening || m_state == ConnectionState::Connected;
    }
    // The port the readings of this connection belong to.
    int portNumber() const { return m_portNumber; }
    // The port was opened by the operator's Connect, not by the reconnector.
    bool openedByOperator() const { return m_byOperator; }

    MachineType model() const { return m_model; }
    // The operator's choice; a report of another model's length changes it again.
    void setModel(MachineType model) { m_model = model; }
    // The settings the thermometer last confirmed: readings are read in these.
    const ThermometerSettings &settings() const { return m_confirmed; }
    // What the controls show: the confirmed settings with the waiting commands on top.
    ThermometerSettings shownSettings() const;
    TempUnit unit() const { return m_confirmed.unit; }
    WorkMode mode() const { return m_confirmed.mode; }
    float alarmLimitC() const { return m_confirmed.alarmLimitC; }
    float alarmLimitF() const { return m_confirmed.alarmLimitF; }
    QByteArray report() const { return m_confirmed.report; }
    // The environment temperature last sent, in both units; nothing before the first.
    bool hasEnvironment() const { return m_hasEnvironment; }
    float envTempC() const { return m_envTempC; }
    float envTempF() const { return m_envTempF; }
    // The bottom band's settings as shown (waiting commands included); nothing when the model
    // has no bottom band or no report has come.
    std::optional<ProSettings> proSettings() const;
    // A command is waiting for its acknowledgement.
    bool commandInFlight() const { return m_inFlight.has_value(); }
    // Readings that came while the settings were not known for sure, not handed on yet.
    int heldReadings() const;

    // The port `portNumber` has just been opened, by the operator or by the reconnector: the
    // half frame of an earlier link is dropped and the settings are asked for.
    void portOpened(int portNumber, bool byOperator);
    // The operator closed the port, or gave up waiting for it.
    void portClosed();
    // The open port failed: the thermometer is waited for on the same port.
    void portLost();
    // The port `portNumber` could not be opened yet (an adapter not plugged in, a simulator not
    // started): it is tried as after a loss, quietly, until it opens.
    void awaitPort(int portNumber);

    // Bytes as they arrive from the port.
    void receive(QByteArrayView bytes);

    // Sends the change, or queues it behind the command in flight. False when it cannot be made
    // at all; commandRefused() then says why, and nothing changed.
    bool sendCommand(const SettingChange &change);
    bool sendCommand(SettingField field, int value, const QString &alarmText = {},
                     int volumeIndex = -1)
    {
        return sendCommand(SettingChange{field, value, alarmText, volumeIndex});
    }

    // One tick of the one-second timer: true when the environment query was sent.
    bool queryTick();
    const EnvironmentQuerySchedule &querySchedule() const { return m_query; }
    // The hidden environment button: asks at once.
    void queryEnvironment();

    // Counters of the frame codec, for the log and tests.
    const FrameCodec::Counters &codecCounters() const { return m_codec.counters(); }
    // Frames that were too short for their kind.
    quint64 shortFrames() const { return m_shortFrames; }
    int reconnectAttempts() const;

signals:
    void stateChanged(device::ConnectionState state);
    // A settings report was taken: every confirmed setting may have changed. `answersConnect`
    // is false for a report asked for again while connected.
    void reportApplied(bool answersConnect);
    // The report was of another model than the one chosen; model() is now that one.
    void modelChanged(MachineType model);
    // A report named a unit or mode no model has; it was not taken, and the settings are asked
    // for again. Once per connection.
    void reportRejected();
    // A change went out, or waits behind the command in flight: shownSettings() holds it.
    void commandPending(SettingField field);
    // The thermometer answered the command in flight: taken (settings() holds it), or refused
    // (the waiting commands are dropped and the settings asked for again).
    void acknowledged(bool success, SettingField field);
    // The command in flight had no answer in time: treated as refused.
    void acknowledgementMissing(SettingField field);
    // A command could not be made; nothing changed.
    void commandRefused(CommandRefusal reason);
    // The connection ended, or began anew, before these changes were confirmed: they are gone,
    // and shownSettings() is the confirmed settings again.
    void commandsDropped(const QList<SettingField> &fields);
    // `count` readings wait until the thermometer's settings are known; 0 once they are handed on.
    void readingsHeld(int count);
    // The connection ended before the settings were known: `readings` readings held until then
    // are read in the settings last sent to the thermometer, or last confirmed by it.
    void settingsUnconfirmed(int readings);
    // The environment temperature, in degrees of `unit`, the unit it was sent in.
    void environment(float degrees, TempUnit unit);
    // A reading, read in the settings it was sent in; `arrived` is when it came from the port.
    void measured(const Measurement &measurement, const QDateTime &arrived);
    // An operator's Connect got no report in time; the state is Closed, the port still open.
    void noAnswer();

private:
    // A reading or environment value kept until the settings it was sent in are known.
    struct HeldValue {
        FrameCode kind = FrameCode::Measurement;
        quint16 word = 0;
        QDateTime arrived;
        // The settings confirmed when it came, when the acknowledgement of the command in
        // flight decides; none when the next report decides.
        std::optional<ThermometerSettings> readIn;
    };
    // The command in flight, and the settings its frame carries.
    struct CommandInFlight {
        SettingChange change;
        ThermometerSettings sent;
    };

    void setState(ConnectionState state);
    void handleFrame(const FrameView &frame);
    void applyReport(QByteArrayView payload);
    void onAcknowledgement(QByteArrayView payload);
    // The settings of values arriving now are not known for sure.
    bool settingsInDoubt() const;
    void take(FrameCode kind, quint16 word, const QDateTime &arrived,
              const ThermometerSettings &settings);
    void hold(FrameCode kind, quint16 word);
    // Hands on every held value, in order: in its own settings, or else in `settings`.
    void releaseHeld(const ThermometerSettings &settings);
    // The connection ended: the held values are read in the best guess there is.
    void releaseHeldAtEnd();
    void dropCommands();
    // Sends `change`, built on the confirmed settings, as the command in flight; false when it
    // cannot be built or sent (commandRefused() says why; a closed port drops the waiting ones).
    bool dispatch(const SettingChange &change);
    void sendNextCommand();
    void commandLost(bool answered, SettingField field);
    void requestSettings();
    bool send(const QByteArray &frame);

    ThermometerLink m_link;
    std::shared_ptr<const Clock> m_clock;
    FrameCodec m_codec;
    ConnectionState m_state = ConnectionState::Closed;
    int m_portNumber = 0;
    bool m_byOperator = false;
    MachineType m_model = kFirstModel;
    ThermometerSettings m_confirmed;
    std::optional<CommandInFlight> m_inFlight;
    QList<SettingChange> m_waiting;
    // The command whose acknowledgement never came, until the report says what it did.
    std::optional<ThermometerSettings> m_unconfirmed;
    // The port opened and no report has come on it yet.
    bool m_awaitingFirstReport = false;
    QList<HeldValue> m_held;
    bool m_toldRejectedReport = false;
    float m_readingC = 0.0f, m_readingF = 0.0f;
    bool m_hasEnvironment = false;
    float m_envTempC = 0.0f, m_envTempF = 0.0f;
    quint64 m_shortFrames = 0;
    std::unique_ptr<ClockTimer> m_requestRetry;
    std::unique_ptr<ClockTimer> m_answerTimeout;
    std::unique_ptr<ClockTimer> m_acknowledgementTimeout;
    Reconnector *m_reconnector = nullptr;
    // m_queryTicks, m_queryPeriod (25) and m_queryNow: when the environment query goes out.
    EnvironmentQuerySchedule m_query{25};
};

// The settings after `change` is taken on top of `settings` with a thermometer of `model`, or
// the reason it cannot be made.
struct AppliedChange {
    CommandRefusal refusal = CommandRefusal::None;
    QByteArray frame;
    ThermometerSettings settings;
};
AppliedChange ApplyChange(const ThermometerSettings &settings, MachineType model,
                          const SettingChange &change);

} // namespace device
