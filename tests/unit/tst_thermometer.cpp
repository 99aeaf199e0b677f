// The simulated thermometer: its reports, its answers to the host's frames, the settings
// commands it applies, and the command lines typed into the simulator.
#include "kestrim-sim/simcommand.h"
#include "kestrim-sim/thermometer.h"

#include "device/thermometer.h"
#include "modeltables.h"
#include "reception/framecodec.h"
#include "reception/payloadreader.h"

#include <QTest>

#include <array>

// These registrations let the data columns below carry the simulator's own types through QFETCH
// and QTEST.
Q_DECLARE_METATYPE(ThermometerState)
Q_DECLARE_METATYPE(WorkMode)
Q_DECLARE_METATYPE(SimCommand::Kind)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces some rows put
// between a frame and its padding are ignored.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Each row starts from one of these two states and copies it before changing fields. Fields not
// named here keep their default values.
constexpr ThermometerState kR9Pro{
    .model = MachineType::R9Pro, .unit = TempUnit::Celsius, .mode = WorkMode::Surface};
constexpr ThermometerState kR9{
    .model = MachineType::R9, .unit = TempUnit::Celsius, .mode = WorkMode::Surface};

// Feeds the host's bytes through a codec, as the simulator does, and collects the answers.
QByteArray Converse(Thermometer &thermometer, const QByteArray &received)
{
    // A new codec for each call, so every conversation is read from its first byte. Answers are
    // joined in the order their frames arrived.
    FrameCodec codec;
    QByteArray answers;
    for (const Frame &frame : codec.feed(received)) {
        for (const QByteArray &answer : thermometer.answer(frame))
            answers += answer;
    }
    return answers;
}

// Gives 0xFFFF unless the bytes are exactly one measurement frame. The counts and bands checked in
// takesReadingsOnItsOwn all lie below that value, so a wrong frame fails them.
quint16 MeasuredValue(const QByteArray &frame)
{
    FrameCodec codec;
    const QList<Frame> frames = codec.feed(frame);
    if (frames.size() != 1 || frames[0].code != quint8(FrameCode::Measurement))
        return 0xFFFF;
    return PayloadReader(frames[0].payload).word();
}

} // namespace

// Each `_data` slot fills the table that its paired slot reads row by row.
class TestThermometer : public QObject {
    Q_OBJECT

private slots:
    void reportsItsSettings_data();
    void reportsItsSettings();
    void answersTheHost_data();
    void answersTheHost();
    void readsCommandLines_data();
    void readsCommandLines();
    void takesReadingsOnItsOwn();
    void newModelRowIsFollowedBothWays();
};

// Each row pairs a state with the exact frame it must report. The last row changes every extra
// field an R9 Pro has.
void TestThermometer::reportsItsSettings_data()
{
    QTest::addColumn<ThermometerState>("state");
    QTest::addColumn<QByteArray>("report");

    QTest::newRow("R9 Pro, Celsius, surface, 37.5") << kR9Pro << Hex("55AA0D01000077010200000188");
    QTest::newRow("R9, Celsius, surface, 37.5") << kR9 << Hex("55AA09010000770181");
    ThermometerState r9f = kR9;
    r9f.unit = TempUnit::Fahrenheit;
    r9f.mode = WorkMode::Body;
    r9f.alarmLimit = 995;
    QTest::newRow("R9, Fahrenheit, body, 99.5") << r9f << Hex("55AA09010101E303F1");
    ThermometerState pro = kR9Pro;
    pro.unit = TempUnit::Fahrenheit;
    pro.mode = WorkMode::Count;
    pro.alarmLimit = 1022;
    pro.volume = 4;
    pro.backlight = 1;
    pro.output = 1;
    pro.language = 0;
    QTest::newRow("R9 Pro, Fahrenheit, count, 102.2, every extra changed")
        << pro << Hex("55AA0D010102FE030401010017");
}

