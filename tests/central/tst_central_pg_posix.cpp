// The central store against a real PostgreSQL server (a private one, PgCluster): the schema made
// once, the password from the environment or the password file, readings arriving exactly once
// through resends, restarts, a server stopped in the middle of a flood, a desk offline for two
// days, two desks at once, deletions, and a server that hangs.
#include "centraljournal.h"
#include "centralreader.h"
#include "centralschema.h"
#include "centralsender.h"
#include "centralsync.h"
#include "fakecentralstore.h"
#include "pgcentralstore.h"
#include "pgcluster.h"
#include "records/dayrecords.h"
#include "workingfolder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>

namespace {

// A fixed day so that the day files' paths and the taken_at values in the queries come out the
// same on every run; the expected strings below are built from it.
const QDate kToday(2026, 12, 9);

// Builds one day-file row as quantity, time, value and a fixed 24.5C, where the time is 08:00:00
// plus the quantity in seconds. For example, Line(50, "38.1C") gives "50,08:00:50,38.1C,24.5C",
// and the test reads that back as taken_at 08:00:50. QTime::addSecs wraps past midnight, so
// quantities must stay well below a day's seconds for the times to keep rising.
QString Line(qint64 quantity, const QString &value = QStringLiteral("36.5C"))
{
    return QStringLiteral("%1,%2,%3,24.5C")
        .arg(quantity)
        .arg(QTime(8, 0).addSecs(int(quantity)).toString(QStringLiteral("HH:mm:ss")), value);
}

// Appends the lines with CRLF endings and creates the folder first. A failing QVERIFY here only
// returns from this helper; QTest still marks the test failed, but the caller carries on.
void Append(const QString &path, const QStringList &lines)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // Comparing the written count against the size catches a short write that would otherwise
    // leave a partial row.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Rows first to last inclusive. Every quantity divisible by 50 carries 38.1C and the rest carry
// 36.5C, so Lines(1, 1200) holds 24 rows at 38.1C.
QStringList Lines(qint64 first, qint64 last)
{
    QStringList lines;
    for (qint64 q = first; q <= last; ++q)
        lines.append(Line(q, q % 50 == 0 ? QStringLiteral("38.1C") : QStringLiteral("36.5C")));
    return lines;
}

// The path comes from DayRecords for the day and port, which default to kToday and port 1, so the
// tests and the code under test agree on where a day file lives.
QString DayFile(QDate day = kToday, int port = 1)
{
    return DayRecords().dayFilePath(day, port);
}

} // namespace

// Each private slot is one QTest case. Qt calls initTestCase once, and calls init and cleanup
// around every case, including each row of a data-driven case.
class TestCentralPg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void schemaIsMadeOnceWhenDesksStartTogether();
    void passwordFromTheEnvironmentOrThePasswordFile_data();
    void passwordFromTheEnvironmentOrThePasswordFile();
    void resendsAndRestartsNeverDuplicate();
    void serverStoppedMidFloodGetsEveryReadingOnce();
    void deskOfflineForTwoDaysCatchesUp();
    void twoDesksWriteAtOnce();
    void deletionsAreMarked();
    void selectDeleteKeepsTheRemovedAbnormalReading();
    void lastMirroredNumberBeyondReachIsSetRight();
    void missingDayFilesAreNoDeletion();
    void installationsOfOneName();
    void upgradeFromVersionOne();
    void tls_data();
    void tls();
    void silentServerNeverHoldsTheWindow();
    void readOnlyDatabaseRecovers();
    void badRowsAreSetAsideAlone();
    void migrationLockOnlyToMigrate();
    void failedConnectionKeepsNoSocket();
    void hungServerIsCutOffAndCaughtUp();

private:
    // The cursor file is named after the desk, so two senders sharing one working folder (as in
    // twoDesksWriteAtOnce) keep separate positions. The backoff bounds are small so that retries
    // after an outage come soon enough for the timeouts used below.
    std::unique_ptr<CentralSender> sender(const QString &desk = QStringLiteral("Entrance A"),
                                          int answerLimitMs = 10000);
    // The where text is pasted into the SQL as is. The default "true" counts every row, deleted
    // ones included.
    QVariant count(const QString &where = QStringLiteral("true"));
    // Unlike sender(), every sync shares the one kCentralCursorFile. Removing that file therefore
    // forgets what any sync has sent.
    std::unique_ptr<CentralSync> sync(const QString &desk = QStringLiteral("Entrance A"));
    // The wait is bounded by QTRY_VERIFY's default timeout of five seconds.
    void settle(CentralSync &sync) { QTRY_VERIFY(!sync.busy()); }

    // One server serves the whole run; each case gets its own database, whose name comes from the
    // m_databases counter.
    PgCluster m_server;
    QString m_database;
    int m_databases = 0;
    // Recreated in init and dropped in cleanup, so no day file, cursor file or journal carries
    // over between cases.
    std::unique_ptr<WorkingFolder> m_dir;
};

// Without the server programs every case is skipped instead of failing. When the start fails, the
// server's log is printed to show why.
void TestCentralPg::initTestCase()
{
    if (PgCluster::programs().isEmpty())
        QSKIP("PostgreSQL 15 is not installed (postgresql-15): the central store's tests "
              "against a real server are skipped");
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
}

// Each test has a database of its own, and a working folder.
void TestCentralPg::init()
{
    // The counter only grows, so each case and each data row gets a new, empty database:
    // records_1, records_2 and so on.
    m_database = QStringLiteral("records_%1").arg(++m_databases);
    m_server.query(QStringLiteral("CREATE DATABASE ") + m_database);
    m_dir = std::make_unique<WorkingFolder>();
    QVERIFY(m_dir->isValid());
}

