// The real kestrim-board over loopback against hostile clients: slow and idle ones that would
// hold its threads, Host headers naming other sites (DNS rebinding), and Range headers asking
// for an answer many times over. The board reads a store that is not there: the page and the
// store's 503 answer are all these need. Every loop is bounded in count and time.
#include <QElapsedTimer>
#include <QHostInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 10000;

// A connection to the board on 127.0.0.1 from `from` (any 127/8 address is this machine).
int Connect(int port, const char *from = "127.0.0.1")
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = ::inet_addr(from);
    sockaddr_in board{};
    board.sin_family = AF_INET;
    board.sin_port = htons(quint16(port));
    board.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::connect(socket, reinterpret_cast<sockaddr *>(&board), sizeof board) != 0) {
        if (socket >= 0)
            ::close(socket);
        return -1;
    }
    return socket;
}

// Whether the board closed `socket` within `ms` (what it sent before is read and dropped).
bool ClosedWithin(int socket, int ms)
{
    QElapsedTimer timer;
    timer.start();
    char buffer[4096];
    while (timer.elapsed() < ms) {
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, int(ms - timer.elapsed())) <= 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return true;
    }
    return false;
}

// Sends `request` and reads the answer until the board closes the connection or `ms` pass.
QByteArray Exchange(int port, const QByteArray &request, int ms = kWaitMs,
                    const char *from = "127.0.0.1")
{
    const int socket = Connect(port, from);
    if (socket < 0)
        return {};
    QByteArray answer;
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t wrote =
            ::send(socket, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (wrote <= 0)
            break;
        sent += wrote;
    }
    QElapsedTimer timer;
    timer.start();
    char buffer[65536];
    while (timer.elapsed() < ms) {
        pollfd watched{socket, POLLIN, 0};
        if (::poll(&watched, 1, int(ms - timer.elapsed())) <= 0)
            continue;
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, got);
    }
    ::close(socket);
    return answer;
}

int Status(const QByteArray &answer)
{
    static const QRegularExpression line(QStringLiteral("^HTTP/1\\.[01] (\\d{3}) "));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(answer.left(32)));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QByteArray Body(const QByteArray &answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : answer.mid(end + 4);
}

QByteArray Get(const QByteArray &path, const QByteArray &host, const QByteArray &more = {})
{
    QByteArray request = "GET " + path + " HTTP/1.1\r\n";
    if (!host.isNull())
        request += "Host: " + host + "\r\n";
    return request + more + "Connection: close\r\n\r\n";
}

} // namespace

class TestBoardNetwork : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onlyThisBoardsHostsAreAnswered_data();
    void onlyThisBoardsHostsAreAnswered();
    void rangesAreIgnored_data();
    void rangesAreIgnored();
    void slowAndIdleClientsDoNotHoldTheBoard();
    void startedAsAUserStartsIt();

private:
    QProcess m_board;
    int m_port = 0;
    QByteArray m_self; // "127.0.0.1:port"
};

void TestBoardNetwork::initTestCase()
{
    m_board.setProcessChannelMode(QProcess::SeparateChannels);
    m_board.start(QStringLiteral(KESTRIM_BOARD_PROGRAM),
                  {"--url", "postgresql://reader@127.0.0.1:1/kestrim", "--listen", "127.0.0.1:0",
                   "--allow-host", "board.site.lan"});
    QVERIFY(m_board.waitForStarted());
    QByteArray out;
    static const QRegularExpression where(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     out += m_board.readAllStandardOutput();
                     return where.match(QString::fromLatin1(out)).hasMatch();
                 },
                 kWaitMs),
             out.constData());
    m_port = where.match(QString::fromLatin1(out)).captured(1).toInt();
    m_self = "127.0.0.1:" + QByteArray::number(m_port);
}

void TestBoardNetwork::cleanupTestCase()
{
    m_board.terminate();
    QVERIFY(m_board.waitForFinished(kWaitMs));
    QCOMPARE(m_board.exitCode(), 0);
}

void TestBoardNetwork::onlyThisBoardsHostsAreAnswered_data()
{
    QTest::addColumn<QByteArray>("host"); // "PORT" stands for the board's port
    QTest::addColumn<int>("status");
    // The store is not there: the board answers its JSON with 503.
    QTest::newRow("the listen address") << QByteArray("127.0.0.1:PORT") << 503;
    QTest::newRow("the listen address, no port") << QByteArray("127.0.0.1") << 503;
    QTest::newRow("localhost") << QByteArray("localhost:PORT") << 503;
    QTest::newRow("LocalHost., as written") << QByteArray("LocalHost.:PORT") << 503;
    QTest::newRow("v6 loopback") << QByteArray("[::1]:PORT") << 503;
    QTest::newRow("this machine's name") << QByteArray("MACHINE:PORT") << 503;
    QTest::newRow("allowed with --allow-host") << QByteArray("board.site.lan:PORT") << 503;
    QTest::newRow("another site") << QByteArray("evil.example:PORT") << 421;
    QTest::newRow("another site, no port") << QByteArray("evil.example") << 421;
    QTest::newRow("loopback as a prefix") << QByteArray("127.0.0.1.evil.example:PORT") << 421;
    QTest::newRow("localhost as a suffix") << QByteArray("evil-localhost:PORT") << 421;
    QTest::newRow("another port") << QByteArray("127.0.0.1:1") << 421;
    QTest::newRow("empty") << QByteArray("") << 421;
    QTest::newRow("missing") << QByteArray() << 421;
}

