// What the program knows of each thermometer model, in one table: the length of its frames, its
// alarm range and where each of its settings sits in its frames. Everything that differs between
// models is looked up here, so a new model is one row of kThermometerModels, its radio button in
// the main window's template (and the window's list of model buttons), and nothing else: the
// command builder, the report reader and the simulator follow the row.
#pragma once

#include "reception/frame.h"
#include "thermometerkinds.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

// A setting the model does not have.
inline constexpr int kAbsent = -1;

// Where unit, mode and the alarm limit (two bytes, low first) sit in every model's report and
// command frames, counted from the first sync byte.
inline constexpr int kUnitByte = 4;
inline constexpr int kModeByte = 5;
inline constexpr int kAlarmLimitByte = 6;

struct ThermometerModel {
    MachineType type = MachineType::R9;
    // The name as the model buttons and messages show it.
    const char16_t *name = u"";
    // The name as the day's settings file writes it (one word: the file is comma-separated).
    const char16_t *fileName = u"";
    // Length of its settings report and of its settings command, as the frame's length byte
    // says; the command is written into a buffer of kCommandBufferLength bytes, padded with 0.
    int frameLength = 0;
    // The alarm limits offered once its report is in, in tenths of a degree Celsius, both
    // included; shown in the thermometer's unit.
    int alarmLowestTenthsC = 0;
    int alarmHighestTenthsC = 0;
    // The list offered before a report and after the model is chosen: first, first + 0.1, …
    // up to last, in degrees Celsius.
    float steppedFirstC = 0.0f;
    float steppedLastC = 0.0f;
    // Where the settings only some models have sit in its frames, or kAbsent.
    int volumeByte = kAbsent;    // index of the volume entry, 0 … 4 (0 % … 100 %)
    int backlightByte = kAbsent; // 0 off, 1 on
    int outputByte = kAbsent;    // output signal 0 switch, 1 pulse
    int languageByte = kAbsent;  // the thermometer's own language, 0 Chinese, 1 English

    QString displayName() const { return QString::fromUtf16(name); }
    // Payload bytes of its settings report: unit, mode, limit (2), then the model's own fields.
    constexpr qsizetype reportPayload() const { return frameLength - kFrameOverhead; }
    // Where the setting sits in its frames; kAbsent when the model does not have it.
    constexpr int byteOf(SettingField field) const
    {
        switch (field) {
        case SettingField::Unit:
            return kUnitByte;
        case SettingField::Mode:
            return kModeByte;
        case SettingField::AlarmLimit:
            return kAlarmLimitByte;
        case SettingField::Volume:
            return volumeByte;
        case SettingField::Backlight:
            return backlightByte;
        case SettingField::Output:
            return outputByte;
        case SettingField::Language:
            return languageByte;
        }
        return kAbsent;
    }
    constexpr bool has(SettingField field) const { return byteOf(field) != kAbsent; }
    // Whether any setting of the bottom band (volume, backlight, output) exists.
    constexpr bool hasBottomBand() const
    {
        return has(SettingField::Volume) || has(SettingField::Backlight) ||
               has(SettingField::Output);
    }
};

// Every settings command is written as this many bytes, whatever the model's frame length.
inline constexpr int kCommandBufferLength = 13;

inline constexpr std::array<ThermometerModel, 2> kThermometerModels{{
    {
        .type = MachineType::R9,
        .name = u"R9",
        .fileName = u"R9",
        .frameLength = 9,
        .alarmLowestTenthsC = 370,
        .alarmHighestTenthsC = 380,
        .steppedFirstC = 37.0f,
        .steppedLastC = 38.0f,
    },
    {
        .type = MachineType::R9Pro,
        .name = u"R9  Pro",
        .fileName = u"R9Pro",
        .frameLength = 13,
        .alarmLowestTenthsC = 360,
        .alarmHighestTenthsC = 389,
        .steppedFirstC = 36.0f,
        .steppedLastC = 39.0f,
        .volumeByte = 8,
        .backlightByte = 9,
        .outputByte = 10,
        .languageByte = 11,
    },
}};

// The model the window offers first, before the operator or a report chooses.
inline constexpr MachineType kFirstModel = MachineType::R9Pro;

// The models in force: kThermometerModels, unless a ScopedModelTable says otherwise.
std::span<const ThermometerModel> ThermometerModels();

// The row of a model.
const ThermometerModel &ModelOf(MachineType type);
// The model whose settings report has this payload: the longest report that fits, so that a
// report with a few extra bytes is still read as its model's; nothing for a report too short
// for any model.
std::optional<MachineType> ModelOfReportPayload(qsizetype payloadSize);
// The shortest settings report payload of any model.
qsizetype ShortestReportPayload();

// While it lives, the models in force are `rows` (each at the index of its MachineType): a
// model the built-in table does not list yet can be tried against the command builder, the
// report reader and the simulator.
class ScopedModelTable {
public:
    explicit ScopedModelTable(std::span<const ThermometerModel> rows);
    ~ScopedModelTable();
    ScopedModelTable(const ScopedModelTable &) = delete;
    ScopedModelTable &operator=(const ScopedModelTable &) = delete;

private:
    std::span<const ThermometerModel> m_before;
};
