#include "recordcommand.h"

#include "centralstart.h"
#include "centralstatus.h"
#include "datafolder.h"
#include "device/cmscomm.h"
#include "device/portmap.h"
#include "device/portmessages.h"
#include "preferences.h"
#include "reception/measurement.h"
#include "records/recordline.h"
#include "records/recordmessages.h"
#include "speechchoice.h"
#include "station.h"
#include "terminationsignals.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// A stream whose reader went away (kestrim --record | head -n 1) is no longer written: the
// readings are still recorded, only no longer printed. True when this line found it gone.
bool PrintLine(std::FILE *stream, const QString &line)
{
    static bool outClosed = false;
    static bool errClosed = false;
    bool &closed = stream == stdout ? outClosed : errClosed;
    if (closed)
        return false;
    closed = std::fputs(qPrintable(line + u'\n'), stream) < 0 || std::fflush(stream) != 0;
    return closed;
}

// "1,08:00:05,37.6C,0.0C Abnormal": the record line as stored, and the verdict when there is one.
QString ReadingLine(const StoredReading &reading, Language language)
{
    QString line = FormatRecordLine(reading.record);
    if (reading.measurement.verdict != Verdict::None)
        line += u' ' + VerdictText(reading.measurement.verdict, language);
    return line;
}

// The messages of the command, in the operator's language. No button is there to stop the
// waiting, so the texts name the signal that ends it.
constexpr Bilingual kAnswered{u"%1 上的温度计已应答，开始记录",
                              u"the thermometer on %1 answered; recording"};
constexpr Bilingual kOutputClosed{u"标准输出已关闭；读数照常记录，但不再打印",
                                  u"standard output was closed; readings are recorded but no "
                                  u"longer printed"};
constexpr Bilingual kStopped{u"已停止；今天共 %1 条读数", u"stopped; %1 readings today"};
constexpr Bilingual kWaiting{
    u"%1 (%2) 暂时无法打开：%3\n正在等待温度计：每 2 秒重试一次，温度计应答后即开始"
    u"记录（按 Ctrl+C 结束）。",
    u"%1 (%2) cannot be opened yet: %3\nWaiting for the thermometer: "
    u"Kestrim tries every 2 s and records as soon as it answers (Ctrl+C "
    u"ends it)."};
constexpr Bilingual kNotThere{u"设备尚未连接", u"nothing is there yet"};
constexpr Bilingual kNoSignals{u"无法接收终止信号；请用可让程序正常结束的方式终止它",
                               u"cannot catch termination signals; stop it with a kill that lets "
                               u"it end"};

// The port cannot be opened whatever the wait: it names no device, or a thing that is no serial
// port (a regular file, /dev/zero). A device or a pipe that is not there yet may come.
bool NeverOpens(const PortMap &ports, int portNumber)
{
    const QString device = ports.device(portNumber);
    return device.isEmpty() || !PortMap::IsOpenable(device);
}

// The central store, when Kestrim.ini names a server: every stored record is sent, as from the
// window. Problems and changes of state go to standard error.
CentralStart SendToCentral(Station &station)
{
    CentralStart central = StartCentral(station);
    switch (central.outcome) {
    case CentralStart::Outcome::Off:
        break;
    case CentralStart::Outcome::Refused:
        PrintLine(stderr, QStringLiteral("kestrim: central: ") + central.problem);
        break;
    case CentralStart::Outcome::NotBuilt:
        PrintLine(stderr, QStringLiteral("kestrim: Kestrim.ini names a central server, but this "
                                         "build has no central store"));
        break;
    case CentralStart::Outcome::Sending:
        QObject::connect(central.sender.get(), &CentralSender::statusChanged, &station,
                         [&station, last = QString()](const CentralStatus &status) mutable {
                             const QString text = CentralStatusText(status, station.language());
                             if (text != last)
                                 PrintLine(stderr, QStringLiteral("kestrim: ") + text);
                             last = text;
                         });
        break;
    }
    return central;
}

