// kestrim-board's parts without a server: the language of the page, the command line, and the
// day's JSON (quiet desks, °F in °C, the age of what was read).
#include "boardday.h"
#include "boardoptions.h"
#include "boardserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestBoardParts : public QObject {
    Q_OBJECT

private slots:
    void language_data();
    void language();
    void listenAddress_data();
    void listenAddress();
    void commandLine_data();
    void commandLine();
    void quietAfterTenMinutesOnTodayOnly_data();
    void quietAfterTenMinutesOnTodayOnly();
    void celsius_data();
    void celsius();
    void staleness_data();
    void staleness();
};

void TestBoardParts::language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<Language>("expected");
    QTest::newRow("nothing") << ""
                             << "" << Language::English;
    QTest::newRow("?lang=zh") << "zh"
                              << "en-US" << Language::Chinese;
    QTest::newRow("?lang=en over Chinese") << "en"
                                           << "zh-CN" << Language::English;
    QTest::newRow("unknown lang falls to the header") << "fr"
                                                      << "zh-TW,zh" << Language::Chinese;
    QTest::newRow("zh-CN first") << ""
                                 << "zh-CN,zh;q=0.9,en;q=0.8" << Language::Chinese;
    QTest::newRow("English weighs more") << ""
                                         << "zh;q=0.5,en-GB" << Language::English;
    QTest::newRow("equal weights: the first") << ""
                                              << "en;q=0.7,zh;q=0.7" << Language::English;
    QTest::newRow("other languages first") << ""
                                           << "fr-FR,de;q=0.9,zh;q=0.3" << Language::Chinese;
    QTest::newRow("zh not a prefix of zhx") << ""
                                            << "zhx,en;q=0.1" << Language::English;
    QTest::newRow("q=0 is refused") << ""
                                    << "zh;q=0" << Language::English;
}

void TestBoardParts::language()
{
    QFETCH(QString, lang);
    QFETCH(QString, accept);
    QFETCH(Language, expected);
    QCOMPARE(ChooseLanguage(lang, accept), expected);
}

void TestBoardParts::listenAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host:port") << "0.0.0.0:80" << true << "0.0.0.0" << 80;
    QTest::newRow("port alone") << "9000" << true << "127.0.0.1" << 9000;
    QTest::newRow("any port") << "127.0.0.1:0" << true << "127.0.0.1" << 0;
    QTest::newRow("v6") << "[::1]:8080" << true << "::1" << 8080;
    QTest::newRow("v6 without brackets") << "::1:8080" << false << "" << 0;
    QTest::newRow("a name") << "example.org:80" << false << "" << 0;
    QTest::newRow("port too big") << "127.0.0.1:65536" << false << "" << 0;
    QTest::newRow("no port") << "127.0.0.1:" << false << "" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
}

void TestBoardParts::listenAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString host;
    int port = -1;
    QCOMPARE(ParseListenAddress(text, &host, &port), valid);
    if (valid) {
        QTEST(host, "host");
        QTEST(port, "port");
    }
}

void TestBoardParts::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("said"); // part of the problem, or the listening address
    QTest::newRow("url alone: 127.0.0.1")
        << QStringList{"--url", "postgresql://reader@records/kestrim"} << true << "127.0.0.1:8080";
    QTest::newRow("listen") << QStringList{"--url", "postgresql://reader@records/kestrim",
                                           "--listen", "0.0.0.0:81"}
                            << true << "0.0.0.0:81";
    QTest::newRow("TLS options")
        << QStringList{"--url",
                       "postgresql://reader@records/kestrim?sslmode=verify-full&sslrootcert=ca.crt"}
        << true << "127.0.0.1:8080";
    QTest::newRow("no url") << QStringList{} << false << "--url is required";
    QTest::newRow("unknown option")
        << QStringList{"--url", "postgresql://reader@records/kestrim?timeout=3"} << false
        << "an option Kestrim does not pass on";
    QTest::newRow("password never shown")
        << QStringList{"--url", "mysql://reader:hunter2@records/kestrim"} << false
        << "not a PostgreSQL one";
    QTest::newRow("bad listen") << QStringList{"--url", "postgresql://reader@records/kestrim",
                                               "--listen", "everywhere"}
                                << false << "--listen everywhere";
    // Any user of the machine can read a program's command line (/proc/PID/cmdline).
    QTest::newRow("a password in the url")
        << QStringList{"--url", "postgresql://reader:hunter2@records/kestrim"} << false
        << "holds a password";
    QTest::newRow("an empty password in the url")
        << QStringList{"--url", "postgresql://reader:@records/kestrim"} << false
        << "holds a password";
    QTest::newRow("allowed hosts")
        << QStringList{"--url",        "postgresql://reader@records/kestrim",
                       "--allow-host", "board.site.lan",
                       "--allow-host", "[fd00::5]"}
        << true << "127.0.0.1:8080";
    QTest::newRow("an allowed host that is no name")
        << QStringList{"--url", "postgresql://reader@records/kestrim", "--allow-host", "a/b"}
        << false << "--allow-host takes a host name";
}

