// Which device stands behind COMn, and the serial settings text.
#include "device/cmscomm.h"
#include "device/portmap.h"
#include "device/privatesocket.h"
#include "device/serialsettings.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

// PortMap turns a port number into a device name, taking a Ports/ entry under its base folder
// first and a default for the system otherwise; the other slots cover CMscomm opening such
// devices, PrivateSocket's folder and peer checks, and ParseSerialSettings.
class TestPortMap : public QObject {
    Q_OBJECT

private slots:
    void defaultDevices_data();
    void defaultDevices();
    void linkInPortsFolderWins();
    void textInPortsFolderNamesTheDevice_data();
    void textInPortsFolderNamesTheDevice();
    void everyPortHasAnEntry_data();
    void everyPortHasAnEntry();
    void onlyListedPortsAreProbed();
    void onlySerialDevicesAreOpened_data();
    void onlySerialDevicesAreOpened();
    void onlyThisUsersTerminalsAreOpened_data();
    void onlyThisUsersTerminalsAreOpened();
    void anotherUsersPseudoTerminalIsRefused_data();
    void anotherUsersPseudoTerminalIsRefused();
    void lostTerminalIsToldWithoutAStaleReason();
    void tooltipIsPlainText();
    void socketsLiveInAPrivateFolder_data();
    void socketsLiveInAPrivateFolder();
    void strangerAtTheOtherEndIsRefused();
    void parsesSettings_data();
    void parsesSettings();
};

void TestPortMap::defaultDevices_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
    // On Windows the default is the \\.\COMn device name, written with doubled backslashes in the
    // source.
    QTest::newRow("COM1") << 1 << "\\\\.\\COM1";
    QTest::newRow("COM20") << 20 << "\\\\.\\COM20";
#else
    // COM1 to COM10 map to /dev/ttyUSB0 to ttyUSB9 and COM11 to COM20 to /dev/ttyACM0 to ttyACM9:
    // COMn becomes ttyUSB(n−1) or ttyACM(n−11), so COM10 gives ttyUSB9.
    QTest::newRow("COM1") << 1 << "/dev/ttyUSB0";
    QTest::newRow("COM10") << 10 << "/dev/ttyUSB9";
    QTest::newRow("COM11") << 11 << "/dev/ttyACM0";
    QTest::newRow("COM20") << 20 << "/dev/ttyACM9";
    // Outside 1 to 20 there is no default, and device() returns an empty string.
    QTest::newRow("COM0") << 0 << "";
    QTest::newRow("COM21") << 21 << "";
#endif
}

void TestPortMap::defaultDevices()
{
    QFETCH(int, port);
    QFETCH(QString, device);
    // An empty temporary folder has no Ports/ subfolder, so only the defaults apply.
    QTemporaryDir empty;
    const PortMap map{QDir(empty.path())};
    QCOMPARE(map.device(port), device);
    QCOMPARE(PortMap::PortName(3), QStringLiteral("COM3"));
}

void TestPortMap::linkInPortsFolderWins()
{
#ifdef Q_OS_WIN
    QSKIP("Ports/ links are a Unix feature; Windows uses the text form");
#else
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    const QString link = base.filePath(QStringLiteral("Ports/com3"));
    // /dev/null exists but is not a serial port, which describe() adds in parentheses.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    const QString dangling = base.filePath(QStringLiteral("Ports/com4"));
    // The link's target "gone" is never created, so this link dangles.
    QVERIFY(QFile::link(base.filePath(QStringLiteral("gone")), dangling));

    const PortMap map{QDir(base.path())};
    // device() returns the link's own path, not its target.
    QCOMPARE(map.device(3), link);
    QCOMPARE(map.describe(3), QStringLiteral("Ports/com3 → /dev/null (not a serial port)"));
    // A link whose device has gone still names the port, so opening it says what is wrong.
    QCOMPARE(map.device(4), dangling);
    // COM5 has no entry, so the default applies and describe() is just the device path.
    QCOMPARE(map.device(5), QStringLiteral("/dev/ttyUSB4"));
    QCOMPARE(map.describe(5), QStringLiteral("/dev/ttyUSB4"));
#endif
}

