// One screening desk: the thermometer on its port, the day's record files, the list of the
// day's readings and the voice. It is the one place where a reading becomes a record:
//
//   bytes ─▶ Thermometer ─▶ Measurement ─▶ spoken ─▶ day file ─▶ warning file ─▶ list
//                                                                   └─▶ readingStored
//
// It needs no window: the main window draws its state and forwards the operator's clicks, and
// `kestrim --record` runs it alone. What a window shows of it is one value, view(), drawn again
// at each changed(); what a window must tell the operator once (a problem with a file, a lost
// port, a refused command) comes out as signals of its own.
#pragma once

#include "bilingual.h"
#include "clock.h"
#include "deskview.h"
#include "device/thermometer.h"
#include "reception/measurement.h"
#include "records/dayrecords.h"
#include "records/deletionjournal.h"
#include "records/measurementrecord.h"
#include "records/recordmessages.h"
#include "speech/speechannouncer.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

class CMscomm;
class RecordListModel;

// A reading, and what became of it.
struct StoredReading {
    Measurement measurement;
    MeasurementRecord record; // as stored: quantity, time, value, environment
    QDateTime instant;        // when it arrived; its date and time text are this instant's
    int port = 0;             // the COM number its day file is filed under
    QString dayFile;          // the file it went to
    bool stored = false;      // false: it could not be written (the operator was told)
};
Q_DECLARE_METATYPE(StoredReading)

class Station : public QObject {
    Q_OBJECT

public:
    // The thermometer's line: 8 data bits, no parity, 1 stop bit.
    static constexpr int kBaudRate = 115200;
    // The heartbeat: the environment query's schedule and the change of day.
    static constexpr int kHeartbeatMs = 1000;

    struct Parts {
        std::shared_ptr<const Clock> clock = std::make_shared<Clock>();
        // Makes the speech engine, on the speech worker's thread. Empty: the system's voice.
        SpeechAnnouncer::EngineFactory speechEngine;
        // Told of each deletion around its rewrite (the central store's journal). None: a desk
        // whose day files are kept nowhere else.
        std::shared_ptr<DeletionJournal> deletions;
    };

    explicit Station(Parts parts, QObject *parent = nullptr);
    ~Station() override;

    CMscomm &port() { return *m_port; }
    const CMscomm &port() const { return *m_port; }
    device::Thermometer &thermometer() { return *m_thermometer; }
    const device::Thermometer &thermometer() const { return *m_thermometer; }
    const DayRecords &records() const { return m_records; }
    RecordListModel *listModel() const { return m_listModel; }
    SpeechAnnouncer &announcer() { return *m_announcer; }
    const Clock &clock() const { return *m_clock; }

    // The operator's language: the sentences spoken and the texts of the signals.
    Language language() const { return m_view.language; }
    void setLanguage(Language language);

    // What the desk shows now.
    const DeskView &view() const { return m_view; }
    // The operator's choice of model; a report of another model's length changes it again.
    void setModel(MachineType model);
    // The operator's change of a setting other than the alarm limit (the volume's value is the
    // volume list's entry); false when nothing was sent (commandRefused() says why). Asking for
    // another unit or mode clears the last command's answer.
    bool changeSetting(SettingField field, int value);
    // The operator's choice of alarm limit: the alarm list's entry ("38.0"), in the unit in force.
    bool changeAlarmLimit(const QString &entry);
    // Asks the thermometer for the environment temperature at once.
    void queryEnvironment() { m_thermometer->queryEnvironment(); }

    // Starts the voice and the heartbeat, and resumes the day's count from its index.
    void start();
    // Ends everything that runs: the heartbeat, the voice (without waiting for a sentence), the
    // port and the waiting for the thermometer. Safe to call more than once.
    void stop();

    // Opens COM`portNumber` and asks the thermometer for its settings; false when the port
    // could not be opened (port() says why).
    bool connectPort(int portNumber, bool byOperator = true);
    // Waits for a port that could not be opened: it is tried every 2 s, as after a loss, and
    // connected() says when the thermometer on it answers.
    void waitForPort(int portNumber);
    // Closes the port, or stops waiting for a lost one.
    void disconnectPort();
    // The port readings are filed under: the one opened or, before any was, `fallback`.
    void setFallbackPort(int port) { m_fallbackPort = port; }
    int recordPort() const;

    // One heartbeat: the environment query when it is due, and the change of day.
    void heartbeat();
    // The environment query when its schedule says so.
    void queryTick();
    // When the clock's day is not the records' day, the records roll over to it.
    void checkDay();

