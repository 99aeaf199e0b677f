// Settings commands built from the stored report: the bytes sent, the report kept, the limits,
// and every reason a command is refused.
#include "device/settingscommand.h"
#include "modeltables.h"

#include <QTest>

#include <array>

namespace {
// Checks ComposeSettingsCommand, which takes the last report read back from the thermometer, the
// selected model and one setting field with its value, alarm entry or volume index. It returns the
// frame to send, the report to keep for the next command and the alarm limit in both units, or
// else a refusal with an empty frame and report. RequestOfRow turns a data row into a request.
// composesCommands checks the bytes and limits, and refusals checks the reason and the empty
// output. The last two tests chain one command onto the next and swap in a model table that has a
// new model's row.
const QString kProReport = QStringLiteral("55AA0D0100007701020000 0188").remove(u' ');
// Both reports are written with a space that is stripped before parsing, giving 13 bytes for the
// R9 Pro and 9 for the R9. Their third bytes, 0D and 09, are the length byte that the refusal rows
// name.
const QString kR9Report = QStringLiteral("55AA090100007701 81").remove(u' ');

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// frames below only aid reading.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The request a row of the current table describes.
SettingsCommandRequest RequestOfRow()
{
    // QFETCH reads the current row of whichever data table is running, so this works only inside
    // composesCommands or refusals, and every column fetched here must exist in both tables. value
    // is fetched by composesCommands alone because refusals_data has no such column.
    SettingsCommandRequest request;
    QFETCH(QString, report);
    request.report = QByteArray::fromHex(report.toLatin1());
    QFETCH(MachineType, machine);
    request.machineType = machine;
    QFETCH(int, field);
    request.field = SettingField(field);
    QFETCH(QString, alarmText);
    request.alarmText = alarmText;
    QFETCH(int, volumeIndex);
    request.volumeIndex = volumeIndex;
    return request;
}
} // namespace

// QTest runs each private slot as a test, and a slot ending in _data fills the table for the slot
// of the same name, which then runs once per row.
class TestSettingsCommand : public QObject {
    Q_OBJECT

private slots:
    void composesCommands_data();
    void composesCommands();
    void secondCommandStartsFromTheFirst();
    void refusals_data();
    void refusals();
    void followsTheRowOfANewModel();
};

void TestSettingsCommand::composesCommands_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<MachineType>("machine");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("alarmText");
    QTest::addColumn<int>("volumeIndex");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<float>("limitC");
    QTest::addColumn<float>("limitF");

    // The limit follows the unit: 99.5 °F = E3 03.
    QTest::newRow("Fahrenheit") << kProReport << MachineType::R9Pro << int(SettingField::Unit) << 1
                                << "" << -1 << Hex("55AA0D020100E30302000001F8") << 37.5f << 99.5f;
    QTest::newRow("Celsius") << kProReport << MachineType::R9Pro << int(SettingField::Unit) << 0
                             << "" << -1 << Hex("55AA0D02000077010200000189") << 37.5f << 99.5f;
    QTest::newRow("Body Mode") << kProReport << MachineType::R9Pro << int(SettingField::Mode) << 1
                               << "" << -1 << Hex("55AA0D0200017701020000018A") << 37.5f << 99.5f;
    QTest::newRow("Count Mode") << kProReport << MachineType::R9Pro << int(SettingField::Mode) << 2
                                << "" << -1 << Hex("55AA0D0200027701020000018B") << 37.5f << 99.5f;
    // An R9 command fills the 13-byte buffer: its 9-byte frame and four bytes 00.
    QTest::newRow("R9, alarm 38.0")
        << kR9Report << MachineType::R9 << int(SettingField::AlarmLimit) << 0 << "38.0" << 5
        << Hex("55AA090200007C0187 00000000") << 38.0f << 100.4f;
    // The R9 frame carries the same E3 03 limit as the R9 Pro one and is padded like the alarm row
    // above, whose 38.0 °C limit gives 100.4 °F (38 × 9/5 + 32).
    QTest::newRow("R9, Fahrenheit")
        << kR9Report << MachineType::R9 << int(SettingField::Unit) << 1 << "" << -1
        << Hex("55AA09020100E303F1 00000000") << 37.5f << 99.5f;
    // This report is already in Fahrenheit, so the 96.8 entry comes back as limitF and limitC
    // follows from it: (96.8 − 32) × 5/9 = 36.0.
    QTest::newRow("alarm in Fahrenheit")
        << QStringLiteral("55AA0D010100E303020000 01F7") << MachineType::R9Pro
        << int(SettingField::AlarmLimit) << 0 << "96.8" << -1 << Hex("55AA0D020100C80302000001DD")
        << 36.0f << 96.8f;
    QTest::newRow("volume 100 %") << kProReport << MachineType::R9Pro << int(SettingField::Volume)
                                  << 0 << "" << 4 << Hex("55AA0D0200007701040000018B") << 37.5f
                                  << 99.5f;
    QTest::newRow("backlight on") << kProReport << MachineType::R9Pro
                                  << int(SettingField::Backlight) << 1 << "" << -1
                                  << Hex("55AA0D0200007701020100018A") << 37.5f << 99.5f;
    QTest::newRow("pulse output") << kProReport << MachineType::R9Pro << int(SettingField::Output)
                                  << 1 << "" << -1 << Hex("55AA0D0200007701020001018A") << 37.5f
                                  << 99.5f;
    QTest::newRow("device language Chinese")
        << kProReport << MachineType::R9Pro << int(SettingField::Language) << 0 << "" << -1
        << Hex("55AA0D02000077010200000088") << 37.5f << 99.5f;
}

