// One desk two ways: the same thermometer session recorded through the window and through
// `kestrim --record` (no window, its own process) leaves the same day file, warning file and
// index, byte for byte apart from the times of day.
#include "device/portmap.h"
#include "dialogs/resource.h"
#include "reception/frame.h"
#include "recordingprompts.h"
#include "records/recordline.h"
#include "simprocess.h"
#include "window/ckestrimdlg.h"
#include "window/panestatusbar.h"
#include "windowtesting.h"
#include "workingfolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

constexpr int kWait = 10000;
// What the person at the desk does on the thermometer, in body mode: readings, one abnormal.
const QStringList kSession{"36.5", "37.9", "36.8", "38.2", "36.6"};

// The record files of today on COM3, with every time of day blanked.
QMap<QString, QByteArray> RecordFiles(const QString &folder)
{
    const QDate today = QDate::currentDate();
    const QString day = QStringLiteral("TempData/%1/%2/%3")
                            .arg(today.year())
                            .arg(today.month(), 2, 10, QLatin1Char('0'))
                            .arg(today.toString(QStringLiteral("yyyyMMdd")));
    QMap<QString, QByteArray> files;
    for (const QString &name :
         {day + QStringLiteral("-03.txt"), day + QStringLiteral("-warning.txt"),
          QStringLiteral("Ini/") + today.toString(Qt::ISODate) + ".ini"}) {
        QFile file(QDir(folder).filePath(name));
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing>";
        static const QRegularExpression time(QStringLiteral(",\\d\\d:\\d\\d:\\d\\d,"));
        files.insert(name, QString::fromLatin1(bytes).replace(time, ",T,").toLatin1());
    }
    return files;
}

// The simulator has answered the first environment query, so every reading after it carries
// the same environment temperature whoever records it.
bool WaitForEnvironment(SimProcess &sim)
{
    return sim.waitForReceived(EnvironmentQueryFrame(), kWait) &&
           QTest::qWaitFor(
               [&] {
                   const QList<QByteArray> sent = sim.sentFrames();
                   return std::any_of(sent.begin(), sent.end(), [](const QByteArray &frame) {
                       return frame.size() > 3 && frame[3] == char(FrameCode::Environment);
                   });
               },
               kWait);
}

} // namespace

class TestRecordCommand : public QObject {
    Q_OBJECT

private slots:
    void windowAndRecordCommandWriteTheSameFiles();
    void waitsForAThermometerNotThereYet_data();
    void waitsForAThermometerNotThereYet();
    void refusesWhatWaitingCannotMend_data();
    void refusesWhatWaitingCannotMend();
    void closedStandardOutputKeepsRecording();
};

