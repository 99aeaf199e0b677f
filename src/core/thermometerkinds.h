// The thermometer's settings that take one of a few values, with the numbers its frames, the
// day files and Kestrim.ini use for them.
#pragma once

#include <QString>

enum class MachineType : int { R9 = 0, R9Pro = 1 };

enum class TempUnit : int { Celsius = 0, Fahrenheit = 1 };

// A report may carry another number: the mode is then unknown, and readings are not shown.
enum class WorkMode : int { Surface = 0, Body = 1, Count = 2 };

// The settings a command can change. Unit, mode and the alarm limit are on every model; the
// others only where the model's row in the table of models gives them a byte.
enum class SettingField : int {
    Unit = 0,       // value 0 Celsius, 1 Fahrenheit
    Mode = 1,       // value 0 surface, 1 body, 2 count
    AlarmLimit = 2, // from the alarm list's chosen entry
    Volume = 3,     // from the volume list's chosen entry
    Backlight = 4,  // value 0 off, 1 on
    Output = 5,     // value 0 switch, 1 pulse
    Language = 6,   // value 0 Chinese, 1 English
};