void TestSettingsCommand::composesCommands()
{
    QFETCH(QByteArray, frame);
    SettingsCommandRequest request = RequestOfRow();
    QFETCH(int, value);
    request.value = value;

    const SettingsCommand command = ComposeSettingsCommand(request);
    QCOMPARE(command.refusal, CommandRefusal::None);
    QCOMPARE(command.frame.toHex(' '), frame.toHex(' '));
    // The stored report is exactly the frame sent, without the R9's padding.
    const int length = request.machineType == MachineType::R9 ? 9 : 13;
    // first() needs a length no greater than the array's size; every frame in the table is 13
    // bytes, so both 9 and 13 fit.
    QCOMPARE(command.report.toHex(' '), frame.first(length).toHex(' '));
    // QTEST fetches the named column and compares against it; for floats the comparison is fuzzy,
    // so 100.4f need not match to the last bit.
    QTEST(command.alarmLimitC, "limitC");
    QTEST(command.alarmLimitF, "limitF");
}

void TestSettingsCommand::secondCommandStartsFromTheFirst()
{
    // Only report, field and value are set; machineType keeps the request's default, which has to
    // accept the 13-byte R9 Pro report for the expected frame to come out.
    SettingsCommandRequest request;
    request.report = QByteArray::fromHex(kProReport.toLatin1());
    request.field = SettingField::Unit;
    request.value = 1;
    const SettingsCommand first = ComposeSettingsCommand(request);
    QCOMPARE(first.report, Hex("55AA0D020100E30302000001F8"));

    // The first command's stored report is the second command's input, so the second frame keeps
    // the Fahrenheit unit and E3 03 limit and differs only in the mode byte (00 to 02) and the
    // last byte (F8 to FA).
    request.report = first.report;
    request.field = SettingField::Mode;
    request.value = 2;
    const SettingsCommand second = ComposeSettingsCommand(request);
    QCOMPARE(second.frame, Hex("55AA0D020102E30302000001FA"));
}

