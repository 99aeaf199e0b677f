// The desk without a window: bytes from the port become spoken, stored and listed readings, and
// the signal the window, the history and the central store listen to.
#include "device/cmscomm.h"
#include "device/portmap.h"
#include "device/privatesocket.h"
#include "manualclock.h"
#include "reception/frame.h"
#include "recordingspeech.h"
#include "records/filesharing.h"
#include "records/recordlistmodel.h"
#include "station.h"
#include "testfiles.h"
#include "workingfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

const QDate kDay(2026, 12, 11);

QByteArray Report(const char *payloadHex)
{
    return BuildFrame(FrameCode::Settings, QByteArray::fromHex(payloadHex));
}

QByteArray Reading(int value)
{
    const char bytes[] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
    return BuildFrame(FrameCode::Measurement, QByteArrayView(bytes, 2));
}

QByteArray Environment(int value)
{
    const char bytes[] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
    return BuildFrame(FrameCode::Environment, QByteArrayView(bytes, 2));
}

const QByteArray kSettingsRequest = QByteArray::fromHex("55AA050105");

// What happens on the line and at the desk, in order.
struct Step {
    enum Kind { Bytes, Command, Wait, Disconnect } kind = Bytes;
    QByteArray bytes;                        // Bytes: what the thermometer sends
    SettingField field = SettingField::Unit; // Command: the operator's change
    int value = 0;                           // Command: its value; Wait: milliseconds
};
using Steps = QList<Step>;

Step Sends(const QByteArray &bytes)
{
    return {Step::Bytes, bytes};
}
Step Asks(SettingField field, int value)
{
    return {Step::Command, {}, field, value};
}
Step Waits(int ms)
{
    return {Step::Wait, {}, SettingField::Unit, ms};
}
Step Ends()
{
    return {Step::Disconnect, {}, SettingField::Unit, 0};
}

// A journal that keeps its calls in `log`, each with how many rows the day file held at that
// moment ("gone" when it was not there), and gives each note `number` (0: it keeps none).
class LoggingJournal : public DeletionJournal {
public:
    LoggingJournal(QStringList &log, qint64 number)
        : m_log(log)
        , m_number(number)
    {}

    qint64 note(const QString &dayFile, const RecordRows &before, const RecordRows &after) override
    {
        m_dayFile = dayFile;
        m_log.append(QStringLiteral("note %1 -> %2, %3")
                         .arg(before.size())
                         .arg(after.size())
                         .arg(fileNow()));
        return m_number;
    }
    void markMade(qint64 number) override
    {
        m_log.append(QStringLiteral("made %1, %2").arg(number).arg(fileNow()));
    }
    void withdraw(qint64 number) override
    {
        m_log.append(QStringLiteral("withdrawn %1, %2").arg(number).arg(fileNow()));
    }

private:
    QString fileNow() const
    {
        return QFile::exists(m_dayFile)
                   ? QStringLiteral("%1 rows").arg(LoadRecordRows(m_dayFile).size())
                   : QStringLiteral("gone");
    }

    QStringList &m_log;
    qint64 m_number;
    QString m_dayFile;
};

enum class Deletion { SelectDelete, DeleteAll };

} // namespace

Q_DECLARE_METATYPE(Deletion)

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(device::ConnectionState)
Q_DECLARE_METATYPE(DeskStatus)

class TestStation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readingBecomesARecord_data();
    void readingBecomesARecord();
    void readingOfANewDayIsTheNewDays();
    void deletionsFollowTheList();
    void deletionIsJournaledAroundItsRewrite_data();
    void deletionIsJournaledAroundItsRewrite();
    void heldReadingsAreReadInTheSettingsTheyWereSentIn_data();
    void heldReadingsAreReadInTheSettingsTheyWereSentIn();
    void settingsLineCountsThePortsOwnFile();
    void viewFollowsTheDesk_data();
    void viewFollowsTheDesk();

private:
    // A desk on COM2 (until a port is opened), with `deletions` as its journal.
    void makeStation(std::shared_ptr<DeletionJournal> deletions = {});
    // Bytes as the port hands them on.
    void receive(const QByteArray &bytes) { emit m_station->port().received(bytes); }
    // Opens COM`port` on a local socket this test serves, as a thermometer on a serial port.
    bool connectThroughSocket(int port);
    // The frames the desk has written to the thermometer since the last call.
    QByteArray sentToThermometer();

    QLocalServer m_server;
    QString m_name;
    QLocalSocket *m_thermometerEnd = nullptr;

    std::unique_ptr<WorkingFolder> m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<SpokenLog> m_spoken;
    std::unique_ptr<Station> m_station;
};

