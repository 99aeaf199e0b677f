// A table of models with a row the program does not list yet: an R9 Pro without a backlight,
// whose output and language move up a byte (12-byte frames). Tried with ScopedModelTable.
#pragma once

#include "thermometermodel.h"

#include <array>

inline constexpr MachineType kProWithoutBacklight = MachineType(2);

inline std::array<ThermometerModel, 3> TableWithAProWithoutBacklight()
{
    std::array<ThermometerModel, 3> rows{kThermometerModels[0], kThermometerModels[1],
                                         kThermometerModels[1]};
    rows[2].type = kProWithoutBacklight;
    rows[2].frameLength = 12;
    rows[2].backlightByte = kAbsent;
    rows[2].outputByte = 9;
    rows[2].languageByte = 10;
    return rows;
}