void TestCentralPg::cleanup()
{
    // A case that fails after pausing or stopping the server would leave it unusable for the next
    // case. The pause is lifted first, and then a stopped server is started again.
    m_server.pause(false);
    if (!m_server.running())
        QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    m_dir.reset();
}

std::unique_ptr<CentralSender> TestCentralPg::sender(const QString &desk, int answerLimitMs)
{
    // Only the answer limit is changed from the cluster's settings. hungServerIsCutOffAndCaughtUp
    // passes 1000 so that a hung server is given up on quickly.
    CentralSettings settings = m_server.settings(desk, m_database);
    settings.answerLimitMs = answerLimitMs;
    return std::make_unique<CentralSender>(
        std::make_unique<PgCentralStore>(settings),
        CentralCursors(desk + u'-' + kCentralCursorFile, settings.identity()),
        CentralBackoff(50, 400));
}

std::unique_ptr<CentralSync> TestCentralPg::sync(const QString &desk)
{
    // The settings are taken from the same cluster call that sender() uses, so the desk name
    // decides the identity that the cursors are tied to.
    const CentralSettings settings = m_server.settings(desk, m_database);
    return std::make_unique<CentralSync>(std::make_unique<PgCentralStore>(settings),
                                         CentralCursors(kCentralCursorFile, settings.identity()));
}

QVariant TestCentralPg::count(const QString &where)
{
    // The query goes to this case's database. The caller's where clause decides which rows are
    // counted.
    return m_server.query(QStringLiteral("SELECT count(*) FROM readings WHERE ") + where,
                          m_database);
}

void TestCentralPg::schemaIsMadeOnceWhenDesksStartTogether()
{
    // Three stores open against the empty database at the same time, each on its own thread. The
    // schema must still be made once: every open succeeds and schema_version holds just versions 1
    // and 2.
    QList<QThread *> desks;
    std::atomic<int> opened = 0;
    for (int desk = 0; desk < 3; ++desk) {
        // The lambda captures desk by value because the loop variable changes; opened and m_server
        // are captured by reference and outlive the threads, since each thread is waited for
        // below.
        desks.append(QThread::create([&, desk] {
            PgCentralStore store(m_server.settings(QString::number(desk), m_database));
            opened += store.open() ? 1 : 0;
        }));
        desks.last()->start();
    }
    for (QThread *desk : desks) {
        // Each thread gets up to 30 seconds to finish before it is deleted; deleting a running
        // QThread is not allowed.
        QVERIFY(desk->wait(30000));
        delete desk;
    }
    QCOMPARE(opened.load(), 3);
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(version::text, ',') FROM "
                                           "schema_version"),
                            m_database),
             QVariant(QStringLiteral("1,2")));
    // current_readings exists once the schema is made, and no store's open has written a reading.
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM current_readings"), m_database),
             QVariant(0));
}

void TestCentralPg::passwordFromTheEnvironmentOrThePasswordFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("passwordFile");
    QTest::addColumn<bool>("opens");
    // The %1 and %2 are filled in the test with the server's port and the case's database.
    const QString url = QStringLiteral("postgresql://kestrim@127.0.0.1:%1/%2");
    // A password-file line in libpq's host:port:database:user:password form, where * matches any
    // database.
    const QString line = QStringLiteral("127.0.0.1:%1:*:kestrim:") + PgCluster::kPassword;
    QTest::newRow("PGPASSWORD") << url << PgCluster::kPassword << QString() << true;
    QTest::newRow("password file") << url << QString() << line << true;
    QTest::newRow("wrong password") << url << QStringLiteral("guess") << QString() << false;
    QTest::newRow("none") << url << QString() << QString() << false;
    // Here arg fills %1 with the password, and the later arg calls then fill the lowest
    // placeholders left, %2 and %3, with port and database. The row expects the open to fail: a
    // password given only in the url is not used.
    QTest::newRow("only in the url")
        << QStringLiteral("postgresql://kestrim:%1@127.0.0.1:%2/%3").arg(PgCluster::kPassword)
        << QString() << QString() << false;
}

