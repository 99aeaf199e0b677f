// The central store's small parts: the [central] settings and their url, the status pane's
// texts, the cursor file, and the waits between tries.
#include "centralbackoff.h"
#include "centralcursors.h"
#include "centraljournal.h"
#include "centralsettings.h"
#include "centralstatus.h"
#include "preferences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

class TestCentralParts : public QObject {
    Q_OBJECT

private slots:
    void urls_data();
    void urls();
    void refusedUrlIsLoggedWithoutItsPassword_data();
    void refusedUrlIsLoggedWithoutItsPassword();
    void installationId();
    void fifosInPlaceOfFilesAreNotWaitedOn_data();
    void fifosInPlaceOfFilesAreNotWaitedOn();
    void iniGroup_data();
    void iniGroup();
    void statusTexts_data();
    void statusTexts();
    void cursorFile();
    void waitsDoubleToTheCeiling();
};

void TestCentralParts::urls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("tls");
    QTest::newRow("full") << "postgresql://kestrim@records.clinic.lan:5433/kestrim" << true
                          << "records.clinic.lan" << 5433 << "kestrim"
                          << "kestrim" << QString();
    QTest::newRow("verify-full")
        << "postgresql://kestrim@records.clinic.lan/kestrim?sslmode=verify-full&sslrootcert="
           "/etc/kestrim/ca.crt&sslcrl=/etc/kestrim/ca.crl&sslcert=desk.crt&sslkey=desk.key"
        << true << "records.clinic.lan" << 5432 << "kestrim"
        << "kestrim"
        << "sslmode=verify-full sslrootcert=/etc/kestrim/ca.crt sslcrl=/etc/kestrim/ca.crl "
           "sslcert=desk.crt sslkey=desk.key";
    QTest::newRow("unknown option")
        << "postgresql://kestrim@db.lan/kestrim?sslmod=require" << false << "" << 0 << ""
        << "" << QString();
    QTest::newRow("default port") << "postgresql://desk@10.0.0.5/records" << true << "10.0.0.5"
                                  << 5432 << "desk"
                                  << "records" << QString();
    QTest::newRow("postgres scheme, no user")
        << "postgres://db.lan/kestrim" << true << "db.lan" << 5432 << ""
        << "kestrim" << QString();
    QTest::newRow("socket folder") << "postgresql://kestrim@/kestrim?host=/run/postgresql" << true
                                   << "/run/postgresql" << 5432 << "kestrim"
                                   << "kestrim" << QString();
    QTest::newRow("password left out")
        << "postgresql://kestrim:secret@db.lan/kestrim" << true << "db.lan" << 5432 << "kestrim"
        << "kestrim" << QString();
    QTest::newRow("empty") << "" << false << "" << 0 << ""
                           << "" << QString();
    QTest::newRow("other scheme") << "mysql://kestrim@db.lan/kestrim" << false << "" << 0 << ""
                                  << "" << QString();
    QTest::newRow("no host") << "postgresql:///kestrim" << false << "" << 0 << ""
                             << "" << QString();
    QTest::newRow("bad port") << "postgresql://db.lan:99999/kestrim" << false << "" << 0 << ""
                              << "" << QString();
    QTest::newRow("not a url") << "postgresql://db lan/kestrim" << false << "" << 0 << ""
                               << "" << QString();
    // An escaped '@' in the path: no database name of Kestrim's has one.
    QTest::newRow("'@' in the database")
        << "postgresql://kestrim@db.lan/kes%40trim" << false << "" << 0 << ""
        << "" << QString();
}

void TestCentralParts::urls()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    if (url.contains(QStringLiteral(":secret@")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("password")));
    QString problem;
    const std::optional<CentralSettings> settings =
        ParseCentralSettings(url, QStringLiteral("Entrance A"), &problem);
    QCOMPARE(settings.has_value(), valid);
    QCOMPARE(problem.isEmpty(), valid || url.isEmpty());
    if (!valid)
        return;
    QTEST(settings->host, "host");
    QTEST(settings->port, "port");
    QTEST(settings->user, "user");
    QTEST(settings->database, "database");
    QCOMPARE(settings->desk, QStringLiteral("Entrance A"));
    // The password never reaches the connection, the log or the cursor file.
    QVERIFY(!settings->identity().contains(QStringLiteral("secret")));
    QStringList parameters;
    for (const auto &[key, value] : settings->connectParameters(QStringLiteral("sender")))
        parameters.append(key + u'=' + value);
    QVERIFY(!parameters.join(u' ').contains(QStringLiteral("secret")));
    QVERIFY(parameters.contains(QStringLiteral("connect_timeout=3")));
    QVERIFY(parameters.contains(QStringLiteral("tcp_user_timeout=10000")));
    QTEST(parameters.filter(QStringLiteral("ssl")).join(u' '), "tls");
}