void TestSettingsCommand::refusals_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<MachineType>("machine");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("alarmText");
    QTest::addColumn<int>("volumeIndex");
    QTest::addColumn<CommandRefusal>("refusal");
    QTest::newRow("no report") << "" << MachineType::R9Pro << int(SettingField::Unit) << "" << 0
                               << CommandRefusal::NoReport;
    // Twelve bytes: the R9 Pro report without its last byte, while its length byte still says 0D.
    QTest::newRow("a byte short") << "55AA0D010000770102000001" << MachineType::R9Pro
                                  << int(SettingField::Mode) << "" << 0
                                  << CommandRefusal::ReportNotOfModel;
    QTest::newRow("R9 report, R9 Pro selected")
        << kR9Report << MachineType::R9Pro << int(SettingField::Unit) << "" << 0
        << CommandRefusal::ReportNotOfModel;
    QTest::newRow("R9 Pro report, R9 selected")
        << kProReport << MachineType::R9 << int(SettingField::Mode) << "" << 0
        << CommandRefusal::ReportNotOfModel;
    // Found by fuzz_settingscommand: the command was sent with 55 AA and a checksum over 54 AA.
    QTest::newRow("not starting with 55 AA")
        << "54AA090100007701 80" << MachineType::R9 << int(SettingField::Mode) << "" << 0
        << CommandRefusal::ReportNotOfModel;
    // Thirteen bytes, the right size for an R9 Pro, but the length byte says 09, so size alone
    // does not pass a report.
    QTest::newRow("R9 length byte in an R9 Pro's text")
        << "55AA090100007701020000 0184" << MachineType::R9Pro << int(SettingField::Unit) << "" << 0
        << CommandRefusal::ReportNotOfModel;
    QTest::newRow("language on an R9")
        << kR9Report << MachineType::R9 << int(SettingField::Language) << "" << 0
        << CommandRefusal::NotOnThisModel;
    QTest::newRow("volume on an R9") << kR9Report << MachineType::R9 << int(SettingField::Volume)
                                     << "" << 0 << CommandRefusal::NotOnThisModel;
    QTest::newRow("no volume chosen")
        << kProReport << MachineType::R9Pro << int(SettingField::Volume) << "" << -1
        << CommandRefusal::BadValue;
    QTest::newRow("no alarm limit chosen")
        << kProReport << MachineType::R9Pro << int(SettingField::AlarmLimit) << "" << 0
        << CommandRefusal::BadValue;
    // Found while writing fuzz_settingscommand: "nan" passed the range check and was turned
    // into an integer (undefined behaviour).
    QTest::newRow("alarm entry nan")
        << kR9Report << MachineType::R9 << int(SettingField::AlarmLimit) << "nan" << 0
        << CommandRefusal::BadValue;
    QTest::newRow("alarm entry above 6553.5")
        << kProReport << MachineType::R9Pro << int(SettingField::AlarmLimit) << "6553.6" << 0
        << CommandRefusal::BadValue;
}

// A refused command leaves nothing to send and no text to keep.
void TestSettingsCommand::refusals()
{
    const SettingsCommand command = ComposeSettingsCommand(RequestOfRow());
    QTEST(command.refusal, "refusal");
    QVERIFY(command.frame.isEmpty());
    QVERIFY(command.report.isEmpty());
}

// A model the table does not list yet, an R9 Pro without a backlight: its output and language
// move up a byte, and the command builder writes them where its row says.
void TestSettingsCommand::followsTheRowOfANewModel()
{
    // The rows go into a ScopedModelTable that lives to the end of the function, so every
    // ComposeSettingsCommand call below runs while it exists.
    const std::array<ThermometerModel, 3> rows = TableWithAProWithoutBacklight();
    const ScopedModelTable table(rows);

    SettingsCommandRequest request;
    request.machineType = kProWithoutBacklight;
    request.report = Hex("55AA0C01 0000 7701 02 00 01 87");
    request.field = SettingField::Output;
    request.value = 1;
    // The expected frame is the model's 12 bytes plus one 00, filling 13 bytes as the R9's padding
    // does.
    QCOMPARE(ComposeSettingsCommand(request).frame.toHex(' '),
             Hex("55AA0C02 0000 7701 02 01 01 89 00").toHex(' '));
    // request.report is still the original, not the first command's result, so the output byte is
    // back to 00 and only the language byte changes (01 to 00).
    request.field = SettingField::Language;
    request.value = 0;
    QCOMPARE(ComposeSettingsCommand(request).frame.toHex(' '),
             Hex("55AA0C02 0000 7701 02 00 00 87 00").toHex(' '));
    request.field = SettingField::Backlight;
    QCOMPARE(ComposeSettingsCommand(request).refusal, CommandRefusal::NotOnThisModel);
    // The R9 Pro's 13-byte report is not this model's frame.
    request.field = SettingField::Mode;
    request.report = QByteArray::fromHex(kProReport.toLatin1());
    // Mode exists on this model, so the refusal comes from the report alone: its size and length
    // byte are the R9 Pro's.
    QCOMPARE(ComposeSettingsCommand(request).refusal, CommandRefusal::ReportNotOfModel);
}

// QTEST_GUILESS_MAIN builds main() on a QCoreApplication; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSettingsCommand)
#include "tst_settingscommand.moc"
