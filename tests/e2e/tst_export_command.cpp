// `kestrim --export` as scripts run it: the real program as its own process in a working folder
// of records, with no display at all (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM). Its exit
// status, its one-line message and the file it writes (or does not) are checked, the CSV and
// TXT byte for byte, the report through poppler and the workbook through openpyxl.
#include "reportreaders.h"
#include "testfiles.h"
#include "workingfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/prctl.h>
#endif

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

const QString kFixture = QStringLiteral(KESTRIM_REPORT_FIXTURE);

// 30 November on COM3.
const QByteArray kNovember30("1,09:00:00,36.5C,21.0C\r\n2,09:01:00,36.7C,21.0C\r\n");

QString DayFile(QDate day, int port)
{
    return day.toString(QStringLiteral("'TempData/'yyyy'/'MM'/'yyyyMMdd")) +
           QStringLiteral("-%1.txt").arg(port, 2, 10, QLatin1Char('0'));
}

struct Run {
    int status = -1;
    QStringList messages; // the lines on standard error
    QString output;       // standard output
};

// Runs kestrim in `folder`, with no display and no $KESTRIM_HOME unless `home` is given; with
// a runtime folder of its own unless `runtime` is false (as under cron).
Run Kestrim(const QString &folder, const QStringList &arguments, const QString &home = {},
            bool runtime = true, const std::function<void()> &inChild = {})
{
    QProcess process;
#ifdef Q_OS_UNIX
    if (inChild)
        process.setChildProcessModifier(inChild);
#else
    Q_UNUSED(inChild);
#endif
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KESTRIM_HOME"})
        environment.remove(QString::fromLatin1(name));
    if (!home.isEmpty())
        environment.insert(QStringLiteral("KESTRIM_HOME"), home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (runtime)
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/.runtime"));
    QDir(folder).mkdir(QStringLiteral(".runtime"));
    QFile::setPermissions(folder + QStringLiteral("/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(KESTRIM_APP_PATH), arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    // A Windows program's text streams end their lines with "\r\n".
    for (QString line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            run.messages.append(line);
    }
    return run;
}

} // namespace

class TestExportCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exports_data();
    void exports();
    void reportAndWorkbook();
    void readsTheDataFolder_data();
    void readsTheDataFolder();
    void portDevice_data();
    void portDevice();
    void refusedTargets_data();
    void refusedTargets();
    void exportsArePrivate();
    void missingDataFolder_data();
    void missingDataFolder();
    void failureIsOneCleanLine_data();
    void failureIsOneCleanLine();
    void unreadableDayFileIsSaidSo();

private:
    std::unique_ptr<WorkingFolder> m_dir;
};

// 8 December on COM3 (123 readings, two abnormal) and on COM1; 30 November on COM3; an empty day
// file on 1 December; today on COM2.
void TestExportCommand::init()
{
    m_dir = std::make_unique<WorkingFolder>();
    QVERIFY(m_dir->isValid());
    WriteFile(DayFile(QDate(2026, 12, 8), 3), ReadFile(kFixture + "/20261208-03.txt"));
    WriteFile("TempData/2026/12/20261208-warning.txt",
              ReadFile(kFixture + "/20261208-warning.txt"));
    WriteFile(DayFile(QDate(2026, 12, 8), 1), "1,10:00:00,36.6C,23.5C\r\n");
    WriteFile(DayFile(QDate(2026, 11, 30), 3), kNovember30);
    WriteFile(DayFile(QDate(2026, 12, 1), 3), "");
    WriteFile(DayFile(QDate::currentDate(), 2), "1,09:00:00,36.5C,21.0C\r\n");
}

void TestExportCommand::cleanup()
{
    m_dir.reset();
}

void TestExportCommand::exports_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes"); // of out.*; "<missing>": nothing written
    QTest::addColumn<QString>("message");  // the first line on standard error, if any
    const QByteArray missing("<missing>");
    QTest::newRow("today, the one port, CSV")
        << QStringList{"--export", "out.csv"} << 0
        << QByteArray("Quantity,Test Time,Test Value,Envrionment Temp.\r1,09:00:00,36.5C,21.0C\r")
        << "";
    QTest::newRow("a day as TXT, ending in capitals")
        << QStringList{"--export", "out.TXT", "--day", "2026-11-30"} << 0
        << kNovember30 // the day file as it is
        << "";
    QTest::newRow("Chinese CSV")
        << QStringList{"--export", "out.csv", "--day", "2026-11-30", "--language", "zh"} << 0
        << QByteArray("数量,测试时间,测量数值,环境温度\r1,09:00:00,36.5C,21.0C\r2,09:01:00,36.7C,"
                      "21.0C\r")
        << "";
    QTest::newRow("a range of one port as CSV")
        << QStringList{"--export", "out.csv",    "--from", "2026-11-01",
                       "--to",     "2026-12-31", "--port", "COM1"}
        << 0
        << QByteArray("Date,Port,Quantity,Test Time,Test Value,Envrionment Temp.,Abnormal\r"
                      "2026-12-08,COM1,1,10:00:00,36.6C,23.5C,FALSE\r")
        << "";
    QTest::newRow("several ports that day")
        << QStringList{"--export", "out.pdf", "--day", "2026-12-08"} << 2 << missing
        << "kestrim: 2026-12-08 has records on COM1, COM3; choose one with --port";
    QTest::newRow("no day file that day")
        << QStringList{"--export", "out.pdf", "--day", "2026-12-02"} << 1 << missing
        << "kestrim: no records on 2026-12-02";
    QTest::newRow("an empty day file") << QStringList{"--export", "out.xlsx", "--day", "2026-12-01"}
                                       << 1 << missing << "kestrim: no records on 2026-12-01";
    QTest::newRow("not on that port")
        << QStringList{"--export", "out.csv", "--day", "2026-11-30", "--port", "2"} << 1 << missing
        << "kestrim: no records on 2026-11-30 on COM2";
    QTest::newRow("a range without records")
        << QStringList{"--export", "out.xlsx", "--from", "2026-10-01", "--to", "2026-10-31"} << 1
        << missing << "kestrim: no records from 2026-10-01 to 2026-10-31";
    QTest::newRow("unknown ending") << QStringList{"--export", "out.doc"} << 2 << missing
                                    << "kestrim: --export \"out.doc\" does not end in .txt, "
                                       ".csv, .pdf or .xlsx";
    QTest::newRow("an ending without its dot")
        << QStringList{"--export", "reportpdf"} << 2 << missing
        << "kestrim: --export \"reportpdf\" does not end in .txt, .csv, .pdf or .xlsx";
    QTest::newRow("not a date") << QStringList{"--export", "out.csv", "--day", "2026-13-01"} << 2
                                << missing
                                << "kestrim: --day \"2026-13-01\" is not a date like 2026-12-09";
    QTest::newRow("a range as TXT")
        << QStringList{"--export", "out.txt", "--from", "2026-11-30", "--to", "2026-12-08"} << 2
        << missing << "kestrim: a range of days is exported as .csv, .pdf or .xlsx";
    QTest::newRow("a range with --summary")
        << QStringList{"--export", "out.pdf",    "--from",   "2026-11-30",
                       "--to",     "2026-12-08", "--summary"}
        << 2 << missing << "kestrim: --abnormal-only and --summary are for a day's .pdf report";
    QTest::newRow("--abnormal-only and --summary")
        << QStringList{"--export", "out.pdf", "--abnormal-only", "--summary"} << 2 << missing
        << "kestrim: --abnormal-only or --summary, not both";
    QTest::newRow("--summary of a workbook")
        << QStringList{"--export", "out.xlsx", "--summary"} << 2 << missing
        << "kestrim: --abnormal-only and --summary are for a day's .pdf report";
    QTest::newRow("--from without --to")
        << QStringList{"--export", "out.csv", "--from", "2026-11-30"} << 2 << missing
        << "kestrim: --from and --to go together";
    QTest::newRow("--day without --export")
        << QStringList{"--day", "2026-11-30"} << 2 << missing << "kestrim: --day needs --export";
}