void TestCentralPg::passwordFromTheEnvironmentOrThePasswordFile()
{
    QFETCH(QString, url);
    QFETCH(QString, environment);
    QFETCH(QString, passwordFile);
    QFETCH(bool, opens);
    // ParseCentralSettings turns the url into settings for the desk; a url it cannot read gives an
    // empty optional, which the next line catches.
    std::optional<CentralSettings> settings = ParseCentralSettings(
        url.arg(m_server.port()).arg(m_database), QStringLiteral("Entrance A"));
    QVERIFY(settings);
    // A fresh installation id for each row, so no row shares identity with another.
    settings->installation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The password file is always written, even empty, and PGPASSFILE always points to it. The
    // "none" and "wrong password" rows therefore cannot pick up a file from elsewhere. libpq
    // ignores a password file that group or others can read, hence the owner-only permissions.
    QFile file(QStringLiteral("pgpass"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (!passwordFile.isEmpty())
        file.write(passwordFile.arg(m_server.port()).toUtf8() + '\n');
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    qputenv("PGPASSFILE", QFileInfo(file).absoluteFilePath().toUtf8());
    if (environment.isEmpty())
        qunsetenv("PGPASSWORD");
    else
        qputenv("PGPASSWORD", environment.toUtf8());

    PgCentralStore store(*settings);
    const bool opened = store.open();
    // The variables are cleared before any assertion, because a failing QVERIFY returns at once
    // and would leave them set for later cases.
    qunsetenv("PGPASSWORD");
    qunsetenv("PGPASSFILE");
    QVERIFY2(opened == opens, qPrintable(store.error()));
    // A password turned down, or none given, is told apart from a server out of reach; what
    // is shown keeps the server's words without its SQLSTATE or source location.
    QCOMPARE(store.passwordRefused(), !opens);
    if (!opens) {
        QVERIFY2(store.error().contains(QStringLiteral("password")), qPrintable(store.error()));
        QVERIFY2(!store.error().contains(QStringLiteral("28P01")) &&
                     !store.error().contains(QStringLiteral("LOCATION")),
                 qPrintable(store.error()));
    }
}

void TestCentralPg::resendsAndRestartsNeverDuplicate()
{
    // 1200 rows on port 1. The warning file names only row 50, and although 24 rows carry 38.1C,
    // exactly one comes out abnormal, so the flag follows the warning file rather than the value.
    Append(DayFile(), Lines(1, 1200));
    Append(DayRecords().warningFilePath(kToday), {Line(50, QStringLiteral("38.1C"))});
    auto first = sync();
    first->start();
    settle(*first);
    QCOMPARE(first->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}));
    QCOMPARE(count(), QVariant(1200));
    QCOMPARE(count(QStringLiteral("abnormal")), QVariant(1));
    // Checks that the value and unit are stored apart ("38.1" and "C") and that taken_at joins
    // kToday with the row's time.
    QCOMPARE(m_server.query(QStringLiteral("SELECT value::text || unit || ' ' || taken_at::text "
                                           "FROM readings WHERE quantity = 50"),
                            m_database),
             QVariant(QStringLiteral("38.1C 2026-12-09 08:00:50")));
    // The first sync is released before its cursor file is removed, so nothing it still holds is
    // written back.
    first.reset();

    // The cursors lost: everything is sent again, and still once.
    QVERIFY(QFile::remove(kCentralCursorFile));
    auto again = sync();
    again->start();
    settle(*again);
    QCOMPARE(count(), QVariant(1200));
    QCOMPARE(count(QStringLiteral("deleted")), QVariant(0));
    again.reset();

    // With its cursors, a restart sends nothing at all.
    const QVariant lastWrite =
        m_server.query(QStringLiteral("SELECT max(updated_at)::text FROM readings"), m_database);
    // lastWrite was read before this restart. Later, all 1200 old rows still have updated_at at or
    // before it, which shows the restart rewrote none of them; only row 1201 is newer.
    auto restarted = sync();
    restarted->start();
    settle(*restarted);
    Append(DayFile(), {Line(1201)});
    // The sync learns of the appended row only through this notice; the test does not rely on
    // anything watching the file.
    restarted->dayFileChanged(DayFile());
    settle(*restarted);
    QCOMPARE(count(), QVariant(1201));
    QCOMPARE(count(QStringLiteral("updated_at <= CAST('") + lastWrite.toString() +
                   QStringLiteral("' AS timestamptz)")),
             QVariant(1200));
}

void TestCentralPg::serverStoppedMidFloodGetsEveryReadingOnce()
{
    // A single sender receives 900 notices, one per appended row. The server is stopped after row
    // 300 and started again after row 600, so a third of the rows arrive while it is down.
    auto desk = sender();
    constexpr int kReadings = 900;
    for (int q = 1; q <= kReadings; ++q) {
        Append(DayFile(), {Line(q)});
        desk->dayFileChanged(DayFile());
        if (q == 300)
            m_server.stop();
        if (q == 600)
            QVERIFY2(m_server.start(), qPrintable(m_server.log()));
        // Processing events every ten rows lets the sender's queued work run during the flood
        // instead of only at the end.
        if (q % 10 == 0)
            QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}),
                              20000);
    // 900 rows in all and 900 distinct quantities that are not deleted, which means every reading
    // was stored exactly once.
    QCOMPARE(count(), QVariant(kReadings));
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(DISTINCT quantity) FROM readings "
                                           "WHERE quantity BETWEEN 1 AND 900 AND NOT deleted"),
                            m_database),
             QVariant(kReadings));
}

void TestCentralPg::deskOfflineForTwoDaysCatchesUp()
{
    // The server is down before the sender exists, so its first attempt already fails.
    m_server.stop();
    Append(DayFile(kToday.addDays(-2)), Lines(1, 700));
    Append(DayFile(kToday.addDays(-1), 2), Lines(1, 40));
    Append(DayFile(), Lines(1, 3));
    auto desk = sender();
    // 700 + 40 + 3 = 743 readings waiting across three day files: two days before kToday on port
    // 1, the day before on port 2, and kToday on port 1. Only the link and waiting count are
    // compared, through LinkAndWaiting.
    QTRY_COMPARE_WITH_TIMEOUT(LinkAndWaiting(desk->status()),
                              (CentralStatus{CentralStatus::Link::Unreachable, 743}), 10000);
    QVERIFY2(m_server.start(), qPrintable(m_server.log()));
    QTRY_COMPARE_WITH_TIMEOUT(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}),
                              20000);
    // One group per day and port, ordered by day, so each file's rows must all arrive under its
    // own day and port.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(day::text || '/' || port || ':' || "
                                           "n, ' ' ORDER BY day) FROM (SELECT day, port, count(*) "
                                           "n FROM readings GROUP BY day, port) d"),
                            m_database),
             QVariant(QStringLiteral("2026-12-07/1:700 2026-12-08/2:40 2026-12-09/1:3")));
}

