// What a measurement means in each work mode, and the settings report with its alarm list.
#include "reception/measurement.h"
#include "reception/settingsreport.h"

#include <QTest>

// Checks InterpretMeasurement and AnnouncementOf for a raw 16-bit value in each work mode, and the
// parser for settings reports, together with the alarm-limit lists built after a report or a unit
// change.
class TestMeasurement : public QObject {
    Q_OBJECT

private slots:
    void interpretsMeasurements_data();
    void interpretsMeasurements();
    void unknownModeKeepsTheReading();
    void readsSettingsReports();
    void alarmChoicesAfterAReport_data();
    void alarmChoicesAfterAReport();
    void steppedAlarmEntries();
};

void TestMeasurement::interpretsMeasurements_data()
{
    QTest::addColumn<WorkMode>("mode");
    QTest::addColumn<TempUnit>("unit");
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("readingC");
    QTest::addColumn<float>("readingF");
    QTest::addColumn<QString>("testValue");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("speechLanguage");

    // Verdicts are compared as ints, so the verdict column holds int values.
    const int normal = int(Verdict::Normal), abnormal = int(Verdict::Abnormal),
              none = int(Verdict::None);
    // The raw value is in tenths of a degree: 365 gives 36.5 °C, and readingF is 36.5 × 9/5 + 32 =
    // 97.7.
    QTest::newRow("body, normal") << WorkMode::Body << TempUnit::Celsius << Language::English << 365
                                  << 36.5f << 97.7f << "36.5C" << normal << "Normal Temperature"
                                  << "language=409";
    // 375 gives 37.5 °C, which already counts as abnormal, so the limit value itself falls on the
    // abnormal side.
    QTest::newRow("body, at the limit is abnormal")
        << WorkMode::Body << TempUnit::Celsius << Language::English << 375 << 37.5f << 99.5f
        << "37.5C" << abnormal << "Abnormal Temperature"
        << "language=409";
    // Chinese changes only the sentence and the speech language; the readings and the verdict stay
    // as in English.
    QTest::newRow("body, Chinese") << WorkMode::Body << TempUnit::Celsius << Language::Chinese
                                   << 375 << 37.5f << 99.5f << "37.5C" << abnormal << "温度异常"
                                   << "language=804";
    // In Fahrenheit the raw 977 means 97.7 °F; it is converted back to 36.5 °C and judged there,
    // so the verdict is normal, while testValue keeps the unit the device sent.
    QTest::newRow("body, Fahrenheit judged in Celsius")
        << WorkMode::Body << TempUnit::Fahrenheit << Language::English << 977 << 36.5f << 97.7f
        << "97.7F" << normal << "Normal Temperature"
        << "language=409";
    // In Count mode the raw value is a count, shown and spoken as the bare number; both readings
    // stay 0 and there is no verdict.
    QTest::newRow("count") << WorkMode::Count << TempUnit::Celsius << Language::Chinese << 12
                           << 0.0f << 0.0f << "12" << none << "12"
                           << "language=804";
    // A surface reading is spoken as the number followed directly by the unit words, with no space
    // between them, and gets no verdict.
    QTest::newRow("surface, Celsius")
        << WorkMode::Surface << TempUnit::Celsius << Language::English << 365 << 36.5f << 97.7f
        << "36.5C" << none << "36.5degrees celsius"
        << "language=409";
    // A surface reading keeps the English speech language even when the operator's language is
    // Chinese.
    QTest::newRow("surface is announced in English, also in Chinese")
        << WorkMode::Surface << TempUnit::Celsius << Language::Chinese << 365 << 36.5f << 97.7f
        << "36.5C" << none << "36.5degrees celsius"
        << "language=409";
    QTest::newRow("surface, Fahrenheit")
        << WorkMode::Surface << TempUnit::Fahrenheit << Language::English << 977 << 36.5f << 97.7f
        << "97.7F" << none << "97.7degrees Fahrenheit"
        << "language=409";
    // 65535, the largest quint16, gives 6553.5 °C and 6553.5 × 9/5 + 32 = 11828.3 °F, the top of
    // the range.
    QTest::newRow("largest value")
        << WorkMode::Surface << TempUnit::Celsius << Language::English << 65535 << 6553.5f
        << 11828.3f << "6553.5C" << none << "6553.5degrees celsius"
        << "language=409";
}