void TestStation::init()
{
    m_dir = std::make_unique<WorkingFolder>();
    QVERIFY(m_dir->isValid());
    m_clock = std::make_shared<ManualClock>(QDateTime(kDay, QTime(8, 0, 5)),
                                            ManualClock::Timers::Stepped);
    m_spoken = std::make_shared<SpokenLog>();
    makeStation();
}

void TestStation::makeStation(std::shared_ptr<DeletionJournal> deletions)
{
    m_station.reset();
    Station::Parts parts;
    parts.clock = m_clock;
    parts.speechEngine = [spoken = m_spoken] {
        return std::make_unique<RecordingSpeechEngine>(spoken);
    };
    parts.deletions = std::move(deletions);
    m_station = std::make_unique<Station>(parts);
    m_station->setFallbackPort(2);
    m_station->start();
}

void TestStation::cleanup()
{
    m_station.reset();
    m_server.close();
    m_thermometerEnd = nullptr;
    m_dir.reset();
}

bool TestStation::connectThroughSocket(int port)
{
    if (!m_server.isListening()) {
        QString error;
        m_name = QStringLiteral("kestrim-station-%1").arg(QCoreApplication::applicationPid());
        const QString path = PrivateSocket::Resolve(m_name, &error);
        QLocalServer::removeServer(path);
        if (path.isEmpty() || !m_server.listen(path))
            return false;
    }
    WriteFile(PortMap::EntryName(port), "pipe:" + m_name.toLatin1() + "\n");
    m_station->port().setPortMap(PortMap(QDir::current()));
    if (!m_station->connectPort(port, false) || !m_server.waitForNewConnection(2000))
        return false;
    m_thermometerEnd = m_server.nextPendingConnection();
    return m_thermometerEnd != nullptr;
}

QByteArray TestStation::sentToThermometer()
{
    // The desk's socket writes when its events run.
    do
        QCoreApplication::processEvents();
    while (m_thermometerEnd->waitForReadyRead(20));
    return m_thermometerEnd->readAll();
}

void TestStation::readingBecomesARecord_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("spoken");
    // Body mode, limit 37.5 °C, an R9 Pro.
    QTest::newRow("normal") << Report("00017701 02000001") << 365
                            << QByteArray("1,08:00:05,36.5C,0.0C\r\n") << false
                            << "Normal Temperature";
    QTest::newRow("abnormal") << Report("00017701 02000001") << 376
                              << QByteArray("1,08:00:05,37.6C,0.0C\r\n") << true
                              << "Abnormal Temperature";
    QTest::newRow("body mode in Fahrenheit")
        << Report("0101E303 02000001") << 999 << QByteArray("1,08:00:05,99.9F,0.0F\r\n") << true
        << "Abnormal Temperature";
    QTest::newRow("count") << Report("00027701 02000001") << 12
                           << QByteArray("1,08:00:05,12,0.0C\r\n") << false << "12";
    QTest::newRow("surface, an R9")
        << Report("00007701") << 325 << QByteArray("1,08:00:05,32.5C,0.0C\r\n") << false
        << "32.5degrees celsius";
}

// One reading's whole path: spoken, in the day file (and the warning file when abnormal),
// listed, and handed on once.
void TestStation::readingBecomesARecord()
{
    QFETCH(QByteArray, report);
    QFETCH(int, value);
    QFETCH(QByteArray, line);
    QFETCH(bool, warning);
    QSignalSpy stored(m_station.get(), &Station::readingStored);
    QSignalSpy changed(m_station.get(), &Station::recordsChanged);
    QSignalSpy connected(m_station.get(), &Station::connected);
    receive(report);
    QCOMPARE(connected.size(), 1);
    // A sentence asked for while another is spoken is dropped: the greeting is let through first.
    QTRY_VERIFY(!m_station->announcer().requestPending());
    receive(Reading(value));

    QCOMPARE(ReadFile("TempData/2026/12/20261211-02.txt"), line);
    QCOMPARE(ReadFile("TempData/2026/12/20261211-warning.txt"),
             warning ? line : QByteArray("<missing>"));
    QCOMPARE(m_station->listModel()->rowCount(), 1);
    QCOMPARE(m_station->listModel()->index(0, 2).data().toString(),
             QString::fromLatin1(line.split(',').at(2)));
    QCOMPARE(stored.size(), 1);
    const auto reading = stored.at(0).at(0).value<StoredReading>();
    QVERIFY(reading.stored);
    QCOMPARE(reading.port, 2);
    QCOMPARE(reading.record.quantity, QStringLiteral("1"));
    QCOMPARE(reading.measurement.verdict == Verdict::Abnormal, warning);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_station->records().recordCount(), quint64(1));
    QFETCH(QString, spoken);
    QTRY_VERIFY(m_spoken->sentences().contains(spoken));
}

