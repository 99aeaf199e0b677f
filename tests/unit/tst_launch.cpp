// What is remembered between runs (Kestrim.ini) and what the command line asks for.
#include "commandline.h"
#include "datafolder.h"
#include "preferences.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The slots call the free functions of the three included headers directly, and the ones that
// touch files work inside a QTemporaryDir, which deletes its folder when it goes out of scope.
class TestLaunch : public QObject {
    Q_OBJECT

private slots:
    void preferencesRoundTrip();
    // A _data slot builds the table of rows; QTest then runs the slot of the same name once per
    // row, and QFETCH and QTEST read the columns by name.
    void preferencesFallBackToDefaults_data();
    void preferencesFallBackToDefaults();
    void commandLine_data();
    void commandLine();
    void dataFolderOption();
    void dataFolder_data();
    void dataFolder();
    void dataFolderIsMadeAndEntered();
};

// Saves a filled-in Preferences, loads it back and compares the whole structs, so any field that
// is not written or not read back fails the comparison; QCOMPARE needs Preferences to have
// operator==.
void TestLaunch::preferencesRoundTrip()
{
    QTemporaryDir dir;
    // kPreferencesFile is only a file name; joining it to the temporary folder puts the file where
    // QTemporaryDir removes it afterwards.
    const QString path = dir.filePath(kPreferencesFile);
    Preferences chosen;
    chosen.port = 7;
    chosen.machineType = MachineType::R9;
    chosen.speechRate = -4;
    chosen.speechVolume = 35;
    chosen.language = Language::Chinese;
    chosen.windowPosition = QPoint(120, 64);
    // QVERIFY stops the test here if saving fails, before the load would read a file that was
    // never written.
    QVERIFY(SavePreferences(path, chosen));
    QCOMPARE(LoadPreferences(path), chosen);
    // The file keeps the numbers earlier versions wrote and read: 0 R9, 0 Chinese.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // Lines end as the system's do (\r\n on Windows).
    text.replace("\r\n", "\n");
    // The trailing newline makes each match end at the value, so a line such as model=01 does not
    // pass; the whole file text is printed if the check fails.
    QVERIFY2(text.contains("model=0\n") && text.contains("language=0\n"), text.constData());
}

void TestLaunch::preferencesFallBackToDefaults_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all
    QTest::addColumn<Preferences>("expected");
    Preferences defaults;
    // With an empty file column, preferencesFallBackToDefaults writes nothing, so LoadPreferences
    // is given a path that does not exist.
    QTest::newRow("no file") << QByteArray() << defaults;
    static const char garbage[] = "\x00\xff\xfe garbage [[[ = =\n";
    // The length is passed explicitly, so the leading zero byte does not cut the array short;
    // subtracting one drops only the string's terminating zero.
    QTest::newRow("not an ini file") << QByteArray(garbage, sizeof garbage - 1) << defaults;
    // Every key in this row holds a value that LoadPreferences is expected to reject, so the
    // loaded result must equal a default Preferences; the section headers show which section each
    // key is stored under.
    QTest::newRow("values out of range")
        << QByteArray("[device]\nport=42\nmodel=7\n[speech]\nrate=99\nvolume=-1\n"
                      "[window]\nlanguage=2\nposition=nowhere\n")
        << defaults;
    // Only speechVolume differs from the defaults: volume=55 is kept, while rate=fast and
    // port=COM3 are each dropped on their own, so one bad key does not throw away the rest of the
    // file.
    Preferences partly;
    partly.speechVolume = 55;
    QTest::newRow("one good value among bad ones")
        << QByteArray("[speech]\nvolume=55\nrate=fast\n[device]\nport=COM3\n") << partly;
}

void TestLaunch::preferencesFallBackToDefaults()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(kPreferencesFile);
    // An empty row value stands for "no file", so nothing is written and LoadPreferences sees a
    // path that does not exist.
    if (!file.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    // QTEST compares the loaded struct with the "expected" column of the current row.
    QTEST(LoadPreferences(path), "expected");
}

