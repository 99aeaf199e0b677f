/*
 * Turns a value from the thermometer into a Measurement, and that Measurement into the sentence
 * spoken for it, in the interface language. InterpretMeasurement copies the reported settings
 * first. It then reads the value as a count or as tenths of a degree in the reported unit, derives
 * the other unit and, in body mode, a verdict against the Celsius alarm limit. AnnouncementOf
 * chooses the sentence, the speech language and the urgency by mode.
 */
#include "measurement.h"

#include "speech/speechengine.h"
#include "temperature.h"

QString SpeechLanguage(Language language)
{
    // The Chinese entry comes first, in the same order as the Bilingual texts below.
    return PerLanguage<QLatin1String>{SpeechEngine::kLanguageChinese,
                                      SpeechEngine::kLanguageEnglish}
        .in(language);
}

QString VerdictText(Verdict verdict, Language language)
{
    switch (verdict) {
    case Verdict::Normal:
        return Bilingual{u"正常", u"Normal"}.in(language);
    case Verdict::Abnormal:
        return Bilingual{u"异常", u"Abnormal"}.in(language);
    case Verdict::None:
        break;
    }
    // Verdict::None gives an empty text.
    return QString();
}

QString VerdictSentence(Verdict verdict, Language language)
{
    switch (verdict) {
    case Verdict::Normal:
        return Bilingual{u"温度正常", u"Normal Temperature"}.in(language);
    case Verdict::Abnormal:
        return Bilingual{u"温度异常", u"Abnormal Temperature"}.in(language);
    case Verdict::None:
        break;
    }
    return QString();
}

QString ConnectedSentence(Language language)
{
    return Bilingual{u"连接成功，请测量体温",
                     u"connect successfully, please measure the temperature"}
        .in(language);
}

Measurement InterpretMeasurement(const MeasurementSettings &settings, quint16 value)
{
    Measurement m;
    m.mode = settings.workMode;
    m.unit = settings.tempUnit;
    m.alarmLimitC = settings.alarmLimitC;
    m.readingC = settings.readingC;
    m.readingF = settings.readingF;
    const bool celsius = settings.tempUnit == TempUnit::Celsius;
    // The environment temperature is taken from the copy the settings already hold in the reported
    // unit.
    m.envTemp = TemperatureText(celsius ? settings.envTempC : settings.envTempF, settings.tempUnit);

    // In count mode the raw value is the count itself, with no decoding and no verdict.
    if (settings.workMode == WorkMode::Count) {
        m.testValue = QString::number(value);
        return m;
    }
    // A mode that isTemperature rejects keeps the copied readings and gets no test value.
    if (!m.isTemperature())
        return m;

    // For example, 365 in Celsius gives 36.5, with 97.7 F derived from it; in Fahrenheit, 977
    // gives 97.7, with 36.5 C derived from it.
    const float degrees = DecodeTenths(value);
    m.readingC = celsius ? degrees : ToCelsius(degrees);
    m.readingF = celsius ? ToFahrenheit(degrees) : degrees;
    m.testValue = TemperatureText(celsius ? m.readingC : m.readingF, settings.tempUnit);
    // The comparison is in Celsius and strict, so a limit of 37.5 makes 37.4 Normal and 37.5
    // Abnormal.
    if (settings.workMode == WorkMode::Body)
        m.verdict = m.readingC < settings.alarmLimitC ? Verdict::Normal : Verdict::Abnormal;
    return m;
}

Announcement AnnouncementOf(const Measurement &m, Language language)
{
    Announcement announcement;
    switch (m.mode) {
    case WorkMode::Count:
        announcement.sentence = m.testValue;
        announcement.speechLanguage = SpeechLanguage(language);
        break;
    case WorkMode::Body:
        announcement.sentence = VerdictSentence(m.verdict, language);
        announcement.speechLanguage = SpeechLanguage(language);
        // Only an abnormal body reading is marked urgent.
        announcement.urgent = m.verdict == Verdict::Abnormal;
        break;
    // chopped(1) drops the unit letter from the test value, so "36.5C" becomes "36.5" before the
    // unit words are appended.
    case WorkMode::Surface:
        // A surface temperature is always announced in English; the operator's language holds.
        announcement.sentence =
            m.testValue.chopped(1) + (m.unit == TempUnit::Celsius
                                          ? QStringLiteral("degrees celsius")
                                          : QStringLiteral("degrees Fahrenheit"));
        announcement.speechLanguage = SpeechLanguage(Language::English);
        break;
    }
    return announcement;
}