// Ports/comN as a text file, on every system: a Windows port number above 20, a device path,
// a local socket. A byte-order mark and the line end are not part of the name.
void TestPortMap::textInPortsFolderNamesTheDevice_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("shown");
#ifdef Q_OS_WIN
    // A bare COM37 becomes \\.\COM37 on Windows; other systems keep the text as written.
    const QString com37 = QStringLiteral("\\\\.\\COM37");
#else
    const QString com37 = QStringLiteral("COM37");
#endif
    QTest::newRow("Windows port") << QByteArray("COM37\r\n") << com37 << "COM37";
    // The byte-order mark is stripped. On Windows the name ends up as the same upper-case
    // \\.\COM37, while other systems keep com37 in lower case; describe() shows com37 on both.
    QTest::newRow("lower case, Notepad's BOM") << QByteArray("\xEF\xBB\xBF"
                                                             "com37\r\n")
#ifdef Q_OS_WIN
                                               << com37
#else
                                               << "com37"
#endif
                                               << "com37";
    // A device path is passed through unchanged.
    QTest::newRow("device path") << QByteArray("/dev/serial/by-id/usb-Prolific-port0\n")
                                 << "/dev/serial/by-id/usb-Prolific-port0"
                                 << "/dev/serial/by-id/usb-Prolific-port0";
    // A name with no line end is read whole.
    QTest::newRow("local socket") << QByteArray("pipe:kestrim-sim-4711") << "pipe:kestrim-sim-4711"
                                  << "pipe:kestrim-sim-4711";
    // Only the first line counts, so COM6 is ignored.
    QTest::newRow("only the first line") << QByteArray("COM5\nCOM6\n")
#ifdef Q_OS_WIN
                                         << "\\\\.\\COM5"
#else
                                         << "COM5"
#endif
                                         << "COM5";
    // An empty entry names no device, and describe() shows "?" after the arrow.
    QTest::newRow("empty") << QByteArray() << ""
                           << "?";
}

void TestPortMap::textInPortsFolderNamesTheDevice()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, device);
    QFETCH(QString, shown);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    // EntryName(21) is the entry's path relative to the base folder; 21 is past the default range,
    // so only the entry can supply a device.
    QFile entry(base.filePath(PortMap::EntryName(21)));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write(text);
    entry.close();

    const PortMap map{QDir(base.path())};
    QCOMPARE(map.device(21), device);
    // describe() shows the entry with the host's separators, hence toNativeSeparators.
    QCOMPARE(map.describe(21), QDir::toNativeSeparators(PortMap::EntryName(21)) +
                                   QStringLiteral(" → ") + shown);
    // IsPipe must be true exactly for names that begin with "pipe:".
    QCOMPARE(PortMap::IsPipe(device), text.startsWith("pipe:"));
    // Named in Ports/, it is probed whatever the system lists.
    QVERIFY(map.isListed(21, {}));
}

// Every port from COM1 to COM20 can be named through Ports/, on Windows too, where a file
// called com1 … com9 is the serial device itself in whatever folder it is named.
void TestPortMap::everyPortHasAnEntry_data()
{
    QTest::addColumn<int>("port");
    // The rows cover both ends of the range and the step from one digit to two, at 9 and 10.
    for (const int port : {1, 5, 9, 10, 20})
        QTest::addRow("COM%d", port) << port;
}