void TestRecordCommand::windowAndRecordCommandWriteTheSameFiles()
{
    // Through the window.
    WorkingFolder windowFolder;
    QVERIFY(windowFolder.isValid());
    {
        SimProcess sim;
        QVERIFY(
            !sim.start({"--mode", "body", "--link", windowFolder.filePath(PortMap::EntryName(3))})
                 .isEmpty());
        auto prompts = std::make_shared<RecordingPrompts>();
        CKestrimDlg window(TestSeams(std::make_shared<Clock>(), prompts));
        window.show();
        window.findChild<QComboBox *>(QString::number(IDC_COMBO_COM))->setCurrentIndex(2);
        window.findChild<QAbstractButton *>(QString::number(IDC_BUTTON_CONNECT))->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            window.findChild<QLabel *>(QString::number(IDC_STATIC_STATUS))->text(),
            QStringLiteral("success"), kWait);
        QVERIFY(WaitForEnvironment(sim));
        QAbstractItemModel *list =
            window.findChild<QTableView *>(QString::number(IDC_LIST_RECORDS))->model();
        for (const QString &reading : kSession) {
            QVERIFY(sim.send(reading));
            QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), kSession.indexOf(reading) + 1, kWait);
        }
        QVERIFY2(prompts->messages.isEmpty(), qPrintable(prompts->messages.join('\n')));
        window.findChild<QAbstractButton *>(QString::number(IDC_BUTTON_CONNECT))->click();
    }

    // Through kestrim --record, in a data folder of its own.
    WorkingFolder recordFolder;
    QVERIFY(recordFolder.isValid());
    SimProcess sim;
    QVERIFY(!sim.start({"--mode", "body", "--link", recordFolder.filePath(PortMap::EntryName(3))})
                 .isEmpty());
    QProcess desk;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRIM_SPEECH"), QStringLiteral("off"));
    desk.setProcessEnvironment(environment);
    desk.start(QStringLiteral(KESTRIM_APP_PATH),
               {"--record", "--port", "COM3", "--data", recordFolder.path()});
    QVERIFY(desk.waitForStarted());
    QByteArray out, err;
    const auto collect = [&] {
        out += desk.readAllStandardOutput();
        err += desk.readAllStandardError();
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     collect();
                     return err.contains("answered");
                 },
                 kWait),
             err.constData());
    QVERIFY(WaitForEnvironment(sim));
    for (const QString &reading : kSession) {
        QVERIFY(sim.send(reading));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         collect();
                         return out.count('\n') == kSession.indexOf(reading) + 1;
                     },
                     kWait),
                 out.constData());
    }
    desk.terminate(); // SIGTERM: the desk closes its port and files and ends cleanly
    QVERIFY(desk.waitForFinished(kWait));
    collect();
    QCOMPARE(desk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desk.exitCode(), 0);
    QVERIFY2(err.contains("stopped; 5 readings today"), err.constData());

    const QMap<QString, QByteArray> byWindow = RecordFiles(windowFolder.path());
    const QMap<QString, QByteArray> byCommand = RecordFiles(recordFolder.path());
    QCOMPARE(byCommand, byWindow);
    for (const QByteArray &bytes : byWindow)
        QVERIFY(!bytes.startsWith("<missing>"));
    // Each reading printed as its record line, and its verdict.
    const QList<QByteArray> printed = out.trimmed().split('\n');
    QCOMPARE(printed.size(), kSession.size());
    QVERIFY2(QRegularExpression(QStringLiteral("^2,\\d\\d:\\d\\d:\\d\\d,37\\.9C,24\\.5C Abnormal$"))
                 .match(QString::fromLatin1(printed.at(1)))
                 .hasMatch(),
             printed.at(1).constData());
}

namespace {

// `kestrim --record` as its own process, silent, in `folder`; its output collected as it comes.
struct Desk {
    QProcess process;
    QByteArray out, err;

    void start(const QString &folder, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRIM_SPEECH"), QStringLiteral("off"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTRIM_APP_PATH),
                      QStringList{"--record", "--data", folder} + arguments);
    }
    void collect()
    {
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
    }
    bool waitForMessage(const QString &text, int timeoutMs = kWait)
    {
        return QTest::qWaitFor(
            [&] {
                collect();
                return QString::fromUtf8(err).contains(text);
            },
            timeoutMs);
    }
};

} // namespace

void TestRecordCommand::waitsForAThermometerNotThereYet_data()
{
    QTest::addColumn<QString>("entry"); // Ports/com4 before the thermometer comes: link or text
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("stopped");
    QTest::newRow("adapter not plugged in, English")
        << "link"
        << "en"
        << "Waiting for the thermometer: Kestrim tries every 2 s"
        << "kestrim: the thermometer on COM4 answered; recording"
        << "kestrim: stopped; 1 readings today";
    QTest::newRow("simulator not started, English")
        << "pipe"
        << "en"
        << "Waiting for the thermometer: Kestrim tries every 2 s"
        << "kestrim: the thermometer on COM4 answered; recording"
        << "kestrim: stopped; 1 readings today";
    QTest::newRow("adapter not plugged in, Chinese") << "link"
                                                     << "zh"
                                                     << "正在等待温度计：每 2 秒重试一次"
                                                     << "kestrim: COM4 上的温度计已应答，开始记录"
                                                     << "kestrim: 已停止；今天共 1 条读数";
    QTest::newRow("simulator not started, Chinese") << "pipe"
                                                    << "zh"
                                                    << "正在等待温度计：每 2 秒重试一次"
                                                    << "kestrim: COM4 上的温度计已应答，开始记录"
                                                    << "kestrim: 已停止；今天共 1 条读数";
}