void TestBoardParts::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, parsed);
    QFETCH(QString, said);
    QString problem;
    bool helpOnly = true;
    const std::optional<BoardOptions> options = ParseBoardOptions(
        QStringList{QStringLiteral("kestrim-board")} + arguments, &problem, &helpOnly);
    QCOMPARE(bool(options), parsed);
    QVERIFY(!helpOnly);
    if (parsed) {
        QCOMPARE(options->host + u':' + QString::number(options->port), said);
        QCOMPARE(options->settings.user, QStringLiteral("reader"));
        QCOMPARE(options->settings.database, QStringLiteral("kestrim"));
        if (arguments.contains(QStringLiteral("--allow-host")))
            QCOMPARE(options->allowedHosts,
                     (QStringList{QStringLiteral("board.site.lan"), QStringLiteral("fd00::5")}));
    } else {
        QVERIFY2(problem.contains(said), qPrintable(problem));
        QVERIFY2(!problem.contains(QStringLiteral("hunter2")), qPrintable(problem));
    }
}

namespace {

QJsonObject Json(const BoardAnswer &answer, const QDateTime &now)
{
    return QJsonDocument::fromJson(BoardAnswerJson(answer, now, now.date())).object();
}

const QDateTime kNow(QDate(2026, 12, 9), QTime(10, 0));

} // namespace

void TestBoardParts::quietAfterTenMinutesOnTodayOnly_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("silentSecs");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("just sent") << kNow.date() << 0 << false;
    QTest::newRow("9:59") << kNow.date() << 599 << false;
    QTest::newRow("10:00") << kNow.date() << 600 << true;
    QTest::newRow("an hour") << kNow.date() << 3600 << true;
    QTest::newRow("an earlier day") << kNow.date().addDays(-1) << 86400 << false;
    // A desk's clock a little ahead of the board's; a reading dated hours ahead is no sign
    // of a desk sending now.
    QTest::newRow("a minute ahead") << kNow.date() << -60 << false;
    QTest::newRow("later today") << kNow.date() << -3600 << true;
    QTest::newRow("at the end of the day") << kNow.date() << -(14 * 3600 - 1) << true;
}

void TestBoardParts::quietAfterTenMinutesOnTodayOnly()
{
    QFETCH(QDate, day);
    QFETCH(int, silentSecs);
    QFETCH(bool, quiet);
    BoardAnswer answer;
    answer.known = answer.reachable = true;
    answer.readAt = kNow;
    answer.day.date = day;
    answer.day.desks = {
        {QStringLiteral("Entrance A"), QStringLiteral("u1"), 1, 40, 2, kNow.addSecs(-silentSecs)},
        {QStringLiteral("Hall B"), QStringLiteral("u2"), 2, 5, 1, kNow}};
    const QJsonObject json = Json(answer, kNow);
    QCOMPARE(json[QStringLiteral("desks")][0][QStringLiteral("quiet")], QJsonValue(quiet));
    QCOMPARE(json[QStringLiteral("desks")][1][QStringLiteral("quiet")], QJsonValue(false));
    QCOMPARE(json[QStringLiteral("readings")], QJsonValue(45));
    QCOMPARE(json[QStringLiteral("abnormalCount")], QJsonValue(3));
}

void TestBoardParts::celsius_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("celsius");
    QTest::newRow("°C as it is") << "38.2"
                                 << "C"
                                 << "38.2";
    QTest::newRow("°F 100.4") << "100.4"
                              << "F"
                              << "38.0";
    QTest::newRow("°F 99.5") << "99.5"
                             << "F"
                             << "37.5";
    QTest::newRow("°F below freezing") << "25.3"
                                       << "F"
                                       << "-3.7";
    QTest::newRow("a count") << "12"
                             << "count"
                             << "";
    QTest::newRow("no number") << "x"
                               << "C"
                               << "";
}

void TestBoardParts::celsius()
{
    QFETCH(QString, value);
    QFETCH(QString, unit);
    BoardAnswer answer;
    answer.known = answer.reachable = true;
    answer.readAt = kNow;
    answer.day.date = kNow.date();
    answer.day.abnormal = {{QStringLiteral("Hall B"), 1, 7, kNow, value, unit}};
    const QJsonObject row = Json(answer, kNow)[QStringLiteral("abnormal")][0].toObject();
    QTEST(row[QStringLiteral("celsius")].toString(), "celsius");
    QCOMPARE(row[QStringLiteral("value")].toString(), value);
    QCOMPARE(row[QStringLiteral("time")].toString(), QStringLiteral("10:00:00"));
}

void TestBoardParts::staleness_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("stale");
    QTest::newRow("fresh") << true << 400 << false;
    QTest::newRow("5 s") << true << 5000 << false;
    QTest::newRow("no answer for 6 s") << true << 6000 << true;
    QTest::newRow("unreachable") << false << 400 << true;
}

void TestBoardParts::staleness()
{
    QFETCH(bool, reachable);
    QFETCH(int, ageMs);
    BoardAnswer answer;
    answer.known = true;
    answer.reachable = reachable;
    answer.error = reachable ? QString()
                             : QStringLiteral("connection to server at \"db.site.lan\" (10.0.0.9), "
                                              "port 5432 failed: role \"board\" …");
    answer.readAt = kNow.addMSecs(-ageMs);
    answer.day.date = kNow.date();
    const QJsonObject json = Json(answer, kNow);
    QTEST(json[QStringLiteral("stale")].toBool(), "stale");
    QCOMPARE(json[QStringLiteral("ageSeconds")], QJsonValue(ageMs / 1000.0));
    // The store's host, port and role are for the log, not for every viewer of the page.
    QCOMPARE(json[QStringLiteral("error")],
             QJsonValue(reachable ? QString() : QStringLiteral("details are in the board's log")));
}

QTEST_GUILESS_MAIN(TestBoardParts)
#include "tst_board_parts.moc"