void TestThermometer::reportsItsSettings()
{
    QFETCH(ThermometerState, state);
    QFETCH(QByteArray, report);
    // Comparing spaced hex makes a failing row print the differing bytes rather than only a
    // mismatch.
    Thermometer thermometer(state);
    QCOMPARE(thermometer.settingsReport().toHex(' '), report.toHex(' '));
    // The host counts as listening only once a settings request has arrived. The answer to that
    // request is the same report.
    QVERIFY(!thermometer.hostListening());
    QCOMPARE(Converse(thermometer, SettingsRequestFrame()).toHex(' '), report.toHex(' '));
    QVERIFY(thermometer.hostListening());
}

// Columns: the state before, whether the simulator refuses commands, the host's bytes, the
// expected answers and the state after.
void TestThermometer::answersTheHost_data()
{
    QTest::addColumn<ThermometerState>("before");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<ThermometerState>("after");

    // The two possible answers to a settings command, shared by the rows below.
    const QByteArray accepted = Hex("55AA06020007");
    const QByteArray refused = Hex("55AA06020108");
    const QByteArray toFahrenheit = Hex("55AA0D020100E30302000001F8");

    QTest::newRow("environment query, Celsius")
        << kR9Pro << false << EnvironmentQueryFrame() << Hex("55AA0703F500FE") << kR9Pro;

    ThermometerState fahrenheit = kR9Pro;
    fahrenheit.unit = TempUnit::Fahrenheit;
    fahrenheit.alarmLimit = 995;
    fahrenheit.environment = 761;
    QTest::newRow("environment query, Fahrenheit")
        << fahrenheit << false << EnvironmentQueryFrame() << Hex("55AA0703F90204") << fahrenheit;
    // Two frames in one buffer are answered in order. The expected state is the one the Fahrenheit
    // query row starts from.
    QTest::newRow("unit command, then the environment in the new unit")
        << kR9Pro << false << toFahrenheit + EnvironmentQueryFrame()
        << accepted + Hex("55AA0703F90204") << fahrenheit;

    ThermometerState extras = kR9Pro;
    extras.mode = WorkMode::Count;
    extras.volume = 4;
    extras.backlight = 1;
    extras.output = 1;
    extras.language = 0;
    QTest::newRow("R9 Pro command sets mode, volume, backlight, output, language")
        << kR9Pro << false << Hex("55AA0D0200027701040101008E") << accepted << extras;

    // The four trailing zero bytes produce no answer of their own: only the acceptance comes back.
    ThermometerState r9at38 = kR9;
    r9at38.alarmLimit = 380;
    QTest::newRow("R9 host's buffer: 9-byte command and four zero bytes")
        << kR9 << false << Hex("55AA09020000 7C0187 00000000") << accepted << r9at38;
    // A short command sent to an R9 Pro changes only the limit. Every extra field keeps its kR9Pro
    // value.
    ThermometerState proAt38 = kR9Pro;
    proAt38.alarmLimit = 380;
    QTest::newRow("9-byte command leaves the R9 Pro fields alone")
        << kR9Pro << false << Hex("55AA09020000 7C0187") << accepted << proAt38;

    // With refuse set, even a well-formed command is answered as refused and the state stays as it
    // was.
    QTest::newRow("refused with --ack-fail, nothing applied")
        << kR9Pro << true << toFahrenheit << refused << kR9Pro;
    QTest::newRow("mode out of range refused")
        << kR9 << false << Hex("55AA09020003770185") << refused << kR9;
    QTest::newRow("volume out of range refused")
        << kR9Pro << false << Hex("55AA0D0200007701050000018C") << refused << kR9Pro;
    QTest::newRow("command without a limit refused")
        << kR9Pro << false << BuildFrame(FrameCode::SettingsSet, Hex("0100")) << refused << kR9Pro;
    // A measurement frame from the host gets no answer at all, hence the empty expected bytes.
    QTest::newRow("a measurement from the host is ignored")
        << kR9Pro << false << Hex("55AA07046D0178") << QByteArray() << kR9Pro;
}