// A reading after midnight is counted, listed and stored as the new day's.
void TestStation::readingOfANewDayIsTheNewDays()
{
    QSignalSpy days(m_station.get(), &Station::dayChanged);
    receive(Report("00017701 02000001") + Reading(365));
    m_clock->set(QDateTime(kDay.addDays(1), QTime(0, 0, 1)));
    receive(Reading(366));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.at(0).at(0).toDate(), kDay.addDays(1));
    QCOMPARE(ReadFile("TempData/2026/12/20261212-02.txt"), QByteArray("1,00:00:01,36.6C,0.0C\r\n"));
    QCOMPARE(m_station->listModel()->rowCount(), 1);
    // The heartbeat notices the change of day by itself as well.
    m_clock->set(QDateTime(kDay.addDays(2), QTime(0, 0, 0)));
    m_clock->advance(Station::kHeartbeatMs);
    QCOMPARE(days.size(), 2);
    QCOMPARE(m_station->records().indexDay(), kDay.addDays(2));
}

void TestStation::deletionsFollowTheList()
{
    receive(Report("00017701 02000001") + Reading(365) + Reading(366) + Reading(367));
    QSignalSpy changed(m_station.get(), &Station::recordsChanged);
    const RecordRows rows = m_station->records().dayFileRows();
    QVERIFY(m_station->replaceDayFile(rows, {rows.at(0), rows.at(2)}, kDay, 2).ok);
    QCOMPARE(m_station->listModel()->rowCount(), 2);
    QCOMPARE(ReadFile("TempData/2026/12/20261211-02.txt"),
             QByteArray("1,08:00:05,36.5C,0.0C\r\n3,08:00:05,36.7C,0.0C\r\n"));
    QVERIFY(m_station->deleteDayFile().ok);
    QCOMPARE(m_station->listModel()->rowCount(), 0);
    QCOMPARE(changed.size(), 2);
}

void TestStation::deletionIsJournaledAroundItsRewrite_data()
{
    QTest::addColumn<Deletion>("deletion");
    QTest::addColumn<bool>("held"); // another program holds the day file: the rewrite fails
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("listed");
    const QString changed = QStringLiteral("records changed 20261211-02.txt");
    const QString withdrawn = QStringLiteral("deletion withdrawn 20261211-02.txt");
    QTest::newRow("Select Delete")
        << Deletion::SelectDelete << false << qint64(7)
        << QStringList{"note 3 -> 2, 3 rows", "made 7, 2 rows", changed} << 2;
    QTest::newRow("Select Delete, the rewrite fails")
        << Deletion::SelectDelete << true << qint64(7)
        << QStringList{"note 3 -> 2, 3 rows", "withdrawn 7, 3 rows", withdrawn} << 3;
    QTest::newRow("Delete All") << Deletion::DeleteAll << false << qint64(7)
                                << QStringList{"note 0 -> 0, 3 rows", "made 7, gone", changed} << 0;
    QTest::newRow("Delete All, the removal fails")
        << Deletion::DeleteAll << true << qint64(7)
        << QStringList{"note 0 -> 0, 3 rows", "withdrawn 7, 3 rows", withdrawn} << 3;
    // The journal kept no note (it could not be written): there is nothing to settle.
    QTest::newRow("Select Delete, no note kept")
        << Deletion::SelectDelete << false << qint64(0)
        << QStringList{"note 3 -> 2, 3 rows", changed} << 2;
    QTest::newRow("Delete All fails, no note kept")
        << Deletion::DeleteAll << true << qint64(0) << QStringList{"note 0 -> 0, 3 rows"} << 3;
}