void TestPortMap::everyPortHasAnEntry()
{
    QFETCH(int, port);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    const QString name = QStringLiteral("pipe:kestrim-sim-%1").arg(port);
    QFile entry(base.filePath(PortMap::EntryName(port)));
    QVERIFY2(entry.open(QIODevice::WriteOnly), qPrintable(entry.errorString()));
    // write() returns the number of bytes written: the name is ASCII, so its UTF-8 length equals
    // name.size(), plus 2 for "\r\n".
    QCOMPARE(entry.write(name.toUtf8() + "\r\n"), name.size() + 2);
    entry.close();
    // Checks that the name EntryName gives is created as an ordinary file on every system.
    QVERIFY(QFileInfo(entry.fileName()).isFile());

    const PortMap map{QDir(base.path())};
    QCOMPARE(map.device(port), name);
    QCOMPARE(map.describe(port),
             QDir::toNativeSeparators(PortMap::EntryName(port)) + QStringLiteral(" → ") + name);
    QVERIFY(map.isListed(port, {}));
}

// Without a Ports/ entry a port is probed only when the system lists its device.
void TestPortMap::onlyListedPortsAreProbed()
{
    QTemporaryDir empty;
    const PortMap map{QDir(empty.path())};
    // The list mixes a device path, as other systems list ports, with a bare COM7 name.
    const QStringList listed = {PortMap::DefaultDevice(3), QStringLiteral("COM7")};
    QVERIFY(map.isListed(3, listed));
    QVERIFY(map.isListed(7, listed)); // by its name, as Windows lists them
    // COM4 appears in the list in neither form.
    QVERIFY(!map.isListed(4, listed));
    // With no entry and an empty list, a port is not probed even though it has a default.
    QVERIFY(!map.isListed(20, {}));
}

void TestPortMap::onlySerialDevicesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("openable");
    // Only a pseudo-terminal and a "pipe:" name count as openable, and the pipe counts even though
    // no socket of that name exists.
    QTest::newRow("pseudo-terminal") << "pty" << true;
    QTest::newRow("a local socket's name") << "pipe" << true;
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("socket file") << "socket" << false;
    QTest::newRow("regular file") << "file" << false;
    QTest::newRow("folder") << "folder" << false;
    // "memory" is a character device that is not a terminal.
    QTest::newRow("a character device, not a tty") << "memory" << false;
}

// Ports/comN is opened only when it names a serial port or a "pipe:" name: whatever else it
// names is "not a serial port" in the tooltip and the log, and is never opened (a FIFO with no
// writer, /dev/zero, a PostgreSQL socket).
void TestPortMap::onlySerialDevicesAreOpened()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX devices, FIFOs and sockets");
#else
    QFETCH(QString, kind);
    QFETCH(bool, openable);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    const QString target = base.filePath(QStringLiteral("target"));
    const QString entry = base.filePath(QStringLiteral("Ports/com3"));
    // pty stays −1 unless the pty row opens one, so the close at the end runs only for that row.
    int pty = -1;
    // The server is declared here so that it lives until the test returns and its socket file
    // exists during the checks.
    QLocalServer server;
    if (kind == "pty") {
        // posix_openpt, grantpt and unlockpt make the pseudo-terminal's other end usable, and
        // ptsname gives its path, which the entry links to.
        pty = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(pty >= 0 && ::grantpt(pty) == 0 && ::unlockpt(pty) == 0);
        QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(pty)), entry));
    } else if (kind == "pipe") {
        QFile text(entry);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("pipe:kestrim-test-not-there\n");
    } else {
        // Each of the remaining kinds is made at target; the last branch makes a character device
        // node, which fails without root, so that row is skipped then.
        if (kind == "fifo")
            QVERIFY(::mkfifo(qPrintable(target), 0600) == 0);
        else if (kind == "socket")
            QVERIFY(server.listen(target));
        else if (kind == "file")
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(target));
        else if (::mknod(qPrintable(target), S_IFCHR | 0600, makedev(1, 5)) != 0)
            QSKIP("making a device node needs root");
        // Every kind made at target is reached through the link Ports/com3.
        QVERIFY(QFile::link(target, entry));
    }
    const PortMap map{QDir(base.path())};
    QString reason;
    // IsOpenable fills reason only when it refuses; for an openable device reason stays empty.
    QCOMPARE(PortMap::IsOpenable(map.device(3), &reason), openable);
    QCOMPARE(reason, openable ? QString() : QStringLiteral("not a serial port"));
    // describe() adds the " (not a serial port)" suffix exactly when IsOpenable refuses.
    QCOMPARE(map.describe(3).endsWith(QStringLiteral(" (not a serial port)")), !openable);
    if (!openable) {
        // CanOpen and open() must refuse the same device. open() also logs a warning naming the
        // port, the entry, its target and the reason; ignoreMessage hides that warning and fails
        // the test if it never comes.
        QCOMPARE(CMscomm::CanOpen(map.device(3)), false);
        CMscomm port;
        port.setPortMap(map);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("COM3 Ports/com3 → .* \\(not a serial port\\): it "
                                                "was not opened"));
        QVERIFY(!port.open(3, QStringLiteral("115200,N,8,1")));
        QCOMPARE(port.errorString(), QStringLiteral("not a serial port"));
    }
    if (pty >= 0)
        ::close(pty);
