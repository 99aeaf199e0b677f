// Settings commands: the thermometer takes its whole set of settings in one frame (code 02),
// built from the last settings report it sent with only the chosen setting replaced.
//
// The report is kept as the bytes of its frame; every command taken replaces it with the
// command's own frame, so it always holds the settings last sent or received. A command is the
// report's bytes with the code byte 02, the chosen setting at the byte the model's row in the
// table of models names (thermometermodel.h), and a new checksum. The common layout:
//   0, 1  sync 55 AA
//   2     frame length: 0D (R9 Pro), 09 (R9)
//   3     code: 01 report, 02 command
//   4     unit: 00 Celsius, 01 Fahrenheit
//   5     work mode: 00 surface, 01 body, 02 count
//   6, 7  alarm upper limit, tenths in the current unit, low byte first
//   …     the model's own settings (R9 Pro: 8 volume entry 00 … 04, 9 backlight 00 off / 01 on,
//         10 output signal 00 switch / 01 pulse, 11 device language 00 Chinese / 01 English)
//   last  checksum, low 8 bits of the sum of the bytes before it
// The command buffer is always 13 bytes: an R9 command is its 9-byte frame and four bytes 00.
#pragma once

#include "thermometerkinds.h"

#include <QByteArray>
#include <QString>

struct SettingsCommandRequest {
    QByteArray report; // the stored report: the frame's bytes
    SettingField field = SettingField::Unit;
    int value = 0;
    MachineType machineType = MachineType::R9Pro;
    QString alarmText;    // the alarm list's chosen entry ("38.0")
    int volumeIndex = -1; // the volume list's chosen entry
    float alarmLimitC = 37.5f;
    float alarmLimitF = 99.5f;
};

// Why no command was built.
enum class CommandRefusal {
    None,
    NoReport,         // the thermometer has not sent its settings yet
    ReportNotOfModel, // the report is not a frame of the selected model's length
    NotOnThisModel,   // the selected model has no such setting
    BadValue,         // the value chosen cannot be a byte of the command
    NotConnected,     // built, but the port is closed: nothing went out
};

struct SettingsCommand {
    CommandRefusal refusal = CommandRefusal::None;
    QByteArray frame;  // the 13 bytes to send; empty when refused
    QByteArray report; // the new stored report: the frame without the R9's padding
    float alarmLimitC = 0.0f;
    float alarmLimitF = 0.0f;
};

// The command for the request; on refusal, nothing else is filled in.
SettingsCommand ComposeSettingsCommand(const SettingsCommandRequest &request);