void TestExportCommand::exports()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const Run run = Kestrim(m_dir->path(), arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.messages.value(0), message);
    // A day or range with nothing in it is said in one line.
    if (status == 1)
        QCOMPARE(run.messages.size(), 1);
    const QString out = arguments.value(arguments.indexOf("--export") + 1, "out.csv");
    QCOMPARE(ReadFile(m_dir->filePath(out)), bytes);
}

// The report and the workbook written without a display, read back by poppler and openpyxl.
void TestExportCommand::reportAndWorkbook()
{
    const QString python = PythonWithOpenpyxl();
    if (!HavePoppler() || python.isEmpty())
        QSKIP("poppler-utils or python3-openpyxl is missing");
    Run run = Kestrim(m_dir->path(), {"--export", "day.pdf", "--day", "2026-12-08", "--port", "3",
                                      "--language", "zh"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'\n')));
    const QStringList lines = PdfLines(m_dir->filePath("day.pdf"));
    QVERIFY2(lines.value(0) == "测温日报 2026-12-08", qPrintable(lines.mid(0, 4).join(u'\n')));
    QVERIFY(lines.value(1).startsWith("串口：COM3 工位："));
    // One reading of the day is in Fahrenheit; the report is in the unit of the others.
    // Recorded before the day's settings were kept: the limit is said to be unknown.
    QCOMPARE(lines.value(2), QStringLiteral("报警上限：未记录"));
    QVERIFY2(lines.value(3).startsWith("读数：123 异常：2 最高：38.6 °C 最低：36.2 °C"),
             qPrintable(lines.value(3)));
    QVERIFY(lines.contains("103 14:48:24 38.6 °C 23.5 °C 异常"));
    QVERIFY(lines.last().endsWith("第 3 页，共 3 页"));

    run = Kestrim(m_dir->path(),
                  {"--export", "range.xlsx", "--from", "2026-11-30", "--to", "2026-12-08"});
    QCOMPARE(run.status, 0);
    QStringList sheets;
    for (const QJsonValue &sheet : WorkbookSheets(python, m_dir->filePath("range.xlsx")))
        sheets.append(sheet[QStringLiteral("name")].toString() + u' ' +
                      QString::number(sheet[QStringLiteral("rows")].toArray().size()));
    QCOMPARE(sheets,
             (QStringList{"Summary 5", "All readings 127", "2026-11-30 COM3 3", "2026-12-01 COM3 1",
                          "2026-12-08 COM1 2", "2026-12-08 COM3 124"}));
}

