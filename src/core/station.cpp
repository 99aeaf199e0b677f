#include "station.h"

#include "device/cmscomm.h"
#include "logging.h"
#include "reception/temperature.h"
#include "records/recordlistmodel.h"
#include "speech/speechenginechain.h"

namespace {

// The thermometer's line settings after the baud rate.
const QString kLineFormat = QStringLiteral(",N,8,1");

} // namespace

Station::Station(Parts parts, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(parts.clock))
    , m_deletions(std::move(parts.deletions))
{
    qRegisterMetaType<StoredReading>();
    m_port = new CMscomm(this);
    m_listModel = new RecordListModel(this);
    m_announcer = std::make_unique<SpeechAnnouncer>(
        parts.speechEngine ? parts.speechEngine : [] { return MakeSpeechEngine(); });
    m_thermometer =
        new device::Thermometer({[this](const QByteArray &frame) { return m_port->write(frame); },
                                 // The reconnector's attempt: the same port, quietly.
                                 [this] {
                                     return openPort(m_thermometer->portNumber());
                                 }},
                                m_clock, this);
    m_heartbeat = m_clock->makeTimer([this] { heartbeat(); }, Clock::Repeat::Repeating);

    using device::Thermometer;
    connect(m_port, &CMscomm::received, m_thermometer,
            [this](const QByteArray &bytes) { m_thermometer->receive(bytes); });
    connect(m_port, &CMscomm::connectionLost, this, &Station::onPortLost);
    connect(m_thermometer, &Thermometer::stateChanged, this, &Station::onStateChanged);
    connect(m_thermometer, &Thermometer::reportApplied, this, &Station::onReport);
    connect(m_thermometer, &Thermometer::modelChanged, this, [this](MachineType model) {
        refresh();
        emit modelChanged(model);
    });
    connect(m_thermometer, &Thermometer::reportRejected, this, &Station::reportRejected);
    // The controls show the change at once, as pending.
    connect(m_thermometer, &Thermometer::commandPending, this, &Station::redrawSettings);
    connect(m_thermometer, &Thermometer::acknowledged, this, &Station::onAcknowledged);
    // No answer counts as a refusal: the controls go back to what the thermometer holds.
    connect(m_thermometer, &Thermometer::acknowledgementMissing, this, [this](SettingField field) {
        commandFailed();
        emit acknowledgementMissing(field);
    });
    connect(m_thermometer, &Thermometer::commandRefused, this, [this](CommandRefusal reason) {
        redrawSettings();
        emit commandRefused(reason);
    });
    connect(m_thermometer, &Thermometer::commandsDropped, this,
            [this](const QList<SettingField> &fields) {
                redrawSettings();
                emit commandsDropped(fields);
            });
    connect(m_thermometer, &Thermometer::environment, this, [this](float degrees, TempUnit unit) {
        m_view.environment = TemperatureText(degrees, unit);
        refresh();
    });
    connect(m_thermometer, &Thermometer::readingsHeld, this, &Station::onReadingsHeld);
    connect(m_thermometer, &Thermometer::settingsUnconfirmed, this, &Station::settingsUnconfirmed);
    connect(m_thermometer, &Thermometer::measured, this, &Station::onMeasured);
    connect(m_thermometer, &Thermometer::noAnswer, this, &Station::onNoAnswer);
}

Station::~Station()
{
    stop();
}

void Station::start()
{
    if (m_started)
        return;
    m_started = true;
    m_records.LoadDayIndex(m_clock->now().date());
    reportDamagedIndex();
    m_announcer->start();
    m_heartbeat->start(kHeartbeatMs);
}

void Station::stop()
{
    // The port first: readings it still held are filed while the records are open.
    m_port->close();
    m_thermometer->portClosed();
    m_heartbeat->stop();
    m_announcer->stop();
}

bool Station::openPort(int portNumber)
{
    return m_port->open(portNumber, QString::number(kBaudRate) + kLineFormat);
}

bool Station::connectPort(int portNumber, bool byOperator)
{
    if (!openPort(portNumber))
        return false;
    m_thermometer->portOpened(m_port->portNumber(), byOperator);
    return true;
}