// A url that is refused is logged and shown without any part of its text: the reason alone, or
// only that it could not be read. A password with a character that needed %-escaping ends the
// authority early and spills into the port, the path, the options or a fragment, so none of
// those is ever quoted either.
void TestCentralParts::refusedUrlIsLoggedWithoutItsPassword_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("secrets"); // pieces of the password
    const QString unread = QStringLiteral("the url could not be read");
    const QString option = QStringLiteral(
        "the url has an option Kestrim does not pass on (it passes host, port, sslmode, "
        "sslrootcert, sslcert, sslkey, sslcrl, require_auth)");
    const QString asOption =
        QStringLiteral("the url gives a password as an option; PGPASSWORD or ~/.pgpass give it");
    QTest::newRow("'#' in the password") << "postgresql://kestrim:Pw123#secret@db.lan/kestrim"
                                         << unread << QStringList{"Pw123", "secret"};
    QTest::newRow("'/' in the password") << "postgresql://kestrim:Pw/secret@db.lan/kestrim"
                                         << unread << QStringList{"Pw/", "secret"};
    QTest::newRow("'/' after a numeric start")
        << "postgresql://kestrim:5432/secret@db.lan/kestrim" << unread << QStringList{"secret"};
    QTest::newRow("'/' after a numeric start, one level")
        << "postgresql://kestrim:5432/secret@db" << unread << QStringList{"secret"};
    QTest::newRow("'?' in the password") << "postgresql://kestrim:Pw?secret@db.lan/kestrim"
                                         << unread << QStringList{"Pw?", "secret"};
    QTest::newRow("'?' after a numeric start")
        << "postgresql://kestrim:5432?secret@db.lan/kestrim" << unread << QStringList{"secret"};
    QTest::newRow("'@' and '#' in the password")
        << "postgresql://kestrim:Pw@x#secret@db.lan/kestrim" << unread << QStringList{"secret"};
    QTest::newRow("no slashes") << "postgresql:kestrim:Pw123secret@db.lan/kestrim" << unread
                                << QStringList{"Pw123secret"};
    QTest::newRow("password as an option, escaped")
        << "postgresql://kestrim@db.lan/kestrim?pass%77ord=Pw123secret" << asOption
        << QStringList{"Pw123secret"};
    QTest::newRow("password as an option") << "postgresql://kestrim@db.lan/kestrim?password=hunter2"
                                           << asOption << QStringList{"hunter2"};
    QTest::newRow("unknown option")
        << "postgresql://kestrim:hunter2@db.lan/kestrim?sslmode=verify-full&gssencmode=disable"
        << option << QStringList{"hunter2"};
    QTest::newRow("option named like the password")
        << "postgresql://kestrim@db.lan/kestrim?hunter2=1" << option << QStringList{"hunter2"};
    QTest::newRow("sslmode misspelt")
        << "postgresql://kestrim:hunter2@db.lan/k?sslmode=hunter2"
        << "the url's sslmode is none of disable, allow, prefer, require, verify-ca, verify-full"
        << QStringList{"hunter2"};
    QTest::newRow("does not parse")
        << "postgresql://kestrim:hunter2@db lan/kestrim" << unread << QStringList{"hunter2"};
    QTest::newRow("bad port") << "postgresql://kestrim:hunter2@db.lan:99999/kestrim" << unread
                              << QStringList{"hunter2"};
    QTest::newRow("not postgresql") << "mysql://kestrim:hunter2@db.lan/kestrim"
                                    << "the url is not a PostgreSQL one" << QStringList{"hunter2"};
}

void TestCentralParts::refusedUrlIsLoggedWithoutItsPassword()
{
    QFETCH(QString, url);
    QFETCH(QStringList, secrets);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrim.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Quoted, so that QSettings takes a '#' or ';' as part of the value.
    file.write("[central]\nurl=\"" + url.toUtf8() + "\"\n");
    file.close();
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged.append(text); });
    QString problem;
    const std::optional<CentralSettings> settings = LoadCentralSettings(path, &problem);
    qInstallMessageHandler(previous);
    QVERIFY(!settings);
    QTEST(problem, "problem");
    QVERIFY(!logged.isEmpty());
    QVERIFY(logged.join(u' ').contains(problem));
    for (const QString &line : std::as_const(logged)) {
        QVERIFY2(!line.contains(QStringLiteral("://")), qPrintable(line));
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    // Nothing is made for a url refused.
    QVERIFY(!QFile::exists(dir.filePath(kInstallationFile)));
}

