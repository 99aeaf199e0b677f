/*
 * Parses the thermometer's settings report and builds the alarm-limit lists the window offers.
 * ParseSettingsReport reads the unit, the mode and the limit, in that order, from the payload.
 * AlarmEntries walks the model's alarm range in Celsius tenths and converts each entry when
 * Fahrenheit is wanted. It selects the last entry its predicate accepts, and the two public
 * choosers differ only in that predicate.
 */
#include "settingsreport.h"

#include "payloadreader.h"
#include "temperature.h"
#include "thermometermodel.h"

#include <cmath>

SettingsReport ParseSettingsReport(QByteArrayView payload)
{
    PayloadReader fields(payload);
    SettingsReport report;
    report.tempUnit = TempUnit(fields.byte());
    report.workMode = WorkMode(fields.byte());
    report.alarmLimit = fields.word(); // tenths, little-endian
    return report;
}

namespace {

// The model's alarm range (36.0 … 38.9 °C on the R9 Pro, 37.0 … 38.0 on the R9), each in the
// unit given; `selects` is asked with the entry's Celsius tenths and its value in the unit.
template <typename Selects>
AlarmChoices AlarmEntries(MachineType machineType, TempUnit tempUnit, Selects selects)
{
    AlarmChoices choices;
    const ThermometerModel &model = ModelOf(machineType);
    for (int tenths = model.alarmLowestTenthsC; tenths <= model.alarmHighestTenthsC; ++tenths) {
        // For example, 365 tenths gives 36.5, or 97.7 in Fahrenheit.
        float value = static_cast<float>(tenths / 10.0);
        if (tempUnit != TempUnit::Celsius)
            value = ToFahrenheit(value);
        if (selects(tenths, value))
            choices.selected = int(choices.entries.size());
        choices.entries.append(QString::asprintf("%0.1f", double(value)));
    }
    return choices;
}

} // namespace

AlarmChoices ReportAlarmChoices(MachineType machineType, TempUnit tempUnit, float alarmLimitC,
                                float alarmLimitF)
{
    return AlarmEntries(machineType, tempUnit, [&](int, float value) {
        // An entry is selected when it lies within 0.001 of either limit, whichever unit the list
        // is shown in.
        return std::fabs(value - alarmLimitC) < 0.001f || std::fabs(value - alarmLimitF) < 0.001f;
    });
}

AlarmChoices UnitAlarmChoices(MachineType machineType, TempUnit tempUnit, float alarmLimitC,
                              float alarmLimitF)
{
    return AlarmEntries(machineType, tempUnit, [&](int tenths, float value) {
        if (tempUnit == TempUnit::Celsius)
            return float(tenths) == alarmLimitC * 10.0f;
        return std::fabs(value - alarmLimitF) < 0.001f;
    });
}

QStringList SteppedAlarmEntries(float first, float last, TempUnit tempUnit)
{
    QStringList entries;
    // Each step adds 0.1 in double precision and narrows the result back to float, so the stop
    // test sees the single-precision value.
    for (float value = first; value <= last;
         value = static_cast<float>(static_cast<double>(value) + 0.1))
        entries.append(QString::asprintf(
            "%0.1f", double(tempUnit == TempUnit::Celsius ? value : ToFahrenheit(value))));
    return entries;
}