void Station::waitForPort(int portNumber)
{
    m_thermometer->awaitPort(portNumber);
}

void Station::disconnectPort()
{
    m_port->close();
    m_thermometer->portClosed();
}

void Station::setLanguage(Language language)
{
    m_view.language = language;
    refresh();
}

void Station::setModel(MachineType model)
{
    m_thermometer->setModel(model);
    refresh();
}

bool Station::changeSetting(SettingField field, int value)
{
    if (field == SettingField::Unit || field == SettingField::Mode) {
        m_view.commandResult.clear();
        refresh();
    }
    device::SettingChange change;
    change.field = field;
    change.value = value;
    if (field == SettingField::Volume)
        change.volumeIndex = value;
    return m_thermometer->sendCommand(change);
}

bool Station::changeAlarmLimit(const QString &entry)
{
    device::SettingChange change;
    change.field = SettingField::AlarmLimit;
    change.alarmText = entry;
    return m_thermometer->sendCommand(change);
}

void Station::refresh()
{
    const device::Thermometer &t = *m_thermometer;
    m_view.connection = t.state();
    m_view.openedByOperator = t.openedByOperator();
    m_view.port = t.portNumber();
    m_view.model = t.model();
    m_view.settings = t.shownSettings();
    m_view.pro = t.proSettings();
    m_view.confirmedUnit = t.unit();
    m_view.confirmedAlarmLimit = t.settings().alarmLimitInUnit();
    m_view.heldReadings = t.heldReadings();
    emit changed(m_view);
}

// The settings controls are drawn again from the view (a click leaves a radio button checked
// whether or not its change was made).
void Station::redrawSettings()
{
    ++m_view.settingsDrawn;
    refresh();
}

void Station::commandFailed()
{
    m_view.commandResult = QStringLiteral("fail");
    redrawSettings();
}

void Station::onStateChanged(device::ConnectionState state)
{
    // Opening keeps the line as it stands: "fail", or "reconnecting…" while the lost port is
    // opened again.
    if (state == device::ConnectionState::Closed)
        m_view.status = DeskStatus::Fail;
    else if (state == device::ConnectionState::Reconnecting)
        m_view.status = DeskStatus::Reconnecting;
    refresh();
}

// A command taken shows its effect: a new unit redraws the reading, the environment temperature
// and the alarm list in it; a new mode shows the verdict green until the next reading judges it
// (body mode), or hides it. A refused one leaves the thermometer's settings, which the controls
// show again until its report (asked for again) confirms them.
void Station::onAcknowledged(bool success, SettingField field)
{
    if (!success) {
        commandFailed();
        emit acknowledged(success, field);
        return;
    }
    recordSettingsInForce();
    m_view.commandResult = QStringLiteral("success");
    const TempUnit unit = m_thermometer->unit();
    if (field == SettingField::Unit) {
        if (m_lastReading && m_lastReading->measurement.isTemperature()) {
            const Measurement &last = m_lastReading->measurement;
            m_view.reading =
                TemperatureText(BothUnits{last.readingC, last.readingF}.in(unit), unit);
        }
        if (m_thermometer->hasEnvironment())
            m_view.environment = TemperatureText(
                BothUnits{m_thermometer->envTempC(), m_thermometer->envTempF()}.in(unit), unit);
        ++m_view.settingsDrawn;
    } else if (field == SettingField::Mode) {
        m_view.verdict = m_thermometer->mode() == WorkMode::Body ? Verdict::Normal : Verdict::None;
        if (m_view.verdict != Verdict::None)
            ++m_view.verdictJudged;
    }
    refresh();
    emit acknowledged(success, field);
}

// While readings wait for the thermometer's settings nothing is shown that could be read in the
// wrong unit.
void Station::onReadingsHeld(int count)
{
    if (count > 0) {
        m_view.reading = QStringLiteral("--.-");
        m_view.verdict = Verdict::None;
        m_view.status = DeskStatus::Waiting;
    } else if (m_thermometer->state() == device::ConnectionState::Connected) {
        m_view.status = DeskStatus::Success;
    }
    refresh();
}

