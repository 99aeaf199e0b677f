// kestrim-board's memory when the store holds huge texts: 200 abnormal readings today whose
// desk names are 200 KB each (what any desk, or anyone with the desks' role, can store). The
// board's reader and HTTP server run in this process against a private PostgreSQL; 40
// requests for /api/today come 8 at a time. Measures the process's resident size before, its
// peak while the rows are there, and its size after the rows are gone and read again; and the
// size and time of the answer.
#include "boardbench.h"
#include "boardreader.h"
#include "boardserver.h"
#include "centralschema.h"
#include "pgcluster.h"
#include "pgconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <httplib.h>

#include <thread>
#include <vector>

namespace {

constexpr int kRows = 200;
constexpr int kNameBytes = 200 * 1024;

// VmRSS or VmHWM of this process, in MB.
double StatusMb(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Resets the peak (VmHWM) to the size now.
void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool Run(PgConnection &connection, const QString &sql)
{
    if (connection.run(sql))
        return true;
    qWarning().noquote() << sql.left(200) << connection.error();
    return false;
}

// 40 requests, 8 at a time; the largest answer and the slowest request.
std::pair<size_t, qint64> Requests(int port)
{
    size_t largest = 0;
    qint64 slowest = 0;
    std::mutex mutex;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> clients;
        for (int i = 0; i < 8; ++i)
            clients.emplace_back([&, round] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(30);
                QElapsedTimer timer;
                timer.start();
                const httplib::Result result = client.Get("/api/today");
                const std::lock_guard lock(mutex);
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                    std::fprintf(stderr, "round %d: %lld ms, %s\n", round, qint64(timer.elapsed()),
                                 result ? "answered" : httplib::to_string(result.error()).c_str());
                slowest = std::max(slowest, timer.elapsed());
                if (result)
                    largest = std::max(largest, result->body.size());
            });
        for (std::thread &client : clients)
            client.join();
    }
    return {largest, slowest};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    PgCluster server;
    CentralSettings owner;
    if (!StartBoardDatabase(server, owner))
        return 1;
    PgConnection connection(owner, QStringLiteral("bench"));
    if (!OpenCurrent(connection))
        return 1;

    BoardReader reader(owner, BoardReader::DefaultClock(), 500);
    BoardServer board(reader);
    QString error;
    if (!board.bind(QStringLiteral("127.0.0.1"), 0, {}, &error))
        return 1;
    reader.start();
    board.start();
    while (!reader.today().known)
        QThread::msleep(50);
    const auto [smallBytes, smallSlowest] = Requests(board.port());
    const double before = StatusMb("VmRSS");

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    if (!Run(connection,
             QStringLiteral(
                 "INSERT INTO readings (installation, desk, port, day, quantity, taken_at, value,"
                 " unit, environment, environment_unit, abnormal)"
                 " SELECT md5('desk ' || n)::uuid, repeat(chr(65 + n % 26), %1), 1,"
                 " CAST('%2' AS date), n, CAST('%2' AS date) + make_interval(secs => n), 38.5,"
                 " 'C', 24.5, 'C', true FROM generate_series(1, %3) AS n")
                 .arg(kNameBytes)
                 .arg(today)
                 .arg(kRows)))
        return 1;
    QThread::msleep(1500); // the reader reads them
    ResetPeak();
    const auto [bytes, slowest] = Requests(board.port());
    const double peak = StatusMb("VmHWM");
    const double during = StatusMb("VmRSS");

    if (!Run(connection, QStringLiteral("DELETE FROM readings")))
        return 1;
    QThread::msleep(1500);
    Requests(board.port());
    QThread::msleep(1500);
    const double after = StatusMb("VmRSS");

    out << "an empty day: /api/today " << smallBytes << " bytes, slowest of 40 requests "
        << smallSlowest << " ms\n";
    out << kRows << " desks named " << kNameBytes / 1024 << " KB each: /api/today " << bytes / 1024
        << " KB, slowest of 40 requests " << slowest << " ms\n";
    out << QStringLiteral("resident: %1 MB before, peak %2 MB and %3 MB with the rows, %4 MB "
                          "after they are gone\n")
               .arg(before, 0, 'f', 1)
               .arg(peak, 0, 'f', 1)
               .arg(during, 0, 'f', 1)
               .arg(after, 0, 'f', 1);
    board.stop();
    return 0;
}