// Made once, kept, readable by its owner alone; a damaged one is made again.
void TestCentralParts::installationId()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kInstallationFile);
    const QString id = LoadInstallationId(path);
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(LoadInstallationId(path), id);
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an id\n");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("holds no installation")));
    const QString again = LoadInstallationId(path);
    QVERIFY(!QUuid::fromString(again).isNull());
    QVERIFY(again != id);
}

void TestCentralParts::fifosInPlaceOfFilesAreNotWaitedOn_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Kestrim.ini, the central group") << "Kestrim.ini";
    QTest::newRow("Kestrim.ini, the preferences") << "preferences";
    QTest::newRow("the installation id") << kInstallationFile;
    QTest::newRow("the cursor file") << "Kestrim-central.txt";
    QTest::newRow("the deletion journal") << kCentralJournalFile;
}

// A named pipe where one of these files belongs has no writer: opening it to read would wait
// for ever (start-up, an export, Delete All, the sender's thread). It is found out without
// waiting, said in the log, and left as it is.
void TestCentralParts::fifosInPlaceOfFilesAreNotWaitedOn()
{
#ifdef Q_OS_WIN
    QSKIP("named pipes in the file system are POSIX ones");
#else
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString name = file == "preferences" ? QStringLiteral("Kestrim.ini") : file;
    const QString path = dir.filePath(name);
    QVERIFY(::mkfifo(qPrintable(path), 0600) == 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
    if (file == "Kestrim.ini") {
        QString problem;
        QVERIFY(!LoadCentralSettings(path, &problem));
        QVERIFY2(problem.contains("Kestrim.ini it is not a regular file"), qPrintable(problem));
    } else if (file == "preferences") {
        QCOMPARE(LoadPreferences(path), Preferences());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
        QVERIFY(!SavePreferences(path, Preferences()));
    } else if (file == kInstallationFile) {
        QVERIFY(LoadInstallationId(path).isEmpty());
    } else if (file == "Kestrim-central.txt") {
        QVERIFY(!CentralCursors(path, "postgresql://k@db:5432/k installation=1").load());
    } else {
        CentralJournal journal(path);
        QVERIFY(journal.entries().isEmpty());
        // Read before the entry is added, then not replaced.
        const QString dayFile = dir.filePath("20261210-03.txt");
        QFile day(dayFile);
        QVERIFY(day.open(QIODevice::WriteOnly) && day.write("1,08:00:01,36.5C,24.5C\r\n") > 0);
        day.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be journaled"));
        QCOMPARE(journal.note(dayFile, {}, {}), 0);
    }
    struct stat status {};
    QVERIFY(::lstat(qPrintable(path), &status) == 0 && S_ISFIFO(status.st_mode));
#endif
}

void TestCentralParts::iniGroup_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("desk");
    QTest::newRow("no ini") << QByteArray() << false << QString();
    QTest::newRow("no group") << QByteArray("[device]\nport=3\n") << false << QString();
    QTest::newRow("desk")
        << QByteArray("[central]\nurl=postgresql://kestrim@db.lan/kestrim\ndesk=Entrance A\n")
        << true << QStringLiteral("Entrance A");
    QTest::newRow("desk with a comma")
        << QByteArray("[central]\nurl=postgresql://kestrim@db.lan/kestrim\ndesk=Gate 2, north\n")
        << true << QStringLiteral("Gate 2, north");
    QTest::newRow("no desk: the computer's name")
        << QByteArray("[central]\nurl=postgresql://kestrim@db.lan/kestrim\n") << true
        << QSysInfo::machineHostName();
    QTest::newRow("url empty") << QByteArray("[central]\nurl=\ndesk=Entrance A\n") << false
                               << QString();
}

void TestCentralParts::iniGroup()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, configured);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrim.ini"));
    if (!ini.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    const std::optional<CentralSettings> settings = LoadCentralSettings(path);
    QCOMPARE(settings.has_value(), configured);
    if (configured)
        QTEST(settings->desk, "desk");
}