// A reading with no verdict leaves the verdict as it stands (surface and count mode hide it).
void Station::showReading(const Measurement &measurement)
{
    m_view.reading = measurement.testValue;
    m_view.abnormal = measurement.verdict == Verdict::Abnormal;
    if (measurement.verdict != Verdict::None) {
        m_view.verdict = measurement.verdict;
        ++m_view.verdictJudged;
    }
    refresh();
}

int Station::recordPort() const
{
    // Before any port was opened (frames handed in directly) the fallback stands in.
    return m_thermometer->portNumber() > 0 ? m_thermometer->portNumber() : m_fallbackPort;
}

void Station::heartbeat()
{
    queryTick();
    checkDay();
    emit ticked();
}

void Station::queryTick()
{
    m_thermometer->queryTick();
}

void Station::checkDay()
{
    const QDateTime now = m_clock->now();
    if (now.isValid() && m_records.indexDay().isValid() && now.date() != m_records.indexDay())
        rollOverTo(now.date());
}

// Past midnight the index, the count and the list follow the new day; the day files follow it
// by their names.
void Station::rollOverTo(QDate day)
{
    m_records.rollOverTo(day);
    reportDamagedIndex();
    m_listModel->setRows({});
    emit dayChanged(day);
}

void Station::reportDamagedIndex()
{
    const QString index = m_records.takeDamagedIndex();
    if (!index.isEmpty())
        emit damagedIndex(index);
}

void Station::announce(const QString &sentence, const QString &speechLanguage,
                       SpeechAnnouncer::Urgency urgency)
{
    m_lastSentence = sentence;
    m_lastSpeechLanguage = speechLanguage;
    m_announcer->RequestSpeech(sentence, speechLanguage, urgency);
}

void Station::repeatAnnouncement()
{
    if (!m_lastSentence.isEmpty())
        m_announcer->RequestSpeech(m_lastSentence, m_lastSpeechLanguage);
}

// The report that answers a Connect readies the day's records of the port and lists them.
void Station::onReport(bool answersConnect)
{
    // The report decides what the settings controls show.
    ++m_view.settingsDrawn;
    if (!answersConnect) {
        recordSettingsInForce();
        refresh();
        return;
    }
    // Counted first: the settings line names the quantity of the port's next reading, and the
    // count follows the port's own day file.
    m_listModel->setRows(m_records.PrepareDayRecords(recordPort()));
    recordSettingsInForce();
    reportDamagedIndex();
    announce(ConnectedSentence(m_view.language), SpeechLanguage(m_view.language));
    m_view.status = DeskStatus::Success;
    refresh();
    emit connected();
}

void Station::onMeasured(const Measurement &measurement, const QDateTime &arrived)
{
    // One instant: the reading's date and time are those of its arrival. A reading held over
    // midnight (the day has rolled over meanwhile) is the new day's.
    StoredReading reading;
    reading.measurement = measurement;
    reading.instant =
        arrived.isValid() && arrived.date() >= m_records.indexDay() ? arrived : m_clock->now();
    reading.port = recordPort();
    showReading(measurement);

    const Announcement said = AnnouncementOf(measurement, m_view.language);
    if (!said.sentence.isEmpty())
        announce(said.sentence, said.speechLanguage,
                 said.urgent ? SpeechAnnouncer::Urgency::Urgent : SpeechAnnouncer::Urgency::Normal);

    // A record line never has an empty field: other programs read the fields by position.
    if (measurement.testValue.isEmpty()) {
        qCWarning(lcRecords) << "a reading in no known mode is not stored";
        m_lastReading = reading;
        emit readingNotStored(reading);
        return;
    }
    // A reading of a new day is counted, listed and stored as the new day's.
    if (reading.instant.isValid() && reading.instant.date() != m_records.indexDay())
        rollOverTo(reading.instant.date());
    const RecordWrite write = m_records.AppendReading(reading.instant, measurement.testValue,
                                                      measurement.envTemp, reading.port);
    reading.record = write.record;
    reading.dayFile = write.path;
    if (!write.ok) {
        reportWrite(RecordMessage::ReadingNotStored, write);
        m_lastReading = reading;
        emit readingNotStored(reading);
        return;
    }
    reading.stored = true;
    if (!write.indexError.isEmpty())
        emit recordProblem(RecordMessage::IndexNotUpdated, write.indexPath, write.indexError);
    if (measurement.verdict == Verdict::Abnormal) {
        const RecordWrite warning =
            m_records.WriteWarningRecord(write.line, reading.instant.date());
        if (!warning.ok)
            reportWrite(RecordMessage::WarningNotStored, warning);
    }
    qCDebug(lcRecords) << "listed" << write.line;
    m_listModel->appendRow({write.record.quantity, write.record.testTime, write.record.testValue,
                            write.record.envTemp});
    m_lastReading = reading;
    emit readingStored(reading);
    emit recordsChanged(m_records.dayFilePath());
}

