#include "settingscommand.h"

#include "reception/frame.h"
#include "reception/temperature.h"
#include "thermometermodel.h"

#include <cmath>

namespace {

CommandRefusal CheckRequest(const SettingsCommandRequest &request)
{
    if (request.report.isEmpty())
        return CommandRefusal::NoReport;
    const ThermometerModel &model = ModelOf(request.machineType);
    const QByteArray &report = request.report;
    // The command's sync and length bytes are its own, its checksum is over the report's: a
    // report that is not the model's frame would be sent with a checksum over other bytes.
    if (report.size() != model.frameLength || quint8(report[0]) != kFrameSync1 ||
        quint8(report[1]) != kFrameSync2 || quint8(report[2]) != model.frameLength)
        return CommandRefusal::ReportNotOfModel;
    if (!model.has(request.field))
        return CommandRefusal::NotOnThisModel;
    if (request.field == SettingField::AlarmLimit) {
        bool number = false;
        const double chosen = request.alarmText.toDouble(&number);
        // Qt reads "nan" and "inf" as numbers; neither is a limit.
        if (!number || !std::isfinite(chosen) || chosen < 0.0 || chosen * 10.0 > 0xFFFF)
            return CommandRefusal::BadValue;
        return CommandRefusal::None;
    }
    const int value = request.field == SettingField::Volume ? request.volumeIndex : request.value;
    if (value < 0 || value > 0xFF)
        return CommandRefusal::BadValue;
    return CommandRefusal::None;
}

// Tenths of a degree into the limit's two bytes, low byte first. The wire carries no sign.
void SetLimit(QByteArray &frame, int tenths)
{
    const auto v = quint16(qBound(0, tenths, 0xFFFF));
    frame[kAlarmLimitByte] = char(v & 0xFF);
    frame[kAlarmLimitByte + 1] = char(v >> 8);
}

} // namespace

SettingsCommand ComposeSettingsCommand(const SettingsCommandRequest &request)
{
    SettingsCommand command;
    command.refusal = CheckRequest(request);
    if (command.refusal != CommandRefusal::None)
        return command;

    const ThermometerModel &model = ModelOf(request.machineType);
    command.alarmLimitC = request.alarmLimitC;
    command.alarmLimitF = request.alarmLimitF;
    // Every setting the command does not change is the report's.
    QByteArray frame = request.report;
    frame[3] = char(FrameCode::SettingsSet);
    switch (request.field) {
    case SettingField::Unit: {
        frame[kUnitByte] = char(request.value);
        const float limit = request.value == 0 ? request.alarmLimitC : request.alarmLimitF;
        SetLimit(frame, int(limit * 10.0f));
        break;
    }
    case SettingField::AlarmLimit: {
        // The entry is in the thermometer's current unit.
        const double chosen = request.alarmText.toDouble();
        const BothUnits limit = InBothUnits(float(chosen), TempUnit(frame[kUnitByte]));
        command.alarmLimitC = limit.celsius;
        command.alarmLimitF = limit.fahrenheit;
        SetLimit(frame, int(chosen * 10.0));
        break;
    }
    case SettingField::Volume:
        frame[model.byteOf(request.field)] = char(request.volumeIndex);
        break;
    case SettingField::Mode:
    case SettingField::Backlight:
    case SettingField::Output:
    case SettingField::Language:
        frame[model.byteOf(request.field)] = char(request.value);
        break;
    }
    frame[model.frameLength - 1] = char(FrameChecksum(QByteArrayView(frame).chopped(1)));
    command.report = frame;
    command.frame = frame + QByteArray(kCommandBufferLength - model.frameLength, '\0');
    return command;
}