#endif
}

void TestPortMap::onlyThisUsersTerminalsAreOpened_data()
{
    QTest::addColumn<bool>("pty");
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<bool>("allowed");
    // This user is 1000; the group "dialout" is 20; 5 is the group "tty".
    QTest::newRow("own pseudo-terminal") << true << 1000u << 5u << true;
    // A pseudo-terminal is allowed only when owner 1000 holds it; neither root nor the dialout
    // group is enough.
    QTest::newRow("another user's pseudo-terminal") << true << 65534u << 5u << false;
    QTest::newRow("root's pseudo-terminal") << true << 0u << 5u << false;
    QTest::newRow("pseudo-terminal of group dialout") << true << 65534u << 20u << false;
    // Other ttys are allowed for root, for the dialout group or for this user, but not for another
    // user's tty outside dialout.
    QTest::newRow("adapter of root, group dialout") << false << 0u << 20u << true;
    QTest::newRow("console of root") << false << 0u << 5u << true;
    QTest::newRow("adapter given to this user") << false << 1000u << 5u << true;
    QTest::newRow("another user's adapter, group dialout") << false << 65534u << 20u << true;
    QTest::newRow("another user's console") << false << 65534u << 5u << false;
}

// A tty is this user's to read only when it is theirs, or a serial adapter's (root's, or the
// group "dialout"'s); a pseudo-terminal only when this user owns it.
void TestPortMap::onlyThisUsersTerminalsAreOpened()
{
    QFETCH(bool, pty);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(bool, allowed);
    // The user and group ids are passed in, so the result does not depend on who runs the test.
    QCOMPARE(PortMap::TtyOwnerAllowed(pty, owner, group, 1000, 20), allowed);
}

void TestPortMap::anotherUsersPseudoTerminalIsRefused_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("openable");
    // Owner 0 is this user, since the test runs only as root.
    QTest::newRow("own, 0620") << 0u << 0620 << true;
    QTest::newRow("own, 0666") << 0u << 0666 << true;
    // The mode does not matter: even 0666 on a terminal owned by uid 65534 is refused.
    QTest::newRow("nobody's, 0620") << 65534u << 0620 << false;
    QTest::newRow("nobody's, 0666") << 65534u << 0666 << false;
}