void TestThermometer::answersTheHost()
{
    QFETCH(ThermometerState, before);
    QFETCH(bool, refuse);
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, answers);
    QFETCH(ThermometerState, after);

    // The second argument makes this simulator refuse every settings command.
    Thermometer thermometer(before, refuse);
    QCOMPARE(Converse(thermometer, received).toHex(' '), answers.toHex(' '));
    // The reports are compared as well as the states, so a failure shows which bytes differ; `==`
    // alone would give only true or false.
    QCOMPARE(thermometer.settingsReport().toHex(' '),
             Thermometer(after).settingsReport().toHex(' '));
    QVERIFY(thermometer.state() == after);
}

// Each line is parsed in the given mode. The row gives the expected kind, frame bytes and
// environment value.
void TestThermometer::readsCommandLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<WorkMode>("mode");
    QTest::addColumn<SimCommand::Kind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("tenths");

    using Kind = SimCommand::Kind;
    const QByteArray m365 = Hex("55AA07046D0178");
    // The same text gives the same frame in Body and Surface mode. The mode decides only whether a
    // decimal or a whole count is expected.
    QTest::newRow("reading in Celsius") << "36.5" << WorkMode::Body << Kind::Send << m365 << 0;
    QTest::newRow("reading with spaces")
        << "  36.5 " << WorkMode::Surface << Kind::Send << m365 << 0;
    QTest::newRow("reading in Fahrenheit")
        << "97.7" << WorkMode::Body << Kind::Send << Hex("55AA0704D103DE") << 0;
    QTest::newRow("count") << "12" << WorkMode::Count << Kind::Send << Hex("55AA07040C0016") << 0;
    QTest::newRow("raw, spaced") << "raw 55 AA 07 04 6D 01 78" << WorkMode::Body << Kind::Send
                                 << m365 << 0;
    QTest::newRow("raw, packed") << "RAW 55aa07046d0178" << WorkMode::Count << Kind::Send << m365
                                 << 0;
    // `raw` sends whatever hex it is given, whether or not it forms a frame.
    QTest::newRow("raw, not a frame")
        << "raw 00 ff" << WorkMode::Body << Kind::Send << Hex("00FF") << 0;
    // `env` yields no bytes, only its value: 22.5 gives 225.
    QTest::newRow("environment") << "env 22.5" << WorkMode::Body << Kind::SetEnvironment
                                 << QByteArray() << 225;
    QTest::newRow("empty line") << "   " << WorkMode::Body << Kind::Nothing << QByteArray() << 0;
    QTest::newRow("quit") << " Quit " << WorkMode::Body << Kind::Quit << QByteArray() << 0;

    // Bad lines include values that overflow 16 bits. "6553.6" would be 65536 tenths and "65536" a
    // count of 65536, both one past 0xFFFF. Also rejected: a decimal count, stray text, odd or
    // non-hex raw digits, and keywords missing or carrying extra words.
    for (const auto &[line, mode] : {std::pair{"12.5", WorkMode::Count},
                                     {"-1", WorkMode::Body},
                                     {"6553.6", WorkMode::Body},
                                     {"65536", WorkMode::Count},
                                     {"36.5abc", WorkMode::Body},
                                     {"raw", WorkMode::Body},
                                     {"raw 55 A", WorkMode::Body},
                                     {"raw 55 AG", WorkMode::Body},
                                     {"env", WorkMode::Body},
                                     {"env warm", WorkMode::Body},
                                     {"hello", WorkMode::Body},
                                     {"quit now", WorkMode::Body}}) {
        // The line goes into the row name, so each bad input reports as its own row.
        QTest::addRow("bad: %s", line)
            << QString::fromLatin1(line) << mode << Kind::Invalid << QByteArray() << 0;
    }
}