void TestExportCommand::readsTheDataFolder_data()
{
    QTest::addColumn<bool>("byEnvironment"); // the data folder as $KESTRIM_HOME, else --data
    QTest::newRow("--data") << false;
    QTest::newRow("KESTRIM_HOME") << true;
}

// Given from another folder, the export reads the records of the data folder, as the window
// would, and writes the file where the command was given.
void TestExportCommand::readsTheDataFolder()
{
    QFETCH(bool, byEnvironment);
    QTemporaryDir elsewhere;
    QStringList arguments{"--export", "out.csv", "--day", "2026-11-30"};
    if (!byEnvironment)
        arguments << "--data" << m_dir->path();
    const Run run = Kestrim(elsewhere.path(), arguments, byEnvironment ? m_dir->path() : QString());
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'\n')));
    QCOMPARE(run.status, 0);
    QCOMPARE(ReadFile(elsewhere.filePath("out.csv")),
             QByteArray("Quantity,Test Time,Test Value,Envrionment Temp.\r"
                        "1,09:00:00,36.5C,21.0C\r2,09:01:00,36.7C,21.0C\r"));
    QVERIFY(!QFile::exists(m_dir->filePath("out.csv")));
}

// `kestrim --port COMn --device`, which run.sh asks for the first port that names nothing.
void TestExportCommand::portDevice_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device"); // "@" stands for the working folder
    QTest::newRow("no entry, first USB adapter") << "COM1"
                                                 << "/dev/ttyUSB0";
    QTest::newRow("no entry, second ACM modem") << "com12"
                                                << "/dev/ttyACM1";
    // A link is printed as the device it names, not as its own path.
    QTest::newRow("a link, even a dangling one") << "COM4"
                                                 << "/nonexistent/pts/9";
    QTest::newRow("a link to a relative name") << "COM7"
                                               << "@/Ports/by-id/adapter-7";
    QTest::newRow("a text naming a local socket") << "5"
                                                  << "pipe:kestrim-com5";
    // Printed as one line of what the text holds: no escape sequence reaches the terminal.
    QTest::newRow("control characters, escaped") << "6"
                                                 << "pipe:a\\x1b[2Jb\\x07\\tc\\\\d";
}