// Started before its thermometer (a service before the adapter is plugged in, a kiosk before
// the simulator), --record says once that it waits, tries every 2 s, and records when it comes.
// Its messages are its own, in its language: no line of the log, no socket's words.
void TestRecordCommand::waitsForAThermometerNotThereYet()
{
    QFETCH(QString, entry);
    QFETCH(QString, language);
    QFETCH(QString, waiting);
    QFETCH(QString, answered);
    QFETCH(QString, stopped);
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath("Ports"));
    const QString com4 = folder.filePath("Ports/com4");
    const QString pipe =
        QStringLiteral("kestrim-wait-%1-%2").arg(QCoreApplication::applicationPid()).arg(language);
    if (entry == "link") {
        QVERIFY(QFile::link(folder.filePath("no-adapter-yet"), com4));
    } else {
        QFile text(com4);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(("pipe:" + pipe + "\n").toUtf8());
    }

    Desk desk;
    desk.start(folder.path(), {"--port", "COM4", "--language", language});
    QVERIFY(desk.process.waitForStarted());
    QVERIFY2(desk.waitForMessage(waiting), desk.err.constData());
    // Several attempts go by, quietly, and it is still there.
    QTest::qWait(4500);
    desk.collect();
    QCOMPARE(desk.process.state(), QProcess::Running);
    QCOMPARE(QString::fromUtf8(desk.err).count(waiting), 1);

    SimProcess sim;
    QStringList arguments{"--mode", "body", "--link", com4};
    if (entry == "pipe")
        arguments = QStringList{"--pipe", pipe} + arguments;
    QVERIFY(!sim.start(arguments).isEmpty());
    QVERIFY2(desk.waitForMessage(answered), desk.err.constData());
    QVERIFY(WaitForEnvironment(sim));
    QVERIFY(sim.send("36.6"));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     desk.collect();
                     return desk.out.contains('\n');
                 },
                 kWait),
             desk.out.constData());
    // A loss, then the thermometer back: the message names no button the command has.
    QVERIFY(sim.stop());
    const QString lost = language == "zh" ? "连接已断开" : "was disconnected";
    QVERIFY2(desk.waitForMessage(lost), desk.err.constData());
    const QString afterLoss = QString::fromUtf8(desk.err).section(lost, 1);
    QVERIFY2(afterLoss.contains(language == "zh" ? "按 Ctrl+C 结束" : "Ctrl+C ends it"),
             qPrintable(afterLoss));
    desk.process.terminate();
    QVERIFY(desk.process.waitForFinished(kWait));
    desk.collect();
    QCOMPARE(desk.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desk.process.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(desk.err).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains(answered), desk.err.constData());
    QCOMPARE(lines.last(), stopped);
    const QString err = QString::fromUtf8(desk.err);
    for (const char *foreign : {"kestrim.", "QLocalSocket", "Disconnect", "断开设备"})
        QVERIFY2(!err.contains(foreign), qPrintable(err));
    // Every message line is the command's own: "kestrim: " first, or the second line of one.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith("kestrim: ") ||
                     (i > 0 && lines[i - 1].startsWith("kestrim: ")),
                 qPrintable(lines[i]));
}

void TestRecordCommand::refusesWhatWaitingCannotMend_data()
{
    QTest::addColumn<QString>("entry"); // what Ports/com4 names; "@" stands for the data folder
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("said"); // the first line on standard error
    QTest::newRow("a regular file, English")
        << "@/not-a-port"
        << "en"
        << "kestrim: COM4 (Ports/com4 → @/not-a-port (not a serial port)) cannot be opened: not "
           "a serial port";
    QTest::newRow("/dev/null, English")
        << "/dev/null"
        << "en"
        << "kestrim: COM4 (Ports/com4 → /dev/null (not a serial port)) cannot be opened: not a "
           "serial port";
    QTest::newRow("/dev/null, Chinese")
        << "/dev/null"
        << "zh"
        << "kestrim: 无法打开 COM4 (Ports/com4 → /dev/null (not a serial port))：not a serial port";
}