// Whoever asks the desk to delete, the journal hears of the deletion before the day file
// changes and of its end right after, and only then is the file named as changed (or as left
// as it was): a store that mirrors the day files never drops readings the file still holds,
// and is never left waiting for a deletion that will not come.
void TestStation::deletionIsJournaledAroundItsRewrite()
{
    QFETCH(Deletion, deletion);
    QFETCH(bool, held);
    QFETCH(qint64, number);
    QStringList calls;
    makeStation(std::make_shared<LoggingJournal>(calls, number));
    receive(Report("00017701 02000001") + Reading(365) + Reading(366) + Reading(367));
    const auto named = [&calls](const QString &what) {
        return [&calls, what](const QString &dayFile) {
            calls.append(what + u' ' + QFileInfo(dayFile).fileName());
        };
    };
    connect(m_station.get(), &Station::recordsChanged, this, named("records changed"));
    connect(m_station.get(), &Station::deletionWithdrawn, this, named("deletion withdrawn"));
    const QString dayFile = m_station->records().dayFilePath();
    if (held)
        FileSharing::SetInjectedHold([&](const QString &path) { return path == dayFile; });
    auto release = qScopeGuard([] { FileSharing::SetInjectedHold({}); });

    const RecordRows rows = m_station->records().dayFileRows();
    const RecordWrite write =
        deletion == Deletion::SelectDelete
            ? m_station->replaceDayFile(rows, {rows.at(0), rows.at(2)}, kDay, 2)
            : m_station->deleteDayFile();
    QCOMPARE(write.ok, !held);
    QFETCH(QStringList, log);
    QCOMPARE(calls, log);
    QFETCH(int, listed);
    QCOMPARE(m_station->listModel()->rowCount(), listed);
}

void TestStation::heldReadingsAreReadInTheSettingsTheyWereSentIn_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("requests"); // settings requests after the first report
    QTest::addColumn<bool>("toldUnconfirmed");

    const QByteArray fahrenheitBody = Report("0101E303 02000001"); // limit 99.5 °F
    const QByteArray celsiusBody = Report("00017701 02000001");    // limit 37.5 °C
    const QByteArray celsiusSurface = Report("00007701 02000001");
    const QByteArray fahrenheitSurface = Report("0100E303 02000001");
    const QByteArray success = BuildFrame(FrameCode::SettingsSet, QByteArray(1, 0));
    const QByteArray failure = BuildFrame(FrameCode::SettingsSet, QByteArray(1, 1));
    const int lost = 2000; // the acknowledgement's time, and the report's

    // The thermometer switched to Celsius, but its "success" was lost: 38.5 is a fever.
    QTest::newRow("lost acknowledgement")
        << Steps{Sends(fahrenheitBody),
                 Asks(SettingField::Unit, 0),
                 Sends(Environment(245)),
                 Sends(Reading(385)),
                 Waits(lost),
                 Sends(celsiusBody)}
        << QByteArray("1,08:00:05,38.5C,24.5C\r\n") << Verdict::Abnormal << 1 << false;
    QTest::newRow("lost acknowledgement and lost report")
        << Steps{Sends(fahrenheitBody), Asks(SettingField::Unit, 0),
                 Sends(Reading(385)),   Waits(lost),
                 Waits(lost),           Sends(celsiusBody)}
        << QByteArray("1,08:00:05,38.5C,0.0C\r\n") << Verdict::Abnormal << 2 << false;
    // "fail": the thermometer stayed in Fahrenheit, where 101.3 is a fever.
    QTest::newRow("fail") << Steps{Sends(fahrenheitBody), Asks(SettingField::Unit, 0),
                                   Sends(Reading(1013)), Sends(failure), Sends(fahrenheitBody)}
                          << QByteArray("1,08:00:05,101.3F,0.0F\r\n") << Verdict::Abnormal << 1
                          << false;
    // The command's frame carries every setting: after "success" the thermometer is in Celsius
    // and body mode, whatever the report in between said.
    QTest::newRow("a differing report in flight")
        << Steps{Sends(celsiusSurface), Asks(SettingField::Mode, 1), Sends(fahrenheitSurface),
                 Sends(success), Sends(Reading(385))}
        << QByteArray("1,08:00:05,38.5C,0.0C\r\n") << Verdict::Abnormal << 0 << false;
    QTest::newRow("a reading before the first report")
        << Steps{Sends(Reading(1004)), Sends(fahrenheitBody)}
        << QByteArray("1,08:00:05,100.4F,0.0F\r\n") << Verdict::Abnormal << 0 << false;
    // Nothing held is dropped: the connection's end files it in the settings sent last.
    QTest::newRow("connection ends before a report")
        << Steps{Sends(fahrenheitBody), Asks(SettingField::Unit, 0), Sends(Reading(385)),
                 Waits(lost), Ends()}
        << QByteArray("1,08:00:05,38.5C,0.0C\r\n") << Verdict::Abnormal << 1 << true;
}