// A pseudo-terminal named in Ports/ that another user holds (a simulator that died, its
// number taken by someone else's terminal, opened to all) is never read: neither checked as
// openable nor opened, and the log and the error say whose it is.
void TestPortMap::anotherUsersPseudoTerminalIsRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("Linux pseudo-terminals");
#else
    // Giving the terminal to another uid with chown needs root.
    if (::getuid() != 0)
        QSKIP("giving a pseudo-terminal to another user needs root");
    QFETCH(uint, owner);
    QFETCH(int, mode);
    QFETCH(bool, openable);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(pty >= 0 && ::grantpt(pty) == 0 && ::unlockpt(pty) == 0);
    const QByteArray slave = ::ptsname(pty);
    // A group of gid_t(−1) leaves the group unchanged, as chown defines.
    QVERIFY(::chown(slave.constData(), owner, gid_t(-1)) == 0);
    QVERIFY(::chmod(slave.constData(), mode_t(mode)) == 0);
    QVERIFY(
        QFile::link(QString::fromLocal8Bit(slave), base.filePath(QStringLiteral("Ports/com7"))));
    const PortMap map{QDir(base.path())};
    QString reason;
    QCOMPARE(PortMap::IsOpenable(map.device(7), &reason), openable);
    QCOMPARE(CMscomm::CanOpen(map.device(7)), openable);
    CMscomm port;
    port.setPortMap(map);
    // The expected warning names the port, the entry, the /dev/pts path and the other user's uid.
    if (!openable)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("COM7 Ports/com7 → /dev/pts/[0-9]+: a terminal of "
                                                "another user \\(uid 65534\\).*it was not opened"));
    QCOMPARE(port.open(7, QStringLiteral("115200,N,8,1")), openable);
    if (!openable)
        QCOMPARE(port.errorString(),
                 QStringLiteral("a terminal of another user (uid 65534), not this user's serial "
                                "port"));
    port.close();
    ::close(pty);
#endif
}

#ifdef Q_OS_LINUX
namespace {
// Collects every message logged during the wait, so the checks below can see all of them.
QStringList g_messages;
// Installed as the Qt message handler only around the wait; the previous handler is put back
// afterwards.
void Collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}
} // namespace
#endif

// A pseudo-terminal whose other end goes away (a simulator that died): the port is lost with a
// plain reason, and nothing said names an error of some earlier call (the system's last error
// is whatever a call before left there).
void TestPortMap::lostTerminalIsToldWithoutAStaleReason()
{
#ifndef Q_OS_LINUX
    QSKIP("Linux pseudo-terminals");
#else
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(pty >= 0 && ::grantpt(pty) == 0 && ::unlockpt(pty) == 0);
    QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(pty)),
                        base.filePath(QStringLiteral("Ports/com7"))));
    CMscomm port;
    port.setPortMap(PortMap(QDir(base.path())));
    // The open must succeed first, so that losing the connection is the only thing under test.
    QVERIFY(port.open(7, QStringLiteral("115200,N,8,1")));
    QSignalSpy lost(&port, &CMscomm::connectionLost);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    // errno is set to EEXIST just before the close, so a message that read errno without a failure
    // of its own would say "File exists".
    errno = EEXIST;
    ::close(pty);
    // qWaitFor runs the event loop for up to 5 seconds until connectionLost has fired once.
    const bool wasLost = QTest::qWaitFor([&] { return lost.size() == 1; }, 5000);
    // The previous handler is restored before any QVERIFY, so a failure is reported through the
    // normal log.
    qInstallMessageHandler(previous);
    QVERIFY(wasLost);
    // The first argument of the signal is the reason given to the user.
    QCOMPARE(lost.at(0).at(0).toString(), QStringLiteral("the device was unplugged or closed"));
    // "Inappropriate ioctl" is the text for ENOTTY, another errno value that could be left over
    // from an earlier call.
    for (const QString &message : std::as_const(g_messages))
        QVERIFY2(!message.contains(QStringLiteral("File exists")) &&
                     !message.contains(QStringLiteral("Inappropriate ioctl")),
                 qPrintable(message));
    // At least one message must report the lost port by its quoted name.
    QVERIFY2(g_messages.join(u'\n').contains(QStringLiteral("lost \"COM7\"")),
             qPrintable(g_messages.join(u'\n')));
#endif
}