// What cannot change by waiting (an entry naming something that is no serial port) still ends
// the command at once with status 1, and says why.
void TestRecordCommand::refusesWhatWaitingCannotMend()
{
    QFETCH(QString, entry);
    QFETCH(QString, language);
    QFETCH(QString, said);
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath("Ports"));
    QFile plain(folder.filePath("not-a-port"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile text(folder.filePath("Ports/com4"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QString(entry).replace(u'@', folder.path()).toUtf8() + "\n");
    text.close();
    Desk desk;
    desk.start(folder.path(), {"--port", "COM4", "--language", language});
    QVERIFY(desk.process.waitForFinished(kWait));
    desk.collect();
    QCOMPARE(desk.process.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(desk.err).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), desk.err.constData());
    QCOMPARE(lines.first(), said.replace(u'@', folder.path()));
}

// kestrim --record | head -n 1: the reader of the printed lines goes away after the first.
// Recording goes on, every reading is stored, and it still ends cleanly when told to.
void TestRecordCommand::closedStandardOutputKeepsRecording()
{
#ifdef Q_OS_WIN
    QSKIP("a closed pipe is a POSIX signal");
#else
    if (!QFile::exists(QStringLiteral("/bin/bash")) ||
        !QFile::exists(QStringLiteral("/usr/bin/head")))
        QSKIP("needs bash and head");
    WorkingFolder folder;
    QVERIFY(folder.isValid());
    SimProcess sim;
    QVERIFY(!sim.start({"--mode", "body", "--link", folder.filePath("Ports/com7")}).isEmpty());
    // As a shell runs it: standard output into head, which ends after one line. The shell
    // tells the desk's process number (it leads the pipeline's process group) and, at the end,
    // how it ended (pipefail: the desk's status, unless it is 0).
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTRIM_SPEECH"), QStringLiteral("off"));
    environment.insert(QStringLiteral("HEAD_OUT"), folder.filePath(QStringLiteral("head.txt")));
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("/bin/bash"),
                {"-c",
                 "set -m -o pipefail; \"$@\" | /usr/bin/head -n 1 > \"$HEAD_OUT\" & "
                 "echo \"desk $(jobs -p)\" >&2; wait %1; echo \"ended $?\" >&2",
                 "bash", QStringLiteral(KESTRIM_APP_PATH), "--record", "--port", "7", "--data",
                 folder.path()});
    QVERIFY(shell.waitForStarted());
    QByteArray err;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     err += shell.readAllStandardError();
                     return err.contains("answered");
                 },
                 kWait),
             err.constData());
    static const QRegularExpression deskLine(QStringLiteral("desk (\\d+)"));
    const qint64 desk = deskLine.match(QString::fromLatin1(err)).captured(1).toLongLong();
    QVERIFY(desk > 0);
    QVERIFY(WaitForEnvironment(sim));
    const QDate today = QDate::currentDate();
    const QString dayFile = folder.filePath(QStringLiteral("TempData/%1/%2/%3-07.txt")
                                                .arg(today.year())
                                                .arg(today.month(), 2, 10, QLatin1Char('0'))
                                                .arg(today.toString(QStringLiteral("yyyyMMdd"))));
    for (int reading = 1; reading <= 4; ++reading) {
        QVERIFY(sim.send(QStringLiteral("36.%1").arg(reading)));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         err += shell.readAllStandardError();
                         return LoadRecordRows(dayFile).size() == reading;
                     },
                     kWait),
                 qPrintable(QStringLiteral("reading %1 not recorded").arg(reading)));
        if (reading == 1) {
            // head has its line; it ends a moment after writing it.
            QVERIFY(QTest::qWaitFor(
                [&] { return QFileInfo(folder.filePath(QStringLiteral("head.txt"))).size() > 0; },
                kWait));
            QTest::qWait(500);
        }
    }
    QVERIFY(::kill(pid_t(desk), SIGTERM) == 0);
    QVERIFY(shell.waitForFinished(kWait));
    err += shell.readAllStandardError();
    QVERIFY2(err.contains("ended 0"), err.constData());
    QVERIFY2(err.contains("standard output was closed"), err.constData());
    QVERIFY2(err.contains("stopped; 4 readings today"), err.constData());
    QFile head(folder.filePath(QStringLiteral("head.txt")));
    QVERIFY(head.open(QIODevice::ReadOnly));
    QVERIFY(head.readAll().startsWith("1,"));
#endif
}

QTEST_MAIN(TestRecordCommand)
#include "tst_record_command.moc"