// A reading is stored, judged and filed as a warning in the settings the thermometer was in when
// it sent it, even when its answer to a command was lost.
void TestStation::heldReadingsAreReadInTheSettingsTheyWereSentIn()
{
    QFETCH(Steps, steps);
    QFETCH(QByteArray, line);
    QVERIFY(connectThroughSocket(2));
    QSignalSpy stored(m_station.get(), &Station::readingStored);
    QSignalSpy unconfirmed(&m_station->thermometer(), &device::Thermometer::settingsUnconfirmed);
    // Counted from the first report on: the requests of the connection are not the point.
    int requests = 0;
    bool reported = false;
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Bytes:
            receive(step.bytes);
            break;
        case Step::Command:
            QVERIFY(m_station->thermometer().sendCommand(step.field, step.value));
            break;
        case Step::Wait:
            m_clock->advance(step.value);
            break;
        case Step::Disconnect:
            m_station->disconnectPort();
            break;
        }
        if (step.kind != Step::Disconnect) {
            const qsizetype asked = sentToThermometer().count(kSettingsRequest);
            requests += reported ? int(asked) : 0;
            reported = reported || !m_station->thermometer().settings().report.isEmpty();
        }
        // Until it can be read for sure, a reading is neither stored nor shown.
        if (m_station->thermometer().heldReadings() > 0)
            QCOMPARE(stored.size(), 0);
    }

    QCOMPARE(ReadFile("TempData/2026/12/20261211-02.txt"), line);
    QCOMPARE(ReadFile("TempData/2026/12/20261211-warning.txt"), line);
    QCOMPARE(stored.size(), 1);
    QTEST(stored.at(0).at(0).value<StoredReading>().measurement.verdict, "verdict");
    QTEST(requests, "requests");
    QTEST(!unconfirmed.isEmpty(), "toldUnconfirmed");
}

// COM4 takes two readings, COM3 three, then COM4 is connected again in Fahrenheit: its settings
// line names COM4's next reading, 3.
void TestStation::settingsLineCountsThePortsOwnFile()
{
    const QByteArray celsius = Report("00017701 02000001");
    QVERIFY(connectThroughSocket(4));
    receive(celsius + Reading(365) + Reading(366));
    m_station->disconnectPort();
    QVERIFY(connectThroughSocket(3));
    receive(celsius + Reading(365) + Reading(366) + Reading(367));
    m_station->disconnectPort();
    QVERIFY(connectThroughSocket(4));
    receive(Report("0101E303 02000001") + Reading(977));

    const QByteArray settings = ReadFile("TempData/2026/12/20261211-04-settings.txt");
    QVERIFY2(settings.endsWith("08:00:05,3,R9Pro,F,body,99.5F\r\n"), settings.constData());
    QVERIFY(ReadFile("TempData/2026/12/20261211-04.txt").endsWith("3,08:00:05,97.7F,0.0F\r\n"));
}

