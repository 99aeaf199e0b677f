#include "windowtexts.h"

#include "thermometermodel.h"

#include <QStringList>

QString TitleLineText(const QString &monthAbbreviation, int year, int month, int day,
                      Language language)
{
    return PerLanguage<QString>{
        QString::asprintf("%d", year) + u'年' + QString::asprintf("%02d", month) + u'月' +
            QString::asprintf("%02d", day) + QStringLiteral("日温度采集信息表"),
        QString::asprintf("%s %d,%d Temp. Statistics", qPrintable(monthAbbreviation), day, year)}
        .in(language);
}

QString ChangesDroppedText(const QList<SettingField> &fields, Language language)
{
    QStringList names;
    for (SettingField field : fields) {
        const Bilingual name =
            field == SettingField::Unit         ? Bilingual{u"温度单位", u"unit"}
            : field == SettingField::Mode       ? Bilingual{u"工作模式", u"work mode"}
            : field == SettingField::AlarmLimit ? Bilingual{u"报警值", u"alarm limit"}
            : field == SettingField::Volume     ? Bilingual{u"音量", u"volume"}
            : field == SettingField::Backlight  ? Bilingual{u"背光", u"backlight"}
            : field == SettingField::Output ? Bilingual{u"输出信号类型", u"output signal type"}
                                            : Bilingual{u"语言", u"language"};
        if (!names.contains(name.in(language)))
            names.append(name.in(language));
    }
    return Bilingual{u"连接在这些设置得到温度计确认之前中断：%1。\n"
                     u"界面显示的是温度计最后确认的设置；连接后请重新选择。",
                     u"The connection ended before the thermometer confirmed these changes: %1.\n"
                     u"The controls show the settings it last confirmed; choose the changes again "
                     u"once it is connected."}
        .in(language)
        .arg(names.join(Bilingual{u"、", u", "}.in(language)));
}

QString CommandRefusalText(CommandRefusal refusal, MachineType machineType, Language language)
{
    switch (refusal) {
    case CommandRefusal::None:
        break;
    case CommandRefusal::NoReport:
        return Bilingual{u"指令为空，请重新连接设备!",
                         u"The instruction is empty, please reconnect the device!"}
            .in(language);
    case CommandRefusal::ReportNotOfModel:
        return Bilingual{u"温度计的设置与所选型号 %1 不符，设置未发送。\n"
                         u"请选择温度计的型号并重新连接设备。",
                         u"The thermometer's settings do not match the model "
                         u"selected (%1); nothing was sent.\nSelect the "
                         u"thermometer's model and connect again."}
            .in(language)
            .arg(ModelOf(machineType).displayName());
    case CommandRefusal::NotOnThisModel:
        return Bilingual{u"R9 没有这项设置，设置未发送。",
                         u"The R9 has no such setting; nothing was sent."}
            .in(language);
    case CommandRefusal::BadValue:
        return Bilingual{u"所选的值无法发送给温度计。",
                         u"The value chosen cannot be sent to the thermometer."}
            .in(language);
    case CommandRefusal::NotConnected:
        return Bilingual{u"温度计未连接，设置未发送。",
                         u"The thermometer is not connected; nothing was sent."}
            .in(language);
    }
    return QString();
}

QString ModelFollowsReportText(MachineType model, Language language)
{
    return Bilingual{u"温度计的设置表明它是 %1，型号已改为 %1。",
                     u"The thermometer's settings say it is an %1; the model is now %1."}
        .in(language)
        .arg(ModelOf(model).displayName());
}