void TestThermometer::readsCommandLines()
{
    QFETCH(QString, line);
    QFETCH(WorkMode, mode);
    QFETCH(SimCommand::Kind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(int, tenths);

    const SimCommand command = SimCommand::Parse(line, mode);
    QCOMPARE(command.kind, kind);
    QCOMPARE(command.bytes.toHex(' '), bytes.toHex(' '));
    QCOMPARE(int(command.tenths), tenths);
    // A complaint is given exactly when the line is invalid, and never otherwise.
    QCOMPARE(command.complaint.isEmpty(), kind != SimCommand::Kind::Invalid);
}

void TestThermometer::takesReadingsOnItsOwn()
{
    // In Count mode, successive readings count up 1, 2, 3.
    ThermometerState counting = kR9;
    counting.mode = WorkMode::Count;
    Thermometer counter(counting);
    for (quint16 expected = 1; expected <= 3; ++expected)
        QCOMPARE(MeasuredValue(counter.nextReading()), expected);

    Thermometer celsius(kR9Pro);
    ThermometerState fahrenheitState = kR9Pro;
    fahrenheitState.unit = TempUnit::Fahrenheit;
    Thermometer fahrenheit(fahrenheitState);
    // Fifty draws from each unit must all stay inside the band. QVERIFY2 prints the value that
    // left it.
    for (int i = 0; i < 50; ++i) {
        const quint16 c = MeasuredValue(celsius.nextReading());
        QVERIFY2(c >= 362 && c <= 372, qPrintable(QString::number(c)));
        const quint16 f = MeasuredValue(fahrenheit.nextReading());
        QVERIFY2(f >= 972 && f <= 990, qPrintable(QString::number(f)));
    }
}

// A model the table does not list yet, an R9 Pro without a backlight (its output and language
// move up a byte): the simulator reports as its row says, the program reads that report as the
// new model, and the command the program builds is taken by the simulator field for field.
void TestThermometer::newModelRowIsFollowedBothWays()
{
    // `rows` is declared before `table`, so it is destroyed after it.
    const std::array<ThermometerModel, 3> rows = TableWithAProWithoutBacklight();
    const ScopedModelTable table(rows);

    ThermometerState state = kR9Pro;
    state.model = kProWithoutBacklight;
    state.volume = 3;
    // The report leaves this value out, and the host later reads the backlight as 0.
    state.backlight = 1; // the model has none: never reported
    state.output = 1;
    state.language = 0;
    Thermometer simulated(state);
    const QByteArray report = Converse(simulated, SettingsRequestFrame());
    QCOMPARE(report.toHex(' '), Hex("55AA0C01 0000 7701 03 01 00 88").toHex(' '));

    QList<QByteArray> sent;
    // The host hands each outgoing frame to this function, which keeps it and reports the write as
    // done.
    device::Thermometer host({[&sent](const QByteArray &frame) {
                                  sent.append(frame);
                                  return true;
                              },
                              {}});
    // The port is marked open before the report arrives, so the host reads it as a live
    // connection.
    host.portOpened(1, true);
    host.receive(report);
    QCOMPARE(host.model(), kProWithoutBacklight);
    const std::optional<device::ProSettings> band = host.proSettings();
    QVERIFY(band);
    QCOMPARE(band->volume, 3);
    QCOMPARE(band->backlight, 0);
    QCOMPARE(band->output, 1);

    // The command the host builds is fed straight to the simulator. It is accepted, sets the
    // language and keeps output and volume as reported.
    QVERIFY(host.sendCommand(SettingField::Language, 1));
    QCOMPARE(Converse(simulated, sent.last()), Hex("55AA06 02 00 07"));
    QCOMPARE(simulated.state().language, quint8(1));
    QCOMPARE(simulated.state().output, quint8(1));
    QCOMPARE(simulated.state().volume, quint8(3));
    // The host itself refuses a backlight command for a model without one.
    QVERIFY(!host.sendCommand(SettingField::Backlight, 0));
}

QTEST_GUILESS_MAIN(TestThermometer)
#include "tst_thermometer.moc"