void TestLaunch::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<std::optional<Language>>("language");
    QTest::addColumn<QString>("text"); // what the printed text contains
    using A = CommandLine::Action;
    // asRemembered is an empty optional, the value expected whenever a row passes no --language.
    const std::optional<Language> asRemembered, chinese = Language::Chinese,
                                                english = Language::English;
    // An empty expected text passes for any output, because QString::contains is true for an empty
    // string; rows like this one check only the action and the options.
    QTest::newRow("nothing") << QStringList{} << int(A::Run) << 0 << false << asRemembered << "";
    // "COM3" gives port 3, the number after COM, and --connect and --language zh are parsed
    // alongside it.
    QTest::newRow("kiosk") << QStringList{"--port", "COM3", "--connect", "--language", "zh"}
                           << int(A::Run) << 3 << true << chinese << "";
    // The --port=20 form is accepted as well as a separate value, and a bare number is taken as
    // the port number itself.
    QTest::newRow("port as a number")
        << QStringList{"--port=20"} << int(A::Run) << 20 << false << asRemembered << "";
    // The COM prefix is matched regardless of case, so com11 gives 11.
    QTest::newRow("lower-case port, English") << QStringList{"--port", "com11", "--language", "en"}
                                              << int(A::Run) << 11 << false << english << "";
    // The four --help rows each check a separate piece of the same help text with contains, so the
    // text around each piece can change freely.
    QTest::newRow("help") << QStringList{"--help"} << int(A::Help) << 0 << false << asRemembered
                          << "Usage: kestrim [options]";
    // The expected text includes the exact newlines and two-space indents, so this row fixes the
    // layout of the exit-status table as well as its words.
    QTest::newRow("help: the exit status")
        << QStringList{"--help"} << int(A::Help) << 0 << false << asRemembered
        << "Exit status:\n  0  the window closed, or --export wrote its file\n  1  ";
    QTest::newRow("help: --language for an export")
        << QStringList{"--help"} << int(A::Help) << 0 << false << asRemembered
        << "language of the report, the workbook's captions";
    QTest::newRow("help: a range as .csv, .pdf or .xlsx")
        << QStringList{"--help"} << int(A::Help) << 0 << false << asRemembered
        << "a range of days as .csv, .pdf or";
    QTest::newRow("version") << QStringList{"--version"} << int(A::Version) << 0 << false
                             << asRemembered << "kestrim 2.1";
    // --device keeps the parsed port 3 in options while the action becomes Device.
    QTest::newRow("device of a port") << QStringList{"--port", "COM3", "--device"} << int(A::Device)
                                      << 3 << false << asRemembered << "";
    // --device without --port is an Error, and its text names the option that is missing.
    QTest::newRow("device without a port") << QStringList{"--device"} << int(A::Error) << 0 << false
                                           << asRemembered << "--device needs --port";
    QTest::newRow("unknown option") << QStringList{"--fast"} << int(A::Error) << 0 << false
                                    << asRemembered << "Unknown option 'fast'";
    // COM21 is one past the accepted range; the port stays 0 instead of being clamped to 20.
    QTest::newRow("port out of range")
        << QStringList{"--port", "COM21"} << int(A::Error) << 0 << false << asRemembered
        << "--port \"COM21\" is not COM1 to COM20";
    // A device path gets the same range message as a number that is out of range.
    QTest::newRow("port not a port") << QStringList{"--port", "/dev/ttyUSB0"} << int(A::Error) << 0
                                     << false << asRemembered << "is not COM1 to COM20";
    QTest::newRow("unknown language")
        << QStringList{"--language", "fr"} << int(A::Error) << 0 << false << asRemembered
        << "--language \"fr\" is not en or zh";
    QTest::newRow("missing value") << QStringList{"--port"} << int(A::Error) << 0 << false
                                   << asRemembered << "Missing value after '--port'";
    // A bare word that follows no option is refused rather than taken as a port.
    QTest::newRow("stray argument") << QStringList{"COM3"} << int(A::Error) << 0 << false
                                    << asRemembered << "unexpected argument \"COM3\"";
}

void TestLaunch::commandLine()
{
    QFETCH(QStringList, arguments);
    // ParseCommandLine expects the program name first, as in argv, so "kestrim" is put in front of
    // each row's arguments.
    const CommandLine line = ParseCommandLine(QStringList{"kestrim"} + arguments);
    QTEST(int(line.action), "action");
    QTEST(line.options.port, "port");
    QTEST(line.options.connect, "connect");
    QTEST(line.options.language, "language");
    QFETCH(QString, text);
    // If the check fails, the whole text the parser produced is printed.
    QVERIFY2(line.text.contains(text), qPrintable(line.text));
    // Whatever its cause, every Error text must also point the user to kestrim --help.
    if (line.action == CommandLine::Action::Error)
        QVERIFY(line.text.contains("kestrim --help"));
}

void TestLaunch::dataFolderOption()
{
    // The list is passed already split, so a value containing a space stays one argument.
    const CommandLine given = ParseCommandLine({"kestrim", "--data", "D:/Desk 2"});
    QCOMPARE(int(given.action), int(CommandLine::Action::Run));
    QCOMPARE(given.options.dataFolder, QStringLiteral("D:/Desk 2"));
    // Without --data the folder is an empty string, which dataFolder_data's rows use to mean no
    // option was given.
    QCOMPARE(ParseCommandLine({"kestrim"}).options.dataFolder, QString());
    // An explicitly empty --data value is an Error; it does not count the same as leaving the
    // option out.
    QCOMPARE(int(ParseCommandLine({"kestrim", "--data", ""}).action),
             int(CommandLine::Action::Error));
}