// The port list's tooltips read as the plain text the entry holds, even one that looks like
// markup.
void TestPortMap::tooltipIsPlainText()
{
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkpath(QStringLiteral("Ports")));
    QFile entry(base.filePath(PortMap::EntryName(21)));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // The entry holds text shaped like HTML, with an image tag, a bold tag and an ampersand.
    entry.write("pipe:<img src=\"http://x/y.png\"><b>a&b</b>\n");
    entry.close();
    const PortMap map{QDir(base.path())};
    const QString shown = QDir::toNativeSeparators(PortMap::EntryName(21)) +
                          QStringLiteral(" → pipe:<img src=\"http://x/y.png\"><b>a&b</b>");
    QCOMPARE(map.describe(21), shown);
    // tooltip() wraps the HTML-escaped describe() text in a paragraph styled white-space:pre, so
    // spacing is kept and the markup is shown as text.
    QCOMPARE(map.tooltip(21), QStringLiteral("<p style=\"white-space:pre\">") +
                                  shown.toHtmlEscaped() + QStringLiteral("</p>"));
    // After escaping, no literal "<img" tag is left in the tooltip.
    QVERIFY(!map.tooltip(21).contains(QStringLiteral("<img")));
}

void TestPortMap::socketsLiveInAPrivateFolder_data()
{
    QTest::addColumn<QString>("runtime");  // XDG_RUNTIME_DIR: "private", "open" or "none"
    QTest::addColumn<QString>("fallback"); // <temp>/kestrim-<uid> before: "none", "open", "link"
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder"); // where the socket is: "runtime", "fallback" or ""
    // A private runtime folder is used directly.
    QTest::newRow("the runtime folder") << "private"
                                        << "none"
                                        << "kestrim-sim-1"
                                        << "runtime";
    // With no runtime folder, or one others may enter, the socket goes to the fallback folder
    // TMPDIR/kestrim-<uid>.
    QTest::newRow("no runtime folder") << "none"
                                       << "none"
                                       << "kestrim-sim-1"
                                       << "fallback";
    QTest::newRow("a runtime folder others may enter") << "open"
                                                       << "none"
                                                       << "kestrim-sim-1"
                                                       << "fallback";
    // A fallback that others may enter is refused outright: no path, and an error.
    QTest::newRow("a fallback others may enter") << "none"
                                                 << "open"
                                                 << "kestrim-sim-1"
                                                 << "";
    // A fallback that is a symbolic link is refused, even when it points to a private folder.
    QTest::newRow("a fallback that is a link") << "none"
                                               << "link"
                                               << "kestrim-sim-1"
                                               << "";
    // Without this check the folder would be made at the root of the file system.
    QTest::newRow("TMPDIR names no folder") << "none"
                                            << "TMPDIR missing"
                                            << "kestrim-sim-1"
                                            << "";
    // A name holding a slash or ".." is refused, whichever folder would otherwise be picked.
    QTest::newRow("a path, not a name") << "private"
                                        << "none"
                                        << "/run/postgresql/.s.PGSQL.5432"
                                        << "";
    QTest::newRow("up a folder") << "private"
                                 << "none"
                                 << "../kestrim-sim-1"
                                 << "";
}