void TestCentralPg::twoDesksWriteAtOnce()
{
    // Two desks sharing this working folder's day files, each under its own name.
    auto a = sender(QStringLiteral("Entrance A"));
    // The second desk has its own cursor file through sender(), though both read the same day
    // files. Each desk must end up with all 400 rows under its own name.
    auto b = sender(QStringLiteral("Entrance B"));
    for (qint64 q = 1; q <= 400; ++q) {
        Append(DayFile(), {Line(q)});
        a->dayFileChanged(DayFile());
        b->dayFileChanged(DayFile());
        if (q % 10 == 0)
            QCoreApplication::processEvents();
    }
    // "Up to date" is no proof here: it held before the last readings were looked at.
    const QString perDesk = QStringLiteral("SELECT string_agg(desk || ':' || n, ' ' ORDER BY desk)"
                                           " FROM (SELECT desk, count(*) n FROM current_readings"
                                           " GROUP BY desk) d");
    // The wait is on the server's rows per desk rather than on status. Only after those counts are
    // right is Reachable with 0 waiting checked, and then 800 rows in total.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.query(perDesk, m_database),
                              QVariant(QStringLiteral("Entrance A:400 Entrance B:400")), 20000);
    const CentralStatus done{CentralStatus::Link::Reachable, 0};
    QTRY_COMPARE(a->status(), done);
    QTRY_COMPARE(b->status(), done);
    QCOMPARE(count(), QVariant(800));
}

// Deletions made with the program (in its journal): the removed readings stay, deleted, with
// their own time; the kept ones are current under their new numbers.
void TestCentralPg::deletionsAreMarked()
{
    // Six rows on port 1 and two on port 2, all sent before anything is deleted.
    Append(DayFile(), Lines(1, 6));
    Append(DayFile(kToday, 2), Lines(1, 2));
    auto desk = sync();
    desk->start();
    settle(*desk);

    // Select Delete of 2…4: the day file is rewritten as 1, 2, 3 (old 1, 5, 6).
    CentralJournal journal;
    // The rows after deletion: old rows 1, 5 and 6 renumbered 1 to 3 but keeping their times 01,
    // 05 and 06.
    const RecordRows after{{"1", "08:00:01", "36.5C", "24.5C"},
                           {"2", "08:00:05", "36.5C", "24.5C"},
                           {"3", "08:00:06", "36.5C", "24.5C"}};
    // The note must be taken before the file is rewritten, because LoadRecordRows reads the old
    // rows to record what was there. A positive number means the journal accepted it.
    QVERIFY(journal.note(DayFile(), LoadRecordRows(DayFile()), after) > 0);
    QFile rewritten(DayFile());
    QVERIFY(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewritten.write(
        "1,08:00:01,36.5C,24.5C\r\n2,08:00:05,36.5C,24.5C\r\n3,08:00:06,36.5C,24.5C\r\n");
    rewritten.close();
    desk->dayFileChanged(DayFile());
    // Delete All on the other port.
    QVERIFY(journal.note(DayFile(kToday, 2), {}, {}) > 0);
    QVERIFY(QFile::remove(DayFile(kToday, 2)));
    desk->dayFileChanged(DayFile(kToday, 2));
    settle(*desk);

    // Ordered by port, then deleted (false first), then quantity. The current rows 2 and 3 have
    // times 05 and 06, while the deleted rows 2 and 3 keep 02 and 03. The same quantity can
    // therefore be both current and deleted, told apart by its time. Both rows on port 2 end up
    // deleted.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(port || '/' || quantity || '/' || "
                                           "to_char(taken_at, 'SS') || '/' || deleted, ' ' ORDER "
                                           "BY port, deleted, quantity) FROM readings"),
                            m_database),
             QVariant(QStringLiteral("1/1/01/false 1/2/05/false 1/3/06/false 1/2/02/true "
                                     "1/3/03/true 1/4/04/true 2/1/01/true 2/2/02/true")));
    QCOMPARE(desk->status().waiting, 0);
}

// An installation's last mirrored number that no desk makes (set by a crafted note, or by
// hand) would have every real deletion skipped: the store sets it right and mirrors.
void TestCentralPg::lastMirroredNumberBeyondReachIsSetRight()
{
    Append(DayFile(), Lines(1, 3));
    auto desk = sync();
    desk->start();
    settle(*desk);
    // Sets the installation's last mirrored number to the largest 64-bit signed value, which no
    // journal note can exceed.
    m_server.query(QStringLiteral("UPDATE installations SET removals_done = 9223372036854775807"),
                   m_database);
    CentralJournal journal;
    // The journal's number for this deletion; the store is expected to record exactly this number
    // in place of the oversized one.
    const qint64 note = journal.note(DayFile(), {}, {});
    QVERIFY(note > 0);
    QVERIFY(QFile::remove(DayFile()));
    // The expected warning must be registered before the call that logs it. QTest fails a case
    // whose ignored message never appears, and prints an unexpected one.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("last mirrored deletion 9223372036854775807 is later "
                                            "than any this desk makes"));
    desk->dayFileChanged(DayFile());
    settle(*desk);
    // All three rows are marked deleted and none is removed, so the deletion was mirrored despite
    // the oversized number.
    QCOMPARE(count(QStringLiteral("NOT deleted")), QVariant(0));
    QCOMPARE(count(QStringLiteral("deleted")), QVariant(3));
    QCOMPARE(m_server.query(QStringLiteral("SELECT removals_done FROM installations"), m_database),
             QVariant(note));
    // Once mirrored, the note is gone from the journal.
    QVERIFY(journal.entries().isEmpty());
}