void TestMeasurement::interpretsMeasurements()
{
    QFETCH(WorkMode, mode);
    QFETCH(TempUnit, unit);
    QFETCH(Language, language);
    QFETCH(int, value);
    // envTempC and envTempF are given different values, so the envTemp check shows which one the
    // unit selects.
    MeasurementSettings settings;
    settings.workMode = mode;
    settings.tempUnit = unit;
    settings.envTempC = 24.5f;
    settings.envTempF = 76.1f;

    // The table stores the raw value as an int; it is narrowed to quint16 as the device would send
    // it.
    const Measurement m = InterpretMeasurement(settings, quint16(value));
    QTEST(m.readingC, "readingC");
    QTEST(m.readingF, "readingF");
    QTEST(m.testValue, "testValue");
    QTEST(int(m.verdict), "verdict");
    const Announcement said = AnnouncementOf(m, language);
    QTEST(said.sentence, "sentence");
    QTEST(said.speechLanguage, "speechLanguage");
    // urgent must be true exactly when the verdict is Abnormal.
    QCOMPARE(said.urgent, m.verdict == Verdict::Abnormal);
    // The environment temperature text follows the device's unit: 24.5C in Celsius, 76.1F in
    // Fahrenheit.
    QCOMPARE(m.envTemp,
             unit == TempUnit::Celsius ? QStringLiteral("24.5C") : QStringLiteral("76.1F"));
}

void TestMeasurement::unknownModeKeepsTheReading()
{
    MeasurementSettings settings;
    // 7 is not one of the work modes used in the table above.
    settings.workMode = WorkMode(7);
    settings.readingC = 36.6f;
    settings.readingF = 97.9f;
    // The readings set in settings come back unchanged, so the raw 400 gives no new reading in an
    // unknown mode.
    const Measurement m = InterpretMeasurement(settings, 400);
    QCOMPARE(m.readingC, 36.6f);
    QCOMPARE(m.readingF, 97.9f);
    QVERIFY(m.testValue.isEmpty());
    QVERIFY(AnnouncementOf(m, Language::English).sentence.isEmpty());
    // With no environment temperature set, envTemp reads 0.0C: one decimal place and the Celsius
    // suffix, although no unit was set either.
    QCOMPARE(m.envTemp, QStringLiteral("0.0C"));
}

void TestMeasurement::readsSettingsReports()
{
    // A full report sets the unit, the work mode and the alarm limit.
    const SettingsReport pro = ParseSettingsReport(QByteArray::fromHex("0101E3030401010D"));
    QCOMPARE(pro.tempUnit, TempUnit::Fahrenheit);
    QCOMPARE(pro.workMode, WorkMode::Body);
    QCOMPARE(pro.alarmLimit, quint16(995));

    // A report of only two bytes still gives a work mode, while the limit it lacks reads 0.
    const SettingsReport truncated = ParseSettingsReport(QByteArray::fromHex("0102"));
    QCOMPARE(truncated.workMode, WorkMode::Count);
    QCOMPARE(truncated.alarmLimit, quint16(0));
}