// "pipe:NAME" is a socket in a folder only this user can enter, never one in the shared
// temporary folder that any local user could have made.
void TestPortMap::socketsLiveInAPrivateFolder()
{
#ifdef Q_OS_WIN
    QSKIP("named pipes keep their own security on Windows");
#else
    QFETCH(QString, runtime);
    QFETCH(QString, fallback);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QTemporaryDir scratch;
    // The runtime and tmp folders live inside scratch, so the host's real folders are never
    // touched.
    const QString runtimeDir = scratch.filePath("runtime");
    const QString temp = scratch.filePath("tmp");
    QVERIFY(QDir().mkpath(runtimeDir) && QDir().mkpath(temp));
    // The "open" row gives the runtime folder wider permissions than the other rows.
    QVERIFY(QFile::setPermissions(runtimeDir, runtime == "open" ? QFile::Permissions(0x7755)
                                                                : QFile::Permissions(0x7700)));
    // The fallback path is built the way Resolve is expected to build it: TMPDIR, then kestrim-
    // followed by the uid.
    const QString fallbackDir = temp + QStringLiteral("/kestrim-%1").arg(::getuid());
    if (fallback == "open") {
        QVERIFY(QDir().mkpath(fallbackDir));
        QVERIFY(QFile::setPermissions(fallbackDir, QFile::Permissions(0x7777)));
    } else if (fallback == "link") {
        // The link points to the private runtime folder, so only the link itself can cause the
        // refusal.
        QVERIFY(QFile::link(runtimeDir, fallbackDir));
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    // The environment is changed only for the one Resolve call and restored straight after it.
    if (runtime == "none")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeDir.toUtf8());
    // TMPDIR is set on every row; the "TMPDIR missing" row points it at a folder that is never
    // made.
    qputenv("TMPDIR",
            fallback == "TMPDIR missing" ? scratch.filePath("missing").toUtf8() : temp.toUtf8());
    QString error;
    const QString path = PrivateSocket::Resolve(name, &error);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
    // An empty folder column marks the rows that must fail with an error and no path.
    if (folder.isEmpty()) {
        QVERIFY(path.isEmpty());
        QVERIFY(!error.isEmpty());
        if (fallback == "TMPDIR missing")
            QVERIFY2(error.contains(QStringLiteral("(TMPDIR) is not a folder")), qPrintable(error));
        return;
    }
    QVERIFY2(!path.isEmpty(), qPrintable(error));
    const QString expected = folder == "runtime" ? runtimeDir : fallbackDir;
    // The path is the cleaned folder path, a slash and the name.
    QCOMPARE(path, QDir::cleanPath(expected) + u'/' + name);
    // The chosen folder, including a fallback that Resolve had to create, must end up with only
    // the user's read, write and execute bits among those checked.
    QCOMPARE(QFileInfo(expected).permissions() & QFile::Permissions(0x0777),
             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
#endif
}

// A socket served by another user is refused at either end: the host does not take it for the
// thermometer, and the simulator takes no stranger for its host. Another user's process is
// started with setpriv, as root may.
void TestPortMap::strangerAtTheOtherEndIsRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("SO_PEERCRED is Linux's");
#else
    // setpriv can switch to uid 65534 only when run as root.
    if (::getuid() != 0 || !QFile::exists("/usr/bin/setpriv") || !QFile::exists("/usr/bin/python3"))
        QSKIP("needs root, setpriv and /usr/bin/python3 to run a process as another user");
    QTemporaryDir scratch;
    const QString open = scratch.filePath("open");
    const QString runtime = scratch.filePath("runtime");
    QVERIFY(QDir().mkpath(open) && QDir().mkpath(runtime));
    // The scratch folder and "open" are made reachable for the other user's process, while
    // "runtime" keeps the private permissions.
    QVERIFY(QFile::setPermissions(scratch.path(), QFile::Permissions(0x7755)));
    QVERIFY(QFile::setPermissions(open, QFile::Permissions(0x7777)));
    QVERIFY(QFile::setPermissions(runtime, QFile::Permissions(0x7700)));
    // asNobody runs a python3 script as uid and gid 65534 with no supplementary groups; the
    // unique_ptr deletes the QProcess when it goes out of scope.
    const auto asNobody = [](const QString &script) {
        auto process = std::make_unique<QProcess>();
        process->start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            "/usr/bin/python3", "-c", script});
        return process;
    };

    // The simulator's side: a stranger connects.
    QLocalServer server;
    // WorldAccessOption lets a process of another user connect to the socket.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(server.listen(open + "/served"));
    auto client = asNobody(QStringLiteral("import socket,time\ns=socket.socket(socket.AF_UNIX)\n"
                                          "s.connect('%1')\ntime.sleep(5)")
                               .arg(open + "/served"));
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket *stranger = server.nextPendingConnection();
    QString error;
    // PeerIsThisUser reads the credentials of the connected peer and must refuse uid 65534, naming
    // it in the error.
    QVERIFY(!PrivateSocket::PeerIsThisUser(stranger->socketDescriptor(), &error));
    QVERIFY2(error.contains("another user (uid 65534)"), qPrintable(error));
    // The client is ended before the second half starts, so it does not keep sleeping in the
    // background.
    client->kill();
    client->waitForFinished();

    // The host's side: a stranger's socket found in the private folder (moved there: no one
    // else can make one in it).
    auto host = asNobody(QStringLiteral("import socket,time\ns=socket.socket(socket.AF_UNIX)\n"
                                        "s.bind('%1')\ns.listen(1)\nprint('ready',flush=True)\n"
                                        "c,_=s.accept()\ntime.sleep(5)")
                             .arg(open + "/sim"));
    // The script prints "ready" only after listen(), so the socket file exists before it is moved.
    QVERIFY(host->waitForReadyRead(5000));
    // Only root could place the socket in the private runtime folder, here by a rename; the
    // refusal must therefore come from the peer check, not from the folder check.
    QVERIFY(QFile::rename(open + "/sim", runtime + "/kestrim-sim-9"));
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR makes "pipe:kestrim-sim-9" resolve to the socket that was moved in.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QVERIFY(QDir(scratch.path()).mkpath("base/Ports"));
    QFile entry(scratch.filePath("base/Ports/com3"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("pipe:kestrim-sim-9\n");
    entry.close();
    CMscomm port;
    port.setPortMap(PortMap(QDir(scratch.filePath("base"))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("another user \\(uid 65534\\)"));
    // open() finds the socket, connects and refuses it because its peer is uid 65534.
    const bool opened = port.open(3, QStringLiteral("115200,N,8,1"));
    // The environment is restored before the checks, so a failing QVERIFY does not leave it
    // changed.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QVERIFY(!opened);
    QVERIFY2(port.errorString().contains("another user (uid 65534)"),
             qPrintable(port.errorString()));
    host->kill();
    host->waitForFinished();
#endif
}

void TestPortMap::parsesSettings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("stopBits");
    // The text holds the baud rate, a parity letter, the data bits and the stop bits, separated by
    // commas.
    QTest::newRow("the thermometer's")
        << "115200,N,8,1" << true << 115200 << int(QSerialPort::NoParity) << 8
        << int(QSerialPort::OneStop);
    // A lower-case parity letter is accepted as well.
    QTest::newRow("even, 7, 2") << "9600,e,7,2" << true << 9600 << int(QSerialPort::EvenParity) << 7
                                << int(QSerialPort::TwoStop);
    QTest::newRow("too few fields") << "115200,N,8" << false << 0 << 0 << 0 << 0;
    QTest::newRow("bad parity") << "115200,X,8,1" << false << 0 << 0 << 0 << 0;
    // 9 data bits are rejected.
    QTest::newRow("bad data bits") << "115200,N,9,1" << false << 0 << 0 << 0 << 0;
    QTest::newRow("bad baud") << "fast,N,8,1" << false << 0 << 0 << 0 << 0;
}

void TestPortMap::parsesSettings()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto settings = ParseSerialSettings(text);
    QCOMPARE(settings.has_value(), valid);
    // Invalid rows hold zeros that are never read, since the test returns here.
    if (!valid)
        return;
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, dataBits);
    QFETCH(int, stopBits);
    QCOMPARE(settings->baudRate, baud);
    QCOMPARE(int(settings->parity), parity);
    QCOMPARE(int(settings->dataBits), dataBits);
    QCOMPARE(int(settings->stopBits), stopBits);
}

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_portmap.moc"
