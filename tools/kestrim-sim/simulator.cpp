/*
 * Connects a transport to a Thermometer: bytes from the host are cut into frames, logged, and
 * answered in order. Lines typed on standard input become SimCommands that send bytes, change the
 * environment, arm a one-shot fault or ask to quit. An optional timer sends readings only once the
 * host has asked for the settings report. Every log line goes to standard error.
 */
#include "simulator.h"

#include "commandinput.h"
#include "simcommand.h"

#include <cstdio>

namespace {

void Say(const QString &line)
{
    // Flushed at once so each log line appears immediately, even when standard error is a file.
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

QString Hex(const QByteArray &bytes)
{
    // Bytes print as spaced upper-case pairs, such as "55 AA 05".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

Simulator::Simulator(SimTransport &transport, const Thermometer &thermometer, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_thermometer(thermometer)
{
    connect(&transport, &SimTransport::received, this, &Simulator::readHost);
    connect(&m_readingTimer, &QTimer::timeout, this, &Simulator::sendReading);
}

// At the end of the input the simulator keeps serving the host until it is told to stop.
void Simulator::readCommands()
{
    // Only the first call starts reading; later calls return without a second reader.
    if (m_commands)
        return;
    m_commands = new CommandInput(this);
    connect(m_commands, &CommandInput::line, this,
            [this](const QString &line) { runCommand(line); });
    m_commands->start();
}

void Simulator::sendReadingsEvery(std::chrono::milliseconds interval)
{
    m_readingTimer.start(interval);
}

void Simulator::readHost(const QByteArray &bytes)
{
    // The codec's dropped-byte counter only grows, so the bytes skipped in this feed are the
    // difference between its value before and after.
    const quint64 droppedBefore = m_codec.counters().droppedBytes;
    const QList<Frame> frames = m_codec.feed(bytes);
    const quint64 dropped = m_codec.counters().droppedBytes - droppedBefore;
    if (dropped > 0)
        Say(QStringLiteral("skipped %1 byte(s) outside frames").arg(dropped));
    for (const Frame &frame : frames) {
        Say(QStringLiteral("rx ") + Hex(frame.bytes));
        for (const QByteArray &reply : m_thermometer.answer(frame))
            send(reply);
    }
}

void Simulator::runCommand(QStringView line)
{
    // The current work mode decides whether a bare number is a temperature or a count, so after a
    // settings command changes the mode, typed numbers follow it.
    const SimCommand command = SimCommand::Parse(line, m_thermometer.state().mode);
    switch (command.kind) {
    case SimCommand::Kind::Nothing:
        break;
    case SimCommand::Kind::Send:
        send(command.bytes);
        break;
    case SimCommand::Kind::SetEnvironment:
        m_thermometer.setEnvironment(command.tenths);
        break;
    case SimCommand::Kind::LateReport:
        m_thermometer.sendLateReportOnNextCommand();
        Say(QStringLiteral("the next settings command gets a late report first"));
        break;
    case SimCommand::Kind::LoseAck:
        m_thermometer.loseNextAcknowledgement();
        Say(QStringLiteral("the next settings command gets no acknowledgement"));
        break;
    case SimCommand::Kind::LoseReport:
        m_thermometer.loseNextReport();
        Say(QStringLiteral("the next settings request gets no report"));
        break;
    case SimCommand::Kind::Quit:
        emit quitRequested();
        break;
    case SimCommand::Kind::Invalid:
        Say(QStringLiteral("kestrim-sim: ") + command.complaint);
        break;
    }
}

void Simulator::sendReading()
{
    // Timer ticks are ignored until the thermometer has seen a settings request.
    if (m_thermometer.hostListening())
        send(m_thermometer.nextReading());
}

void Simulator::send(const QByteArray &bytes)
{
    // A bytes line is logged as tx only after a successful write; a failed write logs the
    // transport's error instead.
    if (m_transport.write(bytes))
        Say(QStringLiteral("tx ") + Hex(bytes));
    else
        Say(QStringLiteral("kestrim-sim: not sent (%1): %2")
                .arg(m_transport.errorString(), Hex(bytes)));
}