void TestExportCommand::portDevice()
{
#ifdef Q_OS_WIN
    QSKIP("the default devices and links here are Linux ones");
#endif
    QFETCH(QString, port);
    QFETCH(QString, device);
    QVERIFY(QDir().mkpath("Ports"));
    QVERIFY(QFile::link("/nonexistent/pts/9", "Ports/com4"));
    QVERIFY(QFile::link("by-id/adapter-7", "Ports/com7"));
    WriteFile("Ports/com5", "pipe:kestrim-com5\r\n");
    WriteFile("Ports/com6", "pipe:a\x1b[2Jb\x07\tc\\d\r\n");
    const Run run = Kestrim(m_dir->path(), {"--port", port, "--device"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'\n')));
    QCOMPARE(run.output, device.replace(u'@', m_dir->path()) + u'\n');
}

// An export is written only onto a regular file or a new one: never through a symbolic link
// (the file it names stays as it was), never onto a named pipe (which would wait for a reader)
// or a folder. It exits 1, says why in one line, and leaves nothing behind.
void TestExportCommand::refusedTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    const QString link = QStringLiteral("it is a symbolic link; an export is never written "
                                        "through one");
    const QString special =
        QStringLiteral("it is not a regular file (a named pipe, a socket or a device)");
    QTest::newRow("link to a file, CSV") << "link"
                                         << "out.csv" << link;
    QTest::newRow("link to a file, PDF") << "link"
                                         << "out.pdf" << link;
    QTest::newRow("link to a file, TXT") << "link"
                                         << "out.txt" << link;
    QTest::newRow("dangling link") << "dangling"
                                   << "out.csv" << link;
    QTest::newRow("named pipe, PDF") << "fifo"
                                     << "out.pdf" << special;
    QTest::newRow("named pipe, workbook") << "fifo"
                                          << "out.xlsx" << special;
    QTest::newRow("folder") << "folder"
                            << "out.csv" << QStringLiteral("it is a folder");
}