// Rows 1–3 sent, row 2 (39.9 °C, abnormal) removed with Select Delete.
void TestCentralPg::selectDeleteKeepsTheRemovedAbnormalReading()
{
    // Row 2 is abnormal both through its value of 39.9C and through the warning file on the next
    // line.
    const QStringList before{Line(1), Line(2, QStringLiteral("39.9C")), Line(3)};
    Append(DayFile(), before);
    Append(DayRecords().warningFilePath(kToday), {Line(2, QStringLiteral("39.9C"))});
    auto desk = sync();
    desk->start();
    settle(*desk);

    // The rewritten file keeps row 1 and renumbers old row 3 as 2, with its time 03.
    const QString after = QStringLiteral("1,08:00:01,36.5C,24.5C\r\n2,08:00:03,36.5C,24.5C\r\n");
    // The after rows are passed as field lists, split on commas, in the same form that
    // LoadRecordRows gives for the before rows.
    QVERIFY(CentralJournal().note(
                DayFile(), LoadRecordRows(DayFile()),
                {Line(1).split(u','), QStringLiteral("2,08:00:03,36.5C,24.5C").split(u',')}) > 0);
    QFile file(DayFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(after.toUtf8());
    file.close();
    desk->dayFileChanged(DayFile());
    settle(*desk);
    // The removed row keeps quantity 2, time 02, value 39.9 and its abnormal flag. The new row 2
    // (time 03) is not abnormal, so the flag stays with the reading and not with its number.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(quantity || '/' || "
                                           "to_char(taken_at, 'SS') || '/' || value || '/' || "
                                           "abnormal || '/' || deleted, ' ' ORDER BY deleted, "
                                           "quantity) FROM readings"),
                            m_database),
             QVariant(QStringLiteral("1/01/36.5/false/false 2/03/36.5/false/false "
                                     "2/02/39.9/true/true")));
    // current_readings holds only the two rows that are not deleted.
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM current_readings"), m_database),
             QVariant(2));
}

// A TempData renamed (a share not mounted, a folder archived) is no deletion: the server's rows
// stay current, and the pane says the files are missing.
void TestCentralPg::missingDayFilesAreNoDeletion()
{
    Append(DayFile(), Lines(1, 3));
    auto desk = sync();
    desk->start();
    settle(*desk);
    // The sync is released before the folder is renamed, so it sees nothing until the restart.
    desk.reset();
    // TempData is renamed relative to the current directory, where the day files are found.
    QVERIFY(QDir().rename(QStringLiteral("TempData"), QStringLiteral("TempData-archived")));
    auto restarted = sync();
    restarted->start();
    settle(*restarted);
    // The restart counts one missing day file. It marks none deleted, and all three rows stay
    // current.
    QCOMPARE(restarted->status().missing, 1);
    QCOMPARE(CentralStatusText(restarted->status(), Language::English),
             QStringLiteral("central: day files missing"));
    QCOMPARE(count(QStringLiteral("NOT deleted")), QVariant(3));

    // Back in place: nothing is sent, nothing is missing.
    restarted.reset();
    // The restart is released before the folder comes back, so only the next sync sees it.
    QVERIFY(QDir().rename(QStringLiteral("TempData-archived"), QStringLiteral("TempData")));
    auto back = sync();
    back->start();
    settle(*back);
    // With the files back and cursors that match them there is nothing to send. The link stays
    // Unknown, unlike the Reachable seen after a sync that had rows to send.
    QCOMPARE(back->status(), (CentralStatus{CentralStatus::Link::Unknown, 0}));
}

// Two installations called alike keep their rows apart; the second is told. A desk renamed
// relabels its rows.
void TestCentralPg::installationsOfOneName()
{
    Append(DayFile(), Lines(1, 4));
    // Builds a sync for a chosen installation and desk label. The cursor file is prefixed with the
    // installation so that both keep their own positions in one folder.
    const auto desk = [this](const QString &installation, const QString &label) {
        CentralSettings settings = m_server.settings(label, m_database);
        settings.installation = installation;
        return std::make_unique<CentralSync>(
            std::make_unique<PgCentralStore>(settings),
            CentralCursors(installation + kCentralCursorFile, settings.identity()));
    };
    const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto a = desk(first, QStringLiteral("Entrance"));
    a->start();
    settle(*a);
    // The first installation to use the label is not told of any sharing.
    QVERIFY(!a->status().nameShared);
    auto b = desk(second, QStringLiteral("Entrance"));
    b->start();
    settle(*b);
    // The second, with the same label and its own installation, is told, and the status text says
    // so.
    QVERIFY(b->status().nameShared);
    QVERIFY(CentralStatusText(b->status(), Language::English)
                .contains(QStringLiteral("desk name used by another "
                                         "installation")));
    // Both sent the same four rows: 8 current rows, 2 installations, one desk name.
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) || '/' || count(DISTINCT installation) "
                                           "|| '/' || string_agg(DISTINCT desk, ',') FROM "
                                           "current_readings"),
                            m_database),
             QVariant(QStringLiteral("8/2/Entrance")));

    // The first renamed: its rows follow, and the names are no longer shared.
    a.reset();
    // The same installation under a new label, with one more row to send.
    a = desk(first, QStringLiteral("Entrance North"));
    a->start();
    Append(DayFile(), {Line(5)});
    a->dayFileChanged(DayFile());
    settle(*a);
    QVERIFY(!a->status().nameShared);
    // The first installation's four earlier rows follow it to the new label, so 5 rows stand under
    // the new name and 4 under the other installation's.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(desk || ':' || n, ' ' ORDER BY desk) "
                                           "FROM (SELECT desk, count(*) n FROM current_readings "
                                           "GROUP BY desk) d"),
                            m_database),
             QVariant(QStringLiteral("Entrance:4 Entrance North:5")));
}