// A page of another site whose name was pointed at 127.0.0.1 names that site in Host: it gets
// 421 and no JSON; so does a request naming no host at all.
void TestBoardNetwork::onlyThisBoardsHostsAreAnswered()
{
    QFETCH(QByteArray, host);
    QFETCH(int, status);
    if (!host.isNull()) {
        host.replace("PORT", QByteArray::number(m_port));
        host.replace("MACHINE", QHostInfo::localHostName().toUtf8());
    }
    for (const QByteArray &path : {QByteArray("/api/today"), QByteArray("/")}) {
        const QByteArray answer = Exchange(m_port, Get(path, host));
        const int expected = status == 421 ? 421 : path == "/" ? 200 : status;
        QCOMPARE(Status(answer), expected);
        QCOMPARE(Body(answer).contains("\"today\":"), path != "/" && status != 421);
    }
}

void TestBoardNetwork::rangesAreIgnored_data()
{
    QTest::addColumn<QByteArray>("range");
    QByteArray many = "bytes=0-";
    for (int i = 1; i < 2600; ++i)
        many += ",0-";
    QTest::newRow("2,600 ranges of everything") << many;
    QTest::newRow("one range") << QByteArray("bytes=0-9");
    QTest::newRow("a suffix") << QByteArray("bytes=-5");
    QTest::newRow("not satisfiable") << QByteArray("bytes=999999-");
}

// Nothing on the board is served in parts: a Range header gets the whole answer once, 200.
void TestBoardNetwork::rangesAreIgnored()
{
    QFETCH(QByteArray, range);
    const QByteArray plain = Exchange(m_port, Get("/", m_self));
    QCOMPARE(Status(plain), 200);
    const QByteArray answer = Exchange(m_port, Get("/", m_self, "Range: " + range + "\r\n"));
    QCOMPARE(Status(answer), 200);
    QCOMPARE(Body(answer), Body(plain));
    const QByteArray json = Exchange(m_port, Get("/api/today", m_self, "Range: " + range + "\r\n"));
    QCOMPARE(Status(json), 503);
    QVERIFY(Body(json).size() < 4096);
}

// 16 clients that send a header line every 300 ms and 50 that connect and send nothing, all
// from one address: a real request from another address is still answered within 2 s, the
// idle ones are closed within about a second and the slow ones within about two (margins for
// the sanitizers).
void TestBoardNetwork::slowAndIdleClientsDoNotHoldTheBoard()
{
    std::vector<int> idle;
    for (int i = 0; i < 50; ++i)
        idle.push_back(Connect(m_port));
    std::vector<int> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(Connect(m_port));
        ::send(slow.back(), "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    }
    for (const int socket : idle)
        QVERIFY(socket >= 0);
    for (const int socket : slow)
        QVERIFY(socket >= 0);
    // The slow clients go on for at most 20 rounds of 300 ms, unless cut off.
    std::atomic<int> cutOff{0};
    std::thread dripping([&] {
        std::vector<bool> open(slow.size(), true);
        for (int round = 0; round < 20 && cutOff < int(slow.size()); ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (size_t i = 0; i < slow.size(); ++i) {
                if (!open[i])
                    continue;
                pollfd watched{slow[i], POLLIN, 0};
                char byte = 0;
                if ((::poll(&watched, 1, 0) > 0 && ::recv(slow[i], &byte, 1, MSG_PEEK) <= 0) ||
                    ::send(slow[i], "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) < 0) {
                    open[i] = false;
                    ++cutOff;
                }
            }
        }
    });

    QTest::qWait(300);
    for (int request = 0; request < 3; ++request) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray answer = Exchange(m_port, Get("/", m_self), 5000, "127.0.0.2");
        const qint64 tookMs = timer.elapsed();
        QCOMPARE(Status(answer), 200);
        QVERIFY2(tookMs < 2000, qPrintable(QStringLiteral("GET / took %1 ms").arg(tookMs)));
    }
    for (const int socket : idle)
        QVERIFY(ClosedWithin(socket, 4000));
    dripping.join();
    QCOMPARE(cutOff.load(), int(slow.size()));
    for (const int socket : idle)
        ::close(socket);
    for (const int socket : slow)
        ::close(socket);
    // And the board answers its own address again once they are gone.
    QCOMPARE(Status(Exchange(m_port, Get("/", m_self))), 200);
}

// What whoever starts the board is told: a password in --url (readable by every user of the
// machine in its command line) ends it with 2, never echoed; a page served beyond loopback is
// said to have no login.
void TestBoardNetwork::startedAsAUserStartsIt()
{
    QProcess withPassword;
    withPassword.start(
        QStringLiteral(KESTRIM_BOARD_PROGRAM),
        {"--url", "postgresql://reader:hunter2@127.0.0.1:1/kestrim", "--listen", "127.0.0.1:0"});
    QVERIFY(withPassword.waitForFinished(kWaitMs));
    QCOMPARE(withPassword.exitCode(), 2);
    const QByteArray said = withPassword.readAllStandardError();
    QVERIFY2(said.contains("holds a password") && !said.contains("hunter2"), said.constData());

    QProcess everywhere;
    everywhere.start(QStringLiteral(KESTRIM_BOARD_PROGRAM),
                     {"--url", "postgresql://reader@127.0.0.1:1/kestrim", "--listen", "0.0.0.0:0"});
    QVERIFY(everywhere.waitForStarted());
    QByteArray warned;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     warned += everywhere.readAllStandardError();
                     return warned.contains("the page has no login");
                 },
                 kWaitMs),
             warned.constData());
    everywhere.terminate();
    QVERIFY(everywhere.waitForFinished(kWaitMs));
    // On loopback, no such warning.
    QVERIFY(!m_board.readAllStandardError().contains("no login"));
}

QTEST_GUILESS_MAIN(TestBoardNetwork)
#include "tst_board_network_posix.moc"
