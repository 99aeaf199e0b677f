/*
 * Builds the operator's messages for a serial port that fails to open or is lost, in the chosen
 * language. Each message names the port ("COM3") and its device, then adds advice chosen from the
 * port's error or from how the waiting is stopped.
 */
#include "portmessages.h"

#include "device/cmscomm.h"

QString PortOpenFailureText(const CMscomm &port, int portNumber, Language language)
{
    // The three placeholders are filled in one multi-argument arg call, so a device description
    // that itself contains "%1" is not replaced a second time.
    QString text =
        Bilingual{u"无法打开 %1 (%2)：%3", u"%1 (%2) cannot be opened: %3"}.in(language).arg(
            PortMap::PortName(portNumber), port.portMap().describe(portNumber), port.errorString());

    // Only permission and missing-device errors get advice; any other error ends with the port's
    // own error string.
    switch (port.error()) {
    case QSerialPort::PermissionError:
#ifdef Q_OS_WIN
        text += Bilingual{u"\n\n该端口可能已被其他程序占用。",
                          u"\n\nAnother program may be using the port."}
                    .in(language);
#else
        // On systems other than Windows, a permission error may also mean that the user lacks
        // serial access, so the dialout advice is added.
        text += Bilingual{u"\n\n端口已被占用，或当前用户没有串口权限。"
                          u"请将用户加入 dialout 组：\n"
                          u"sudo usermod -aG dialout $USER\n然后重新登录。",
                          u"\n\nAnother program is using the port, or this user "
                          u"may not use serial ports. To allow it, add the user "
                          u"to the dialout group:\n"
                          u"sudo usermod -aG dialout $USER\nthen log in again."}
                    .in(language);
#endif
        break;
    case QSerialPort::DeviceNotFoundError:
        text += Bilingual{u"\n\n请检查温度计是否已连接，或选择其他端口。",
                          u"\n\nCheck that the thermometer is plugged in, or "
                          u"choose another port."}
                    .in(language);
        break;
    default:
        break;
    }
    return text;
}

QString PortLostText(const CMscomm &port, const QString &reason, StopWaiting stop,
                     Language language)
{
    const Bilingual lost{u"%1 (%2) 连接已断开：%3\n已保存的记录不受影响。温度计重新接上后，"
                         u"程序会自动重新连接",
                         u"%1 (%2) was disconnected: %3\nEverything recorded is saved. Kestrim "
                         u"connects again by itself as soon as the thermometer is back"};
    // The closing hint tells the operator how to stop waiting: the window's Disconnect button, or
    // Ctrl+C for a recording run.
    const Bilingual ending =
        stop == StopWaiting::DisconnectButton
            ? Bilingual{u"（按“断开设备”停止等待）。", u" (press Disconnect to stop waiting)."}
            : Bilingual{u"（按 Ctrl+C 结束）。", u" (Ctrl+C ends it)."};
    // The two halves are joined before arg, so the closing hint adds no placeholders of its own.
    return (lost.in(language) + ending.in(language))
        .arg(PortMap::PortName(port.portNumber()), port.openedDevice(), reason);
}