void Report(Station &station)
{
    QObject::connect(&station, &Station::readingStored, &station,
                     [&station](const StoredReading &reading) {
                         if (PrintLine(stdout, ReadingLine(reading, station.language())))
                             PrintLine(stderr, QStringLiteral("kestrim: ") +
                                                   kOutputClosed.in(station.language()));
                     });
    QObject::connect(
        &station, &Station::recordProblem, &station,
        [&station](RecordMessage message, const QString &path, const QString &reason) {
            PrintLine(stderr, QStringLiteral("kestrim: ") +
                                  RecordMessageText(message, station.language(), path, reason));
        });
    QObject::connect(&station, &Station::damagedIndex, &station, [&station](const QString &index) {
        PrintLine(stderr,
                  QStringLiteral("kestrim: ") + DamagedIndexText(station.language(), index));
    });
    QObject::connect(&station, &Station::portLost, &station, [&station](const QString &reason) {
        PrintLine(stderr, QStringLiteral("kestrim: ") + PortLostText(station.port(), reason,
                                                                     StopWaiting::Interrupt,
                                                                     station.language()));
    });
    // Readings held for a lost acknowledgement and filed in the settings last sent.
    QObject::connect(
        &station.thermometer(), &device::Thermometer::settingsUnconfirmed, &station,
        [&station](int readings) {
            PrintLine(stderr, QStringLiteral("kestrim: ") +
                                  Texts::kSettingsUnconfirmed.in(station.language()).arg(readings));
        });
    QObject::connect(&station, &Station::connected, &station, [&station] {
        PrintLine(
            stderr,
            QStringLiteral("kestrim: ") +
                kAnswered.in(station.language()).arg(PortMap::PortName(station.recordPort())));
    });
}

} // namespace

int RunRecordCommand(int argc, char *argv[], const LaunchOptions &options)
{
    QCoreApplication application(argc, argv);
    if (!EnterChosenDataFolder(options.dataFolder))
        return 1;
    const Preferences remembered = LoadPreferences(kPreferencesFile);

    Station::Parts parts;
    parts.speechEngine = ChosenSpeechEngine();
    Station station(parts);
    station.setLanguage(options.language.value_or(remembered.language));
    station.thermometer().setModel(remembered.machineType);
    station.announcer().setRate(remembered.speechRate);
    station.announcer().setVolume(remembered.speechVolume);
    station.setFallbackPort(options.port);
    Report(station);

#if !defined(Q_OS_WIN)
    // A closed pipe on standard output is told by the write, not by ending the recording.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    TerminationSignals termination;
    if (!termination.install())
        PrintLine(stderr, QStringLiteral("kestrim: ") + kNoSignals.in(station.language()));
    QObject::connect(&termination, &TerminationSignals::received, &application,
                     &QCoreApplication::quit);

    station.start();
    const CentralStart central = SendToCentral(station);
    // Not by the operator: no answer is waited for with a time limit, the thermometer is asked
    // every 2 s until it answers, and a port that is not there yet, or is lost, is tried every
    // 2 s, as a service should: a kiosk or a service may start before the adapter is plugged in.
    if (!station.connectPort(options.port, false)) {
        const CMscomm &port = station.port();
        const QString portName = PortMap::PortName(options.port);
        const QString device = port.portMap().describe(options.port);
        if (NeverOpens(port.portMap(), options.port)) {
            PrintLine(stderr, QStringLiteral("kestrim: ") +
                                  PortOpenFailureText(port, options.port, station.language()));
            return 1;
        }
        // The system's words for a device that is missing are a socket's or a driver's
        // ("QLocalSocket::connectToServer: Invalid name"); the operator is told what it means.
        const QString reason = port.error() == QSerialPort::DeviceNotFoundError
                                   ? kNotThere.in(station.language())
                                   : port.errorString();
        PrintLine(stderr, QStringLiteral("kestrim: ") +
                              kWaiting.in(station.language()).arg(portName, device, reason));
        station.waitForPort(options.port);
    }
    const int result = application.exec();
    station.stop();
    PrintLine(stderr, QStringLiteral("kestrim: ") +
                          kStopped.in(station.language()).arg(station.records().recordCount()));
    return result;
}
