// What the operator is told when a serial port cannot be opened or goes away, and when a
// connection ends before the thermometer confirmed its settings.
#pragma once

#include "bilingual.h"

#include <QString>

class CMscomm;

// "COM3 (/dev/ttyUSB2) cannot be opened: Permission denied", after `port` failed to open the
// port numbered `portNumber`, and, where the operator can do something about it, how.
QString PortOpenFailureText(const CMscomm &port, int portNumber, Language language);

// How the desk's waiting for a lost thermometer is ended: the window's Disconnect button, or
// the signal that ends `kestrim --record`.
enum class StopWaiting { DisconnectButton, Interrupt };

// The port `port` had open went away (device unplugged, simulator ended); the desk connects
// again by itself.
QString PortLostText(const CMscomm &port, const QString &reason, StopWaiting stop,
                     Language language);

namespace Texts {
// The connection ended before the settings were known; %1 is how many readings that concerns.
inline constexpr Bilingual kSettingsUnconfirmed{
    u"连接在温度计确认设置之前中断。其间的 %1 条测量值已按最后发给温度计的设置记录，请核对。",
    u"The connection ended before the thermometer confirmed its settings. %1 reading(s) taken "
    u"meanwhile were stored in the settings last sent to it; please check them."};
} // namespace Texts