// A server made by the earlier desks (version 1, rows keyed by the desk's name) is brought
// forward; the desk of that name takes its rows over, and sending again doubles none.
void TestCentralPg::upgradeFromVersionOne()
{
    // Builds the version-1 server by hand: the version table, the first migration's statements,
    // version 1 recorded, and three readings that carry no installation.
    m_server.query(QStringLiteral("CREATE TABLE schema_version (version integer PRIMARY KEY,"
                                  " applied_at timestamptz NOT NULL DEFAULT now())"),
                   m_database);
    for (const QString &statement : CentralMigrations().first())
        m_server.query(statement, m_database);
    m_server.query(QStringLiteral("INSERT INTO schema_version (version) VALUES (1)"), m_database);
    m_server.query(QStringLiteral("INSERT INTO readings (desk, port, day, quantity, taken_at, "
                                  "value, unit, environment, environment_unit, abnormal, deleted) "
                                  "SELECT 'Entrance A', 1, '2026-12-09', q, '2026-12-09 08:00:00'"
                                  "::timestamp + q * interval '1 s', 36.5, 'C', 24.5, 'C', false,"
                                  " false FROM generate_series(1, 3) q"),
                   m_database);
    // The day file has four rows, and the first three match the readings inserted by hand.
    Append(DayFile(), Lines(1, 4));
    auto desk = sync();
    desk->start();
    settle(*desk);
    QCOMPARE(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}));
    // Opening brings the schema to versions 1 and 2.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(version::text, ',' ORDER BY version)"
                                           " FROM schema_version"),
                            m_database),
             QVariant(QStringLiteral("1,2")));
    // This is the same settings call that sync() makes for this desk, and so the same
    // installation.
    const QString mine = m_server.settings(QStringLiteral("Entrance A"), m_database).installation;
    // Four rows, all under this installation: the three old ones were taken over, not doubled, and
    // only row 4 was added.
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) || '/' || count(*) FILTER (WHERE "
                                           "installation = '%1') FROM readings")
                                .arg(mine),
                            m_database),
             QVariant(QStringLiteral("4/4")));
    // After the upgrade current_readings lists these columns in this order; it has an installation
    // column but no deleted column.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(column_name, ',' ORDER BY "
                                           "ordinal_position) FROM information_schema.columns "
                                           "WHERE table_name = 'current_readings'"),
                            m_database),
             QVariant(QStringLiteral("desk,port,day,quantity,taken_at,value,unit,environment,"
                                     "environment_unit,abnormal,installation")));
}

void TestCentralPg::tls_data()
{
    QTest::addColumn<bool>("serverTls");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("why");
    // An empty why means the connection must succeed. The %1 is filled with the folder where the
    // certificates are made.
    QTest::newRow("verify-full, the server's CA")
        << true << QStringLiteral("sslmode=verify-full&sslrootcert=%1/ca.crt") << QString();
    QTest::newRow("verify-full, another CA")
        << true << QStringLiteral("sslmode=verify-full&sslrootcert=%1/other.crt")
        << QStringLiteral("certificate verify failed");
    // This row runs against m_server, which is started without TLS, so sslmode=require must refuse
    // it.
    QTest::newRow("require, a server without TLS") << false << QStringLiteral("sslmode=require")
                                                   << QStringLiteral("server does not support SSL");
}