// The list after a report, or after the operator changes the unit.
void TestMeasurement::alarmChoicesAfterAReport_data()
{
    QTest::addColumn<bool>("unitButton"); // false: after a settings report
    QTest::addColumn<MachineType>("machine");
    QTest::addColumn<TempUnit>("unit");
    QTest::addColumn<float>("limitC");
    QTest::addColumn<float>("limitF");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("selected");
    // The R9 list runs from 37.0 to 38.0 in steps of 0.1, which makes 11 entries, and the selected
    // entry is the one equal to the reported Celsius limit.
    QTest::newRow("R9, Celsius") << false << MachineType::R9 << TempUnit::Celsius << 37.5f << 99.5f
                                 << 11 << "37.0"
                                 << "38.0"
                                 << "37.5";
    // The R9 Pro Celsius list runs from 36.0 to 38.9, which makes 30 entries.
    QTest::newRow("R9 Pro, Celsius")
        << false << MachineType::R9Pro << TempUnit::Celsius << 38.2f << 100.8f << 30 << "36.0"
        << "38.9"
        << "38.2";
    // In Fahrenheit the R9 Pro list runs from 96.8 to 102.0, also 30 entries, and the entry is
    // picked by limitF.
    QTest::newRow("R9 Pro, Fahrenheit")
        << false << MachineType::R9Pro << TempUnit::Fahrenheit << 37.5f << 99.5f << 30 << "96.8"
        << "102.0"
        << "99.5";
    QTest::newRow("R9, Fahrenheit")
        << false << MachineType::R9 << TempUnit::Fahrenheit << 37.5f << 99.5f << 11 << "98.6"
        << "100.4"
        << "99.5";
    // A limit of 0 °C matches no entry, so selected falls outside the list and value() gives an
    // empty string instead of failing.
    QTest::newRow("limit not offered")
        << false << MachineType::R9Pro << TempUnit::Celsius << 0.0f << 32.0f << 30 << "36.0"
        << "38.9"
        << "";
    // A Celsius entry is chosen by the Celsius limit alone, a Fahrenheit one by the Fahrenheit.
    QTest::newRow("unit button, Celsius")
        << true << MachineType::R9Pro << TempUnit::Celsius << 37.5f << 38.2f << 30 << "36.0"
        << "38.9"
        << "37.5";
    QTest::newRow("unit button, Fahrenheit")
        << true << MachineType::R9Pro << TempUnit::Fahrenheit << 38.0f << 99.5f << 30 << "96.8"
        << "102.0"
        << "99.5";
    // 38.0 is the last R9 Celsius entry, which shows that the selection can reach the end of the
    // list.
    QTest::newRow("unit button, R9, Celsius")
        << true << MachineType::R9 << TempUnit::Celsius << 38.0f << 100.4f << 11 << "37.0"
        << "38.0"
        << "38.0";
}

void TestMeasurement::alarmChoicesAfterAReport()
{
    QFETCH(bool, unitButton);
    QFETCH(MachineType, machine);
    QFETCH(TempUnit, unit);
    QFETCH(float, limitC);
    QFETCH(float, limitF);
    // ReportAlarmChoices and UnitAlarmChoices take the same arguments, so one table can drive
    // both.
    const AlarmChoices choices = unitButton ? UnitAlarmChoices(machine, unit, limitC, limitF)
                                            : ReportAlarmChoices(machine, unit, limitC, limitF);
    QTEST(int(choices.entries.size()), "count");
    QTEST(choices.entries.first(), "first");
    QTEST(choices.entries.last(), "last");
    // value() returns an empty QString when the index is out of range, whereas [] would not be
    // safe to call there.
    QTEST(choices.entries.value(choices.selected), "selected");
}

void TestMeasurement::steppedAlarmEntries()
{
    // From 36.0 to 39.0 in tenths gives (39.0 − 36.0) / 0.1 + 1 = 31 entries, with both ends
    // included; index 15 is 36.0 + 1.5 = 37.5.
    const QStringList pro = SteppedAlarmEntries(36.0f, 39.0f);
    QCOMPARE(pro.size(), 31);
    QCOMPARE(pro.first(), QStringLiteral("36.0"));
    QCOMPARE(pro[15], QStringLiteral("37.5"));
    QCOMPARE(pro.last(), QStringLiteral("39.0"));
    // From 37.0 to 38.0 gives (38.0 − 37.0) / 0.1 + 1 = 11 entries.
    const QStringList r9 = SteppedAlarmEntries(37.0f, 38.0f);
    QCOMPARE(r9.size(), 11);
    QCOMPARE(r9.last(), QStringLiteral("38.0"));
}

QTEST_GUILESS_MAIN(TestMeasurement)
#include "tst_measurement.moc"
