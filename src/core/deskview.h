// What one desk shows, as one value: the Station keeps it and says when it changed; a window
// draws it whole. Texts that depend on the interface language are kept as what they mean and
// put into words by whoever shows them.
#pragma once

#include "bilingual.h"
#include "device/thermometer.h"
#include "reception/measurement.h"
#include "thermometerkinds.h"

#include <QString>

#include <optional>

// The line under the Connect button.
enum class DeskStatus {
    Fail,         // no thermometer: the port is closed, or it was never answered
    Success,      // the thermometer answered
    Reconnecting, // the port was lost; it is opened again every 2 s
    Waiting,      // readings wait until the thermometer's settings are known
};

struct DeskView {
    // The connection.
    device::ConnectionState connection = device::ConnectionState::Closed;
    bool openedByOperator = false; // the port was opened by the operator's Connect
    int port = 0;                  // the COM number of the connection; 0 before any
    DeskStatus status = DeskStatus::Fail;
    // The port is open (opening or connected): the settings controls take changes.
    bool portOpen() const
    {
        return connection == device::ConnectionState::Opening ||
               connection == device::ConnectionState::Connected;
    }

    MachineType model = kFirstModel;
    // The settings the controls show: the confirmed settings with the waiting commands on top
    // (an empty report: nothing is known yet), and the bottom band's on models that have it.
    device::ThermometerSettings settings;
    std::optional<device::ProSettings> pro;
    // Moves on whenever the settings controls must be drawn again from `settings`, whether or
    // not the settings changed: a refused command leaves them as they were, but the operator's
    // click on a radio button did not.
    int settingsDrawn = 0;
    // The unit readings are read in, and the alarm limit in that unit: what the history follows.
    TempUnit confirmedUnit = TempUnit::Celsius;
    float confirmedAlarmLimit = 37.5f;

    // The environment temperature as shown; empty before the first.
    QString environment;
    // The last reading as shown ("--.-" while none is, or while readings are held), whether it
    // was abnormal, and the verdict on show (None: hidden).
    QString reading = QStringLiteral("--.-");
    bool abnormal = false;
    Verdict verdict = Verdict::None;
    // Moves on whenever a verdict is judged anew, even the same one again.
    int verdictJudged = 0;
    int heldReadings = 0;

    Language language = Language::English;
    // The last settings command's answer: "success", "fail", or "" since the operator asked
    // for another unit or mode.
    QString commandResult;
};