// TLS as the url says: a server proven by the CA named is used over TLS; otherwise nothing is
// sent (the password included) and the status says why.
void TestCentralPg::tls()
{
    QFETCH(bool, serverTls);
    QFETCH(QString, options);
    QFETCH(QString, why);
    // The certificates are made with the openssl program, so the case is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    QTemporaryDir keys;
    // Runs openssl in the keys folder with output merged. It returns an empty string on success
    // and otherwise the program's output, for QVERIFY2 to show.
    const auto openssl = [&keys](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(keys.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        process.waitForFinished(60000);
        return process.exitCode() == 0 ? QString() : QString::fromLocal8Bit(process.readAll());
    };
    // A P-256 key stored without a passphrase (-nodes), so the server can read its key unattended.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes")};
    // Two self-signed CAs valid for two days: "ca" signs the server's certificate, and "other"
    // signs nothing, so it cannot verify the server.
    for (const QString &ca : {QStringLiteral("ca"), QStringLiteral("other")}) {
        const QString failed =
            openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"),
                                QStringLiteral("-out"), ca + QStringLiteral(".crt"),
                                QStringLiteral("-days"), QStringLiteral("2"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=Kestrim test ") + ca});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    QFile extensions(keys.filePath(QStringLiteral("san.ext")));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    QString failed = openssl(QStringList{QStringLiteral("req")} + ec +
                             QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                         QStringLiteral("-out"), QStringLiteral("server.csr"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The server's request is signed with "ca"; -CAcreateserial makes the serial file that openssl
    // needs on a first signing.
    failed = openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                      QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                      QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                      QStringLiteral("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-extfile"), QStringLiteral("san.ext")});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // A second cluster, started only for the TLS rows. The non-TLS row uses m_server and this
    // case's database.
    PgCluster tlsServer;
    PgCluster &server = serverTls ? tlsServer : m_server;
    QString database = m_database;
    // The certificate and key are written through serverFile, and the paths it returns go into the
    // ssl options before the start.
    if (serverTls) {
        const auto bytes = [&keys](const QString &name) {
            QFile file(keys.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString cert =
            tlsServer.serverFile(QStringLiteral("server.crt"), bytes(QStringLiteral("server.crt")));
        const QString key =
            tlsServer.serverFile(QStringLiteral("server.key"), bytes(QStringLiteral("server.key")));
        tlsServer.setOptions({QStringLiteral("ssl=on"), QStringLiteral("ssl_cert_file=") + cert,
                              QStringLiteral("ssl_key_file=") + key});
        QVERIFY2(tlsServer.start(), qPrintable(tlsServer.log()));
        // The new cluster has none of the per-case databases, so one is made for it here.
        database = QStringLiteral("records");
        tlsServer.query(QStringLiteral("CREATE DATABASE records"));
    }
    QString problem;
    // The options follow the '?' of the url. problem receives the reason if the url cannot be
    // read.
    std::optional<CentralSettings> settings = ParseCentralSettings(
        QStringLiteral("postgresql://kestrim@127.0.0.1:%1/%2?").arg(server.port()).arg(database) +
            options.arg(keys.path()),
        QStringLiteral("Entrance A"), &problem);
    QVERIFY2(settings, qPrintable(problem));
    settings->installation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The password comes from the environment, as passwordFromTheEnvironmentOrThePasswordFile
    // allows.
    qputenv("PGPASSWORD", PgCluster::kPassword.toUtf8());
    Append(DayFile(), Lines(1, 3));
    // Short backoff bounds, so a refused connection is retried, and reported, soon.
    CentralSync desk(std::make_unique<PgCentralStore>(*settings),
                     CentralCursors(kCentralCursorFile, settings->identity()),
                     CentralBackoff(50, 400));
    desk.start();
    // The case succeeds when all three readings arrive over TLS.
    if (why.isEmpty()) {
        QTRY_COMPARE(desk.status(), (CentralStatus{CentralStatus::Link::Reachable, 0}));
        QCOMPARE(server.query(QStringLiteral("SELECT count(*) FROM readings"), database),
                 QVariant(3));
    } else {
        // For a refused TLS case the reason text carries the TLS error, and all three readings
        // stay waiting.
        QTRY_COMPARE(desk.status().link, CentralStatus::Link::Unreachable);
        QVERIFY2(CentralStatusText(desk.status(), Language::English).contains(why),
                 qPrintable(CentralStatusText(desk.status(), Language::English)));
        QCOMPARE(desk.status().waiting, 3);
        // Not even the tables were made: nothing reached the server.
        QCOMPARE(server.query(QStringLiteral("SELECT to_regclass('readings') IS NULL"), database),
                 QVariant(true));
    }
    qunsetenv("PGPASSWORD");
}

// A server that accepts the connection and never answers: the sender and the history's reader
// give up on it, and letting go of them (closing the windows) takes well under a second.
void TestCentralPg::silentServerNeverHoldsTheWindow()
{
    // A loopback QTcpServer that accepts connections but never reads or answers them.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // The settings point at the silent server. The 60-second limit makes sure that closing below
    // must be quick without the limit running out.
    CentralSettings settings = m_server.settings(QStringLiteral("Entrance A"), m_database);
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent.serverPort();
    settings.answerLimitMs = 60000;
    Append(DayFile(), Lines(1, 2));
    auto sender =
        std::make_unique<CentralSender>(std::make_unique<PgCentralStore>(settings),
                                        CentralCursors(kCentralCursorFile, settings.identity()));
    // readDays makes the reader connect as well, so both sender and reader wait on an answer.
    auto reader = std::make_unique<CentralReader>(settings);
    reader->readDays();
    // Both connect and wait for the answer (the connections stay open, unanswered).
    for (int accepted = 0; accepted < 2;) {
        if (silent.hasPendingConnections())
            accepted += silent.nextPendingConnection() ? 1 : 0;
        else
            QVERIFY(silent.waitForNewConnection(10000));
    }
    // A short pause so both sides are surely waiting on the answer when they are released.
    QTest::qWait(300);
    QElapsedTimer closing;
    closing.start();
    // Destroying both must take under a second, even with answers pending and the limit far off.
    sender.reset();
    reader.reset();
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));

    // With a short limit, the silence counts as unreachable.
    settings.answerLimitMs = 1000;
    // Backoff bounds of 60000 each keep a retry out of the time the status is checked in.
    CentralSync desk(std::make_unique<PgCentralStore>(settings),
                     CentralCursors(kCentralCursorFile, settings.identity()),
                     CentralBackoff(60000, 60000));
    desk.start();
    QTRY_COMPARE(desk.status().link, CentralStatus::Link::Unreachable);
    QVERIFY2(desk.status().reason.contains(QStringLiteral("did not answer")),
             qPrintable(desk.status().reason));
}

// A database made read-only (SQLSTATE 25006) keeps the readings waiting, tried again; once
// writable again they arrive without anything changing on the desk.
void TestCentralPg::readOnlyDatabaseRecovers()
{
    auto desk = sender();
    // Before any reading is sent the link is Unknown.
    QTRY_COMPARE(desk->status().link, CentralStatus::Link::Unknown);
    Append(DayFile(), Lines(1, 1));
    desk->dayFileChanged(DayFile());
    QTRY_COMPARE(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}));
    // ALTER DATABASE SET applies to new sessions only, so the desk's open sessions, matched by
    // application_name, are ended. Its next session is then read-only.
    m_server.query(
        QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(m_database));
    m_server.query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                  "application_name LIKE 'kestrim%'"));
    Append(DayFile(), Lines(2, 3));
    desk->dayFileChanged(DayFile());
    // A write turned down by the server shows as Refusing rather than Unreachable, with both new
    // readings waiting.
    QTRY_COMPARE_WITH_TIMEOUT(desk->status().link, CentralStatus::Link::Refusing, 10000);
    QVERIFY2(desk->status().reason.contains(QStringLiteral("read-only")),
             qPrintable(desk->status().reason));
    QCOMPARE(desk->status().waiting, 2);
    // Again this applies to new sessions. The desk, retrying on its own, reaches a writable
    // session, and all three rows arrive.
    m_server.query(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = off")
                       .arg(m_database));
    QTRY_COMPARE_WITH_TIMEOUT(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}),
                              10000);
    QCOMPARE(count(), QVariant(3));
}

