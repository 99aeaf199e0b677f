// PostgreSQL's client library is mapped only once a desk names a server: a desk without one
// starts, takes readings and opens its history without it; a connection loads it.
#include "centralsettings.h"
#include "historywindow/historywindow.h"
#include "manualclock.h"
#include "pgconnection.h"
#include "recordingprompts.h"
#include "window/ckestrimdlg.h"
#include "windowtesting.h"
#include "workingfolder.h"

#include <QAction>
#include <QFile>
#include <QTcpServer>
#include <QTest>

namespace {

bool LibPqMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libpq.so");
}

} // namespace

class TestLibPqLoading : public QObject {
    Q_OBJECT

private slots:
    void deskWithoutAServerNeverLoadsIt();
    void connectionLoadsIt();
};

void TestLibPqLoading::deskWithoutAServerNeverLoadsIt()
{
    QVERIFY(!LibPqMapped());
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 9), QTime(8, 30)));
    auto prompts = std::make_shared<RecordingPrompts>();
    CKestrimDlg window(TestSeams(clock, prompts));
    window.show();
    window.OnTimer(CKestrimDlg::kClockTimer);
    Receive(window, BuildFrame(FrameCode::Settings, QByteArray::fromHex("0001770102000001")));
    Receive(window, BuildFrame(FrameCode::Measurement, QByteArray::fromHex("6D01")));
    QCOMPARE(window.dayRecords().recordCount(), quint64(1));
    window.findChild<QAction *>(QStringLiteral("history"))->trigger();
    QVERIFY(!LibPqMapped());
}

// A server that is not there: the connection fails as a connection, not as a missing library.
void TestLibPqLoading::connectionLoadsIt()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    CentralSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.user = QStringLiteral("desk");
    settings.database = QStringLiteral("kestrim");
    settings.answerLimitMs = 3000;
    PgConnection connection(settings, QStringLiteral("sender"));
    QVERIFY(!connection.open());
    QVERIFY2(!connection.error().contains(QStringLiteral("could not be loaded")),
             qPrintable(connection.error()));
    QVERIFY(LibPqMapped());
}

QTEST_MAIN(TestLibPqLoading)
#include "tst_libpq_loading_posix.moc"
