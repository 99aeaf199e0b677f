// Fuzzes building a settings command from whatever the stored report holds and whatever the
// window asks for. A command is either refused with nothing built, or it is a 13-byte buffer
// holding a frame with the right sync, length, code and checksum, the stored report is exactly
// that frame, and every setting but the chosen one is the report's.
//
// Input: byte 0 the field (modulo the number of fields), byte 1 the model (0 R9, else R9 Pro),
// bytes 2-5 the value and 6-9 the volume index (signed, little-endian), 10-11 and 12-13 the
// alarm limits in °C and °F (signed tenths), byte 14 the report's length; then the report's
// bytes and the alarm text.
#include "device/settingscommand.h"
#include "fuzzcheck.h"
#include "reception/frame.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace {

constexpr std::size_t kHeaderSize = 15;

template <typename T> T Read(const std::uint8_t *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The frame bytes a command sets from the request rather than copying them from the report.
std::set<int> ChangedBytes(SettingField field)
{
    switch (field) {
    case SettingField::Unit:
        return {4, 6, 7}; // the unit and the limit in the new unit
    case SettingField::Mode:
        return {5};
    case SettingField::AlarmLimit:
        return {6, 7};
    case SettingField::Volume:
        return {8};
    case SettingField::Backlight:
        return {9};
    case SettingField::Output:
        return {10};
    case SettingField::Language:
        return {11};
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < kHeaderSize)
        return 0;
    SettingsCommandRequest request;
    request.field = SettingField(data[0] % (int(SettingField::Language) + 1));
    request.machineType = MachineType(data[1]); // any number but the R9's is taken as the R9 Pro
    request.value = Read<std::int32_t>(data + 2);
    request.volumeIndex = Read<std::int32_t>(data + 6);
    request.alarmLimitC = float(Read<std::int16_t>(data + 10)) / 10.0f;
    request.alarmLimitF = float(Read<std::int16_t>(data + 12)) / 10.0f;
    const QByteArray rest(reinterpret_cast<const char *>(data + kHeaderSize),
                          qsizetype(size - kHeaderSize));
    const qsizetype split = qMin(qsizetype(data[14]), rest.size());
    request.report = rest.first(split);
    request.alarmText = QString::fromUtf8(rest.sliced(split));

    const SettingsCommand command = ComposeSettingsCommand(request);
    if (command.refusal != CommandRefusal::None) {
        FUZZ_CHECK(command.frame.isEmpty() && command.report.isEmpty());
        return 0;
    }

    const bool pro = request.machineType != MachineType::R9;
    const int length = pro ? 13 : 9;
    // Only a frame of the model's length that starts as one is built on.
    const QByteArray &report = request.report;
    FUZZ_CHECK(report.size() == length && quint8(report[0]) == kFrameSync1 &&
               quint8(report[1]) == kFrameSync2 && quint8(report[2]) == length);
    FUZZ_CHECK(pro || int(request.field) < int(SettingField::Volume));

    const QByteArray &frame = command.frame;
    FUZZ_CHECK(frame.size() == 13);
    const auto byte = [&frame](int i) {
        return quint8(frame[i]);
    };
    FUZZ_CHECK(byte(0) == kFrameSync1 && byte(1) == kFrameSync2);
    FUZZ_CHECK(byte(2) == length && byte(3) == quint8(FrameCode::SettingsSet));
    FUZZ_CHECK(FrameChecksum(QByteArrayView(frame).first(length - 1)) == byte(length - 1));
    for (int i = length; i < frame.size(); ++i)
        FUZZ_CHECK(byte(i) == 0); // the R9's padding
    FUZZ_CHECK(command.report == frame.first(length));

    const std::set<int> changed = ChangedBytes(request.field);
    for (int i = 4; i < length - 1; ++i) {
        if (!changed.contains(i))
            FUZZ_CHECK(byte(i) == quint8(report[i]));
    }
    const int chosen = request.field == SettingField::Volume ? request.volumeIndex : request.value;
    if (request.field != SettingField::AlarmLimit)
        FUZZ_CHECK(byte(*changed.begin()) == chosen);

    // The stored report builds the next command: the same request on it gives the same frame.
    SettingsCommandRequest again = request;
    again.report = command.report;
    FUZZ_CHECK(ComposeSettingsCommand(again).frame == frame);
    return 0;
}