// A line with full-width digits is no reading (not a failed file); a reading the server refuses
// as data (here a rule added to the table) is set aside alone and reported.
void TestCentralPg::badRowsAreSetAsideAlone()
{
    // Row 2's digits are full-width, not ASCII. Row 4's 99.9C is accepted now but falls foul of
    // the check added after the first send.
    Append(DayFile(), {Line(1), QStringLiteral("2,08:00:02,３６.5C,24.5C"), Line(3),
                       Line(4, QStringLiteral("99.9C")), Line(5)});
    auto first = sync();
    first->start();
    settle(*first);
    first.reset();
    // The rows from the first send are removed and the cursor file is deleted, so the second sync
    // sends everything again into the table with the check.
    m_server.query(QStringLiteral("DELETE FROM readings"), m_database);
    m_server.query(QStringLiteral("ALTER TABLE readings ADD CONSTRAINT plausible CHECK (value < 60"
                                  " OR unit <> 'C')"),
                   m_database);
    QVERIFY(QFile::remove(kCentralCursorFile));
    auto desk = sync();
    desk->start();
    settle(*desk);
    // Only rows 1, 3 and 5 are stored. Row 4 alone is set aside while its neighbours go through,
    // and row 2 never counts as a reading.
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(quantity::text, ',' ORDER BY "
                                           "quantity) FROM readings"),
                            m_database),
             QVariant(QStringLiteral("1,3,5")));
    // One reading set aside and none waiting: the refused row is not retried forever.
    QCOMPARE(desk->status().setAside, 1);
    QCOMPARE(desk->status().waiting, 0);
    QCOMPARE(CentralStatusText(desk->status(), Language::English),
             QStringLiteral("central: 1 reading refused"));
}

// A desk whose schema is current never waits for the migration lock; one that must migrate
// waits for it a few seconds at most.
void TestCentralPg::migrationLockOnlyToMigrate()
{
    {
        // The first open, in its own scope, brings m_database to the current schema, so the later
        // store has nothing to migrate.
        PgCentralStore store(m_server.settings(QStringLiteral("Entrance A"), m_database));
        QVERIFY(store.open());
    }
    m_server.query(QStringLiteral("CREATE DATABASE fresh_") + m_database);
    const QString holder = QStringLiteral("lock holder");
    {
        // A separate Qt connection, named so that it can be removed afterwards, reaching the
        // server through its socket folder.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), holder);
        db.setHostName(m_server.sockets());
        db.setPort(m_server.port());
        db.setUserName(PgCluster::kUser);
        db.setDatabaseName(QStringLiteral("postgres"));
        QVERIFY(db.open());
        QSqlQuery lock(db);
        // A session-level advisory lock, held until this connection closes.
        QVERIFY(lock.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(0x4b657374726dLL)));
        QElapsedTimer timer;
        timer.start();
        PgCentralStore current(m_server.settings(QStringLiteral("Entrance B"), m_database));
        QVERIFY2(current.open(), qPrintable(current.error()));
        // The store on a current schema must open in under three seconds while the lock is held.
        QVERIFY(timer.elapsed() < 3000);
        db.close();
    }
    // removeDatabase only after the QSqlDatabase and QSqlQuery in the braces are gone, as Qt
    // requires.
    QSqlDatabase::removeDatabase(holder);
}

// Connections that failed leave no socket number behind: letting go of the connection never
// touches a socket that took the number since.
void TestCentralPg::failedConnectionKeepsNoSocket()
{
    // A connection in the role "sender"; a good open gives it a socket number.
    PgConnection connection(m_server.settings(QStringLiteral("Entrance A"), m_database),
                            QStringLiteral("sender"));
    QVERIFY(connection.open());
    QVERIFY(connection.socket() >= 0);
    // With the server gone, the failed query must drop the socket number, and a failed open must
    // not take one either.
    m_server.stop();
    QVERIFY(!connection.run(QStringLiteral("SELECT 1")));
    QCOMPARE(connection.socket(), -1);
    QVERIFY(!connection.open());
    QCOMPARE(connection.socket(), -1);
    // POSIX gives a new descriptor the lowest free number, so the pair can take the number the
    // connection held.
    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // abort and close must leave the pair alone. The write and read through it show that both ends
    // are still open.
    connection.abort();
    connection.close();
    QCOMPARE(::write(pair[0], "x", 1), ssize_t(1));
    char c = 0;
    QCOMPARE(::read(pair[1], &c, 1), ssize_t(1));
    ::close(pair[0]);
    ::close(pair[1]);
}

// A hung server (paused, as a dropped link looks) is cut off after the answer limit and shows
// as unreachable; the sender can be stopped meanwhile; once it answers, the readings arrive.
void TestCentralPg::hungServerIsCutOffAndCaughtUp()
{
    Append(DayFile(), Lines(1, 2));
    // A one-second answer limit, so that the pause is noticed quickly.
    auto desk = sender(QStringLiteral("Entrance A"), 1000);
    QTRY_COMPARE(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}));

    // Pausing leaves the server accepting but not answering, like a dropped link; cleanup lifts it
    // if the case fails.
    m_server.pause(true);
    Append(DayFile(), Lines(3, 5));
    desk->dayFileChanged(DayFile());
    // Rows 3 to 5 wait while the link shows Unreachable.
    QTRY_COMPARE_WITH_TIMEOUT(LinkAndWaiting(desk->status()),
                              (CentralStatus{CentralStatus::Link::Unreachable, 3}), 15000);
    desk.reset(); // stopping does not wait for the server

    // A new sender on the same cursors, while the server is still paused, must itself find the
    // link unreachable.
    desk = sender(QStringLiteral("Entrance A"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(desk->status().link, CentralStatus::Link::Unreachable, 15000);
    // Once the server answers, all five rows stand undeleted, rows 1 and 2 included without
    // doubling.
    m_server.pause(false);
    QTRY_COMPARE_WITH_TIMEOUT(desk->status(), (CentralStatus{CentralStatus::Link::Reachable, 0}),
                              20000);
    QCOMPARE(count(QStringLiteral("NOT deleted")), QVariant(5));
}

// A QCoreApplication without a GUI; the QTRY macros run its event loop while they wait.
QTEST_GUILESS_MAIN(TestCentralPg)
#include "tst_central_pg_posix.moc"