void TestExportCommand::refusedTargets()
{
#ifdef Q_OS_WIN
    QSKIP("links and named pipes of the file system are POSIX ones");
#else
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("someone-elses.txt");
    const QString nowhere = elsewhere.filePath("not-yet");
    if (kind == "link") {
        WriteFile(victim, "kept\n");
        QVERIFY(QFile::link(victim, target));
    } else if (kind == "dangling") {
        QVERIFY(QFile::link(nowhere, target));
    } else if (kind == "fifo") {
        QVERIFY(::mkfifo(qPrintable(target), 0600) == 0);
    } else {
        QVERIFY(QDir().mkdir(target));
    }
    QDir().mkdir(".runtime");
    const QStringList before = QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const Run run = Kestrim(m_dir->path(), {"--export", target, "--day", "2026-11-30"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.messages,
             QStringList("kestrim: " + m_dir->filePath(target) +
                         " could not be written: " + reason + ". Nothing was exported."));
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    const QFileInfo info(target);
    if (kind == "link" || kind == "dangling")
        QVERIFY(info.isSymLink());
    if (kind == "link")
        QCOMPARE(ReadFile(victim), QByteArray("kept\n"));
    if (kind == "dangling")
        QVERIFY(!QFile::exists(nowhere));
    if (kind == "fifo") {
        struct stat status {};
        QVERIFY(::lstat(qPrintable(target), &status) == 0 && S_ISFIFO(status.st_mode));
    }
#endif
}

// Health data: an export is its user's alone (0600), and so is a data folder a command makes
// (0700), whatever the umask it was started with.
void TestExportCommand::exportsArePrivate()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX permissions");
#else
    const QString fresh = m_dir->filePath("fresh/data");
    const mode_t previous = ::umask(022);
    Run run = Kestrim(m_dir->path(), {"--export", "out.csv", "--day", "2026-11-30"});
    const Run made = Kestrim(m_dir->path(), {"--port", "COM1", "--device", "--data", fresh});
    ::umask(previous);
    QCOMPARE(run.status, 0);
    QCOMPARE(QFileInfo("out.csv").permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(made.status, 0);
    QVERIFY(QFileInfo(fresh).isDir());
    QCOMPARE(QFileInfo(fresh).permissions() & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
#endif
}

void TestExportCommand::missingDataFolder_data()
{
    QTest::addColumn<bool>("byEnvironment"); // the data folder as $KESTRIM_HOME, else --data
    QTest::addColumn<QStringList>("what");
    const QStringList day{"--export", "out.pdf", "--day", "2026-11-30"};
    const QStringList range{"--export", "out.xlsx", "--from", "2026-11-01", "--to", "2026-11-30"};
    QTest::newRow("--data, a day") << false << day;
    QTest::newRow("--data, a range") << false << range;
    QTest::newRow("KESTRIM_HOME, a day") << true << day;
    QTest::newRow("KESTRIM_HOME, a range") << true << range;
}

// A mistyped data folder is said as that: an export reads records and never makes a data
// folder, nor answers "no records" from an empty one.
void TestExportCommand::missingDataFolder()
{
    QFETCH(bool, byEnvironment);
    QFETCH(QStringList, what);
    const QString typo = m_dir->filePath("Deks2"); // the records are in m_dir
    QStringList arguments = what;
    if (!byEnvironment)
        arguments << "--data" << typo;
    const Run run = Kestrim(m_dir->path(), arguments, byEnvironment ? typo : QString());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.messages, QStringList("kestrim: the data folder " +
                                       QDir::toNativeSeparators(typo) + " does not exist"));
    QVERIFY(!QFileInfo::exists(typo));
    QVERIFY(!QFileInfo::exists(what.at(1)));
}

void TestExportCommand::failureIsOneCleanLine_data()
{
    QTest::addColumn<bool>("runtime"); // XDG_RUNTIME_DIR set, or not (as under cron)
    QTest::newRow("runtime folder") << true;
    QTest::newRow("no runtime folder") << false;
}

// Each failure is one line of its own on standard error, sentences apart, with no line of the
// log (nor of Qt) before it; and an export, even of a desk that sends to a central server,
// makes none of the central store's files.
void TestExportCommand::failureIsOneCleanLine()
{
    QFETCH(bool, runtime);
    WriteFile("Kestrim.ini", "[central]\nurl=postgresql://kestrim:Pw123secret@db.invalid/kestrim\n"
                             "desk=Gate 2\n");
    const QStringList before = QDir().entryList(QDir::Files | QDir::Hidden);
    Run run =
        Kestrim(m_dir->path(), {"--export", "missing/out.csv", "--day", "2026-11-30"}, {}, runtime);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messages[0].startsWith(
                 "kestrim: " + QDir::toNativeSeparators(m_dir->filePath("missing/out.csv")) +
                 " could not be written: "),
             qPrintable(run.messages[0]));
    QVERIFY2(run.messages[0].endsWith(". Nothing was exported."), qPrintable(run.messages[0]));

    run = Kestrim(m_dir->path(), {"--export", "day.csv", "--day", "2026-11-30"}, {}, runtime);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'\n')));
    run = Kestrim(m_dir->path(), {"--export", "day.pdf", "--day", "2026-11-30"}, {}, runtime);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.messages.isEmpty(), qPrintable(run.messages.join(u'\n')));
    if (HavePoppler())
        QVERIFY(PdfLines("day.pdf").join(u' ').contains("Desk: Gate 2"));
    QStringList expected = before + QStringList{"day.csv", "day.pdf"};
    expected.sort();
    QStringList after = QDir().entryList(QDir::Files | QDir::Hidden);
    after.sort();
    QCOMPARE(after, expected);
}

// A day file that is there but cannot be read (its permissions taken away) is said as that,
// not as a day without records. Run as root, the command runs without the right to override
// file permissions.
void TestExportCommand::unreadableDayFileIsSaidSo()
{
#ifndef Q_OS_LINUX
    QSKIP("file permissions and capabilities are Linux's");
#else
    const QString day = DayFile(QDate(2026, 11, 30), 3);
    QVERIFY(QFile::setPermissions(day, QFile::WriteOwner));
    const Run run =
        Kestrim(m_dir->path(), {"--export", "out.csv", "--day", "2026-11-30"}, {}, true, [] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
    QCOMPARE(run.status, 1);
    QCOMPARE(run.messages, QStringList{"kestrim: The day file " + QDir::toNativeSeparators(day) +
                                       " could not be read: Permission denied. Nothing was "
                                       "exported."});
    QVERIFY(!QFileInfo::exists("out.csv"));
#endif
}

QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_export_command.moc"