// Which folder the records go to: --data, then KESTRIM_HOME, then the working folder, which on
// Windows is not taken when it is the install folder or cannot be written.
void TestLaunch::dataFolder_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("working");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("expected");
    const QString install = QStringLiteral("C:/Program Files/Kestrim");
    const QString home = QStringLiteral("C:/Users/desk");
    // The absolute paths of the host: "/data" here, "C:/data" on Windows.
    const QString root = QDir::rootPath().chopped(1);
    // root is rootPath() with its trailing slash chopped, so root + "/data" has exactly one slash
    // on every host. --data wins here even though KESTRIM_HOME is set and the working folder is
    // the install folder and cannot be written.
    QTest::newRow("--data wins") << root + "/data/records" << root + "/other" << install << false
                                 << true << root + "/data/records";
    // A relative --data is joined to the working folder: desk2 under /srv/kestrim gives
    // /srv/kestrim/desk2.
    QTest::newRow("--data relative to the working folder")
        << "desk2"
        << "" << root + "/srv/kestrim" << true << false << root + "/srv/kestrim/desk2";
    // With --data empty, KESTRIM_HOME is taken over the working folder, which here is the root.
    QTest::newRow("KESTRIM_HOME") << "" << root + "/home/op/Kestrim" << root + "/" << true << false
                                  << root + "/home/op/Kestrim";
    QTest::newRow("working folder") << ""
                                    << "" << root + "/home/op/desk" << true << false
                                    << root + "/home/op/desk";
    // On Windows, a working folder equal to the install folder gives way to the user's home folder
    // plus "Kestrim".
    QTest::newRow("Windows, Start menu: the install folder")
        << ""
        << "" << install << true << true << home + "/Kestrim";
    // The install folder is compared ignoring case, separator style and a trailing separator, so
    // this backslash spelling matches C:/Program Files/Kestrim.
    QTest::newRow("Windows, install folder in other letters and separators")
        << ""
        << ""
        << "c:\\program files\\kestrim\\" << true << true << home + "/Kestrim";
    // On Windows, a working folder that cannot be written also falls back to home/Kestrim, even
    // when it is not the install folder.
    QTest::newRow("Windows, a folder that cannot be written")
        << ""
        << ""
        << "C:/Windows/System32" << false << true << home + "/Kestrim";
    QTest::newRow("Windows, a writable working folder")
        << ""
        << ""
        << "D:/Screening" << true << true << "D:/Screening";
    // With windows false, neither the install-folder rule nor the writability rule applies, so
    // /usr/bin is kept although it cannot be written.
    QTest::newRow("Linux keeps the install folder when started there")
        << ""
        << ""
        << root + "/usr/bin" << false << false << root + "/usr/bin";
}

// The rows marked windows run on every host, so the choice depends on situation.windows and not on
// the system the test runs on; installFolder and userHome are the same strings the rows were built
// from.
void TestLaunch::dataFolder()
{
    QFETCH(QString, option);
    QFETCH(QString, environment);
    QFETCH(QString, working);
    QFETCH(bool, writable);
    QFETCH(bool, windows);
    QFETCH(QString, expected);
    DataFolderSituation situation;
    situation.option = option;
    situation.environment = environment;
    situation.working = working;
    situation.installFolder = QStringLiteral("C:/Program Files/Kestrim");
    situation.workingWritable = writable;
    situation.userHome = QStringLiteral("C:/Users/desk");
    situation.windows = windows;
    QCOMPARE(ChooseDataFolder(situation), expected);
}

void TestLaunch::dataFolderIsMadeAndEntered()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The scope guard restores the previous working folder even when a QVERIFY returns early, so
    // later tests do not run inside a folder that QTemporaryDir is about to delete.
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // Neither a nor a/b exists yet, so EnterDataFolder has to create every missing parent folder.
    const QString folder = dir.filePath(QStringLiteral("a/b/Kestrim"));
    QString error;
    QVERIFY2(EnterDataFolder(folder, &error), qPrintable(error));
    // canonicalPath resolves symbolic links in the temporary folder's path, as the working folder
    // reported by the system already does, so the two paths can be compared.
    QCOMPARE(QDir::currentPath(), QDir(folder).canonicalPath());

    // A plain file called "file" sits where a folder would have to be, so making file/Kestrim has
    // to fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!EnterDataFolder(dir.filePath(QStringLiteral("file/Kestrim")), &error));
    // The failure must be explained as a folder that cannot be made; the message is printed if the
    // check fails.
    QVERIFY2(error.contains(QLatin1String("cannot be made")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