void TestStation::viewFollowsTheDesk_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<device::ConnectionState>("connection");
    QTest::addColumn<DeskStatus>("status");
    QTest::addColumn<TempUnit>("unitShown");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("commandResult");

    using device::ConnectionState;
    const QByteArray celsiusBody = Report("00017701 02000001");
    const QByteArray celsiusSurface = Report("00007701 02000001");
    const QByteArray success = BuildFrame(FrameCode::SettingsSet, QByteArray(1, 0));
    const QByteArray failure = BuildFrame(FrameCode::SettingsSet, QByteArray(1, 1));
    const auto C = TempUnit::Celsius;
    const auto F = TempUnit::Fahrenheit;

    QTest::newRow("opening") << Steps{} << ConnectionState::Opening << DeskStatus::Fail << C
                             << "--.-" << Verdict::None << 0 << ""
                             << "";
    QTest::newRow("connected") << Steps{Sends(celsiusBody)} << ConnectionState::Connected
                               << DeskStatus::Success << C << "--.-" << Verdict::None << 0 << ""
                               << "";
    QTest::newRow("a reading") << Steps{Sends(celsiusBody), Sends(Environment(245)),
                                        Sends(Reading(376))}
                               << ConnectionState::Connected << DeskStatus::Success << C << "37.6C"
                               << Verdict::Abnormal << 0 << "24.5C"
                               << "";
    // The controls show the change at once; the reading stays in the unit it was read in.
    QTest::newRow("a command in flight")
        << Steps{Sends(celsiusBody), Sends(Reading(365)), Asks(SettingField::Unit, 1)}
        << ConnectionState::Connected << DeskStatus::Success << F << "36.5C" << Verdict::Normal << 0
        << ""
        << "";
    // Nothing is shown that could be read in the wrong unit.
    QTest::newRow("a reading held") << Steps{Sends(celsiusBody), Sends(Reading(365)),
                                             Asks(SettingField::Unit, 1), Sends(Reading(370))}
                                    << ConnectionState::Connected << DeskStatus::Waiting << F
                                    << "--.-" << Verdict::None << 1 << ""
                                    << "";
    QTest::newRow("acknowledged") << Steps{Sends(celsiusBody), Sends(Environment(245)),
                                           Sends(Reading(365)), Asks(SettingField::Unit, 1),
                                           Sends(success)}
                                  << ConnectionState::Connected << DeskStatus::Success << F
                                  << "97.7F" << Verdict::Normal << 0 << "76.1F"
                                  << "success";
    // Read in Celsius, as it was sent, then shown in the unit taken.
    QTest::newRow("held, then acknowledged")
        << Steps{Sends(celsiusBody), Asks(SettingField::Unit, 1), Sends(Reading(370)),
                 Sends(success)}
        << ConnectionState::Connected << DeskStatus::Success << F << "98.6F" << Verdict::Normal << 0
        << ""
        << "success";
    // Body mode is green until the next reading judges it.
    QTest::newRow("body mode taken") << Steps{Sends(celsiusSurface), Sends(Reading(376)),
                                              Asks(SettingField::Mode, 1), Sends(success)}
                                     << ConnectionState::Connected << DeskStatus::Success << C
                                     << "37.6C" << Verdict::Normal << 0 << ""
                                     << "success";
    QTest::newRow("refused") << Steps{Sends(celsiusBody), Asks(SettingField::Unit, 1),
                                      Sends(failure)}
                             << ConnectionState::Connected << DeskStatus::Success << C << "--.-"
                             << Verdict::None << 0 << ""
                             << "fail";
    QTest::newRow("acknowledgement lost")
        << Steps{Sends(celsiusBody), Asks(SettingField::Unit, 1), Waits(2000)}
        << ConnectionState::Connected << DeskStatus::Success << C << "--.-" << Verdict::None << 0
        << ""
        << "fail";
    QTest::newRow("the operator asks again")
        << Steps{Sends(celsiusBody), Asks(SettingField::Unit, 1), Sends(success),
                 Asks(SettingField::Mode, 0)}
        << ConnectionState::Connected << DeskStatus::Success << F << "--.-" << Verdict::None << 0
        << ""
        << "";
    QTest::newRow("closed") << Steps{Sends(celsiusBody), Sends(Reading(376)), Ends()}
                            << ConnectionState::Closed << DeskStatus::Fail << C << "37.6C"
                            << Verdict::Abnormal << 0 << ""
                            << "";
}

// What the desk shows, as one value, across a connection, a command and readings; every change
// is told.
void TestStation::viewFollowsTheDesk()
{
    QFETCH(Steps, steps);
    QVERIFY(connectThroughSocket(2));
    QSignalSpy changed(m_station.get(), &Station::changed);
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Bytes:
            receive(step.bytes);
            break;
        case Step::Command:
            QVERIFY(m_station->changeSetting(step.field, step.value));
            break;
        case Step::Wait:
            m_clock->advance(step.value);
            break;
        case Step::Disconnect:
            m_station->disconnectPort();
            break;
        }
    }
    const DeskView &view = m_station->view();
    QTEST(view.connection, "connection");
    QTEST(view.status, "status");
    QTEST(view.settings.unit, "unitShown");
    QTEST(view.reading, "reading");
    QTEST(view.verdict, "verdict");
    QTEST(view.heldReadings, "held");
    QTEST(view.environment, "environment");
    QTEST(view.commandResult, "commandResult");
    QCOMPARE(view.port, 2);
    QVERIFY(!view.openedByOperator);
    QCOMPARE(changed.isEmpty(), steps.isEmpty());
}

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