    // Says the sentence, and keeps it to say again.
    void announce(const QString &sentence, const QString &speechLanguage,
                  SpeechAnnouncer::Urgency urgency = SpeechAnnouncer::Urgency::Normal);
    void repeatAnnouncement();

    // Deletions: the kept rows replace the day file (`before` were its rows), or the day file
    // goes; the list and the day's settings file follow. The journal, when there is one, is
    // told around the rewrite (note, then made or withdrawn; see DeletionJournal), and then
    // recordsChanged() or deletionWithdrawn() says the file is to be looked at again.
    RecordWrite replaceDayFile(const RecordRows &before, const RecordRows &rows, QDate day,
                               int port);
    RecordWrite deleteDayFile();
    // The journal of deletions, for a store of the day files started after the desk (none:
    // deletions are told to no one).
    void setDeletionJournal(std::shared_ptr<DeletionJournal> journal)
    {
        m_deletions = std::move(journal);
    }

    // The last reading handed on, stored or not.
    const std::optional<StoredReading> &lastReading() const { return m_lastReading; }

signals:
    // view() changed.
    void changed(const DeskView &view);
    // One heartbeat went by (after the day was checked): a clock shown can move on.
    void ticked();
    // A reading was stored in the day file (and the warning file when abnormal) and listed.
    void readingStored(const StoredReading &reading);
    // A reading could not be stored; recordProblem() said why.
    void readingNotStored(const StoredReading &reading);
    // Records of `dayFile` were stored or deleted.
    void recordsChanged(const QString &dayFile);
    // A deletion of `dayFile` noted in the journal could not be made and was withdrawn: the
    // file is as it was, and what waited for the deletion may go on.
    void deletionWithdrawn(const QString &dayFile);
    // A file of the day's records could not be written.
    void recordProblem(RecordMessage message, const QString &path, const QString &reason);
    // The day's index named another place than the day's own; it is not followed.
    void damagedIndex(const QString &indexPath);
    // The records, and the list, follow a new day.
    void dayChanged(QDate day);
    // The thermometer answered a Connect: the day's records are ready and listed.
    void connected();
    // The open port failed; the thermometer is waited for on the same port.
    void portLost(const QString &reason);
    // An operator's Connect got no settings report in time; the port is closed again.
    void noAnswer(int portNumber);
    // The thermometer's own words, for the operator (see device::Thermometer).
    void modelChanged(MachineType model);
    void reportRejected();
    void acknowledged(bool success, SettingField field);
    void acknowledgementMissing(SettingField field);
    void commandRefused(CommandRefusal reason);
    void commandsDropped(const QList<SettingField> &fields);
    void settingsUnconfirmed(int readings);

private:
    // The thermometer's state into view(), and changed().
    void refresh();
    void showReading(const Measurement &measurement);
    void onStateChanged(device::ConnectionState state);
    // The settings controls are to be drawn again; a command failed (also drawn again).
    void redrawSettings();
    void commandFailed();
    void onAcknowledged(bool success, SettingField field);
    void onReadingsHeld(int count);
    void onReport(bool answersConnect);
    // The thermometer's settings, now in force, into the day's settings file, for the reports.
    void recordSettingsInForce();
    void renumberDaySettings(const QString &dayFile, const RecordRows &before,
                             const RecordRows &after);
    void onMeasured(const Measurement &measurement, const QDateTime &arrived);
    void onPortLost(const QString &reason);
    void onNoAnswer();
    void rollOverTo(QDate day);
    void reportDamagedIndex();
    bool openPort(int portNumber);
    void reportWrite(RecordMessage message, const RecordWrite &write);
    // The day file rewritten by `rewrite`, turning its rows `before` into `after`, with the
    // journal told around it; then the list, the day's settings file and the index follow.
    template <typename Rewrite>
    RecordWrite rewriteDayFile(const RecordRows &before, const RecordRows &after, Rewrite rewrite);

    std::shared_ptr<const Clock> m_clock;
    CMscomm *m_port = nullptr;
    device::Thermometer *m_thermometer = nullptr;
    DayRecords m_records;
    RecordListModel *m_listModel = nullptr;
    std::unique_ptr<SpeechAnnouncer> m_announcer;
    std::unique_ptr<ClockTimer> m_heartbeat;
    std::shared_ptr<DeletionJournal> m_deletions;
    DeskView m_view;
    int m_fallbackPort = 1;
    bool m_started = false;
    std::optional<StoredReading> m_lastReading;
    // The last sentence announced, for Repeat Announcement.
    QString m_lastSentence, m_lastSpeechLanguage;
};