void TestCentralParts::statusTexts_data()
{
    QTest::addColumn<CentralStatus>("status");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("text");
    using Link = CentralStatus::Link;
    QTest::newRow("up to date") << CentralStatus{Link::Reachable, 0} << Language::English
                                << "central: up to date";
    QTest::newRow("not asked yet, nothing waits")
        << CentralStatus{Link::Unknown, 0} << Language::English << "central: up to date";
    QTest::newRow("waiting") << CentralStatus{Link::Reachable, 37} << Language::English
                             << "central: 37 waiting";
    QTest::newRow("unreachable") << CentralStatus{Link::Unreachable, 0} << Language::English
                                 << "central: unreachable";
    QTest::newRow("unreachable, waiting") << CentralStatus{Link::Unreachable, 5}
                                          << Language::English << "central: unreachable, 5 waiting";
    QTest::newRow("最新") << CentralStatus{Link::Reachable, 0} << Language::Chinese
                          << "中心库：已是最新";
    QTest::newRow("待发送") << CentralStatus{Link::Unknown, 37} << Language::Chinese
                            << "中心库：37 条待发送";
    CentralStatus missing;
    missing.missing = 2;
    QTest::newRow("day files missing")
        << missing << Language::English << "central: day files missing";
    CentralStatus shared{Link::Reachable, 3};
    shared.nameShared = true;
    QTest::newRow("name shared") << shared << Language::English
                                 << "central: desk name used by another installation, 3 waiting";
    CentralStatus why{Link::Unreachable, 4};
    why.reason = QStringLiteral("SSL error: certificate verify failed");
    QTest::newRow("unreachable, why")
        << why << Language::English
        << "central: unreachable (SSL error: certificate verify failed), 4 waiting";
    QTest::newRow("日文件缺失") << missing << Language::Chinese << "中心库：日文件缺失";
    QTest::newRow("无法连接") << CentralStatus{Link::Unreachable, 2} << Language::Chinese
                              << "中心库：无法连接，2 条待发送";
    // A refused password is said as what it is, not as "unreachable (… password …)".
    CentralStatus password{Link::PasswordRefused, 3};
    password.reason = QStringLiteral("FATAL:  password authentication failed for user \"k\"");
    QTest::newRow("password refused")
        << password << Language::English << "central: the server refused the password, 3 waiting";
    QTest::newRow("密码被拒") << password << Language::Chinese
                              << "中心库：服务器拒绝了密码，3 条待发送";
}

void TestCentralParts::statusTexts()
{
    QFETCH(CentralStatus, status);
    QFETCH(Language, language);
    QTEST(CentralStatusText(status, language), "text");
}

void TestCentralParts::cursorFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kCentralCursorFile);
    const QString identity = QStringLiteral("postgresql://kestrim@db:5432/kestrim desk=Entrance A");
    CentralCursors cursors(path, identity);
    QVERIFY(!cursors.load());
    const CentralCursor full{37, 0xfedcba9876543210ULL, 962, 1765270800123, 120};
    const CentralCursor partial{500, 42, -1, 0, -1};
    cursors.set(QStringLiteral("TempData/2026/12/20261209-01.txt"), full);
    cursors.set(QStringLiteral("TempData/2026/12/20261208-13.txt"), partial);
    QVERIFY(cursors.save());

    CentralCursors again(path, identity);
    QVERIFY(again.load());
    QCOMPARE(again.dayFiles().size(), 2);
    QCOMPARE(*again.find(QStringLiteral("TempData/2026/12/20261209-01.txt")), full);
    QCOMPARE(*again.find(QStringLiteral("TempData/2026/12/20261208-13.txt")), partial);

    // Another desk, or a damaged line: nothing is taken as confirmed.
    CentralCursors otherDesk(path, identity + QStringLiteral("B"));
    QVERIFY(!otherDesk.load());
    QVERIFY(otherDesk.dayFiles().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("TempData/2026/12/20261207-01.txt\t5\tzz\t1\t2\t3\n");
    file.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 5 is damaged")));
    QVERIFY(!again.load());
    QVERIFY(again.dayFiles().isEmpty());
}

void TestCentralParts::waitsDoubleToTheCeiling()
{
    CentralBackoff backoff;
    QList<int> waits;
    for (int i = 0; i < 8; ++i)
        waits.append(backoff.next());
    QCOMPARE(waits, (QList<int>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
    backoff.reset();
    QCOMPARE(backoff.lastMs(), 0);
    QCOMPARE(backoff.next(), 2000);
}

QTEST_GUILESS_MAIN(TestCentralParts)
#include "tst_centralparts.moc"