void Station::reportWrite(RecordMessage message, const RecordWrite &write)
{
    if (!write.path.isEmpty())
        qCWarning(lcRecords) << "records:" << write.path << write.error;
    emit recordProblem(message, write.path, write.error);
}

void Station::recordSettingsInForce()
{
    const device::ThermometerSettings &now = m_thermometer->settings();
    DaySettingsLine settings;
    settings.model = m_thermometer->model();
    settings.unit = now.unit;
    settings.mode = now.mode;
    settings.alarmLimit = now.alarmLimitInUnit();
    const RecordWrite write = m_records.AppendSettings(m_clock->now(), settings, recordPort());
    if (!write.ok)
        reportWrite(RecordMessage::SettingsNotStored, write);
}

// The settings file names quantities: it follows the day file's renumbered rows.
void Station::renumberDaySettings(const QString &dayFile, const RecordRows &before,
                                  const RecordRows &after)
{
    QString error;
    if (!dayFile.isEmpty() && !RenumberDaySettings(dayFile, before, after, &error))
        qCWarning(lcRecords) << "settings file of" << dayFile << "not renumbered:" << error;
}

// The journal hears of the deletion before the file changes and of its end right after, so
// that a store that mirrors the day files never drops readings the file still holds; only
// then is the file named as changed (or, when the rewrite failed, as left as it was).
template <typename Rewrite>
RecordWrite Station::rewriteDayFile(const RecordRows &before, const RecordRows &after,
                                    Rewrite rewrite)
{
    const QString dayFile = m_records.existingDayFile();
    const qint64 note =
        m_deletions && !dayFile.isEmpty() ? m_deletions->note(dayFile, before, after) : 0;
    const RecordWrite write = rewrite();
    if (!write.ok) {
        if (note > 0) {
            m_deletions->withdraw(note);
            emit deletionWithdrawn(dayFile);
        }
        return write;
    }
    if (note > 0)
        m_deletions->markMade(note);
    renumberDaySettings(write.path, before, after);
    m_listModel->setRows(after);
    if (!write.indexError.isEmpty())
        emit recordProblem(RecordMessage::IndexNotUpdated, write.indexPath, write.indexError);
    if (!write.path.isEmpty())
        emit recordsChanged(write.path);
    return write;
}

RecordWrite Station::replaceDayFile(const RecordRows &before, const RecordRows &rows, QDate day,
                                    int port)
{
    return rewriteDayFile(before, rows, [&] { return m_records.replaceDayFile(rows, day, port); });
}

RecordWrite Station::deleteDayFile()
{
    return rewriteDayFile({}, {}, [this] { return m_records.deleteDayFile(); });
}

void Station::onPortLost(const QString &reason)
{
    m_thermometer->portLost();
    emit portLost(reason);
}

// The operator's Connect opened the port but no settings report came: the port is closed again.
void Station::onNoAnswer()
{
    const int port = m_port->portNumber();
    m_port->close();
    m_thermometer->portClosed();
    emit noAnswer(port);
}
