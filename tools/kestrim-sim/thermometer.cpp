#include "thermometer.h"

#include "reception/payloadreader.h"
#include "thermometermodel.h"

#include <QRandomGenerator>

#include <optional>
#include <utility>

namespace {

void AppendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF)); // low byte first
    bytes.append(char(value >> 8));
}

constexpr quint8 kAccepted = 0;
constexpr quint8 kRefused = 1;

// Largest value of each one-byte setting; the limit takes any value.
struct FieldBound {
    SettingField field;
    quint8 largest;
};
constexpr FieldBound kFieldBounds[] = {
    {SettingField::Unit, 1},      // Celsius, Fahrenheit
    {SettingField::Mode, 2},      // surface, body, count
    {SettingField::Volume, 4},    // volume step
    {SettingField::Backlight, 1}, // off / on
    {SettingField::Output, 1},    // switch / pulse
    {SettingField::Language, 1},  // Chinese / English
};

// Where the setting sits in a payload of the model, or kAbsent.
qsizetype PayloadOffset(const ThermometerModel &model, SettingField field)
{
    const int at = model.byteOf(field);
    return at == kAbsent ? kAbsent : at - kUnitByte;
}

} // namespace

Thermometer::Thermometer(const ThermometerState &state, bool refuseSettings)
    : m_state(state)
    , m_refuseSettings(refuseSettings)
{}

QList<QByteArray> Thermometer::answer(const Frame &frame)
{
    switch (FrameCode(frame.code)) {
    case FrameCode::Settings:
        m_hostListening = true;
        if (std::exchange(m_loseReport, false))
            return {};
        return {settingsReport()};
    case FrameCode::SettingsSet: {
        QList<QByteArray> replies;
        if (std::exchange(m_lateReport, false))
            replies.append(settingsReport());
        const quint8 result = applySettings(frame.payload) ? kAccepted : kRefused;
        if (!std::exchange(m_loseAck, false))
            replies.append(BuildFrame(FrameCode::SettingsSet, QByteArray(1, char(result))));
        return replies;
    }
    case FrameCode::Environment:
        return {environmentFrame()};
    case FrameCode::Measurement:
        break; // only the thermometer measures
    }
    return {};
}

QByteArray Thermometer::settingsReport() const
{
    // Each setting where the model's row in the table of models puts it.
    const ThermometerModel &model = ModelOf(m_state.model);
    QByteArray payload(model.reportPayload(), '\0');
    payload[0] = char(m_state.unit);
    payload[1] = char(m_state.mode);
    QByteArray limit;
    AppendWord(limit, m_state.alarmLimit);
    payload.replace(PayloadOffset(model, SettingField::AlarmLimit), 2, limit);
    const auto put = [&](SettingField field, quint8 value) {
        if (model.has(field))
            payload[PayloadOffset(model, field)] = char(value);
    };
    put(SettingField::Volume, m_state.volume);
    put(SettingField::Backlight, m_state.backlight);
    put(SettingField::Output, m_state.output);
    put(SettingField::Language, m_state.language);
    return BuildFrame(FrameCode::Settings, payload);
}

QByteArray Thermometer::environmentFrame() const
{
    QByteArray payload;
    AppendWord(payload, m_state.environment);
    return BuildFrame(FrameCode::Environment, payload);
}

QByteArray Thermometer::MeasurementFrame(quint16 value)
{
    QByteArray payload;
    AppendWord(payload, value);
    return BuildFrame(FrameCode::Measurement, payload);
}

QByteArray Thermometer::nextReading()
{
    if (m_state.mode == WorkMode::Count)
        return MeasurementFrame(++m_count);
    const auto celsius = quint16(362 + QRandomGenerator::global()->bounded(11));
    return MeasurementFrame(TenthsInUnit(celsius, TempUnit::Celsius, m_state.unit));
}

// A command has the report's layout. The model's own settings are taken only where the frame
// carries them: a command of a shorter model leaves them as they are.
bool Thermometer::applySettings(QByteArrayView payload)
{
    if (m_refuseSettings || payload.size() < 4)
        return false;
    const ThermometerModel &model = ModelOf(m_state.model);
    const auto carried = [&](SettingField field) -> std::optional<quint8> {
        const qsizetype at = PayloadOffset(model, field);
        if (at == kAbsent || at >= payload.size())
            return std::nullopt;
        return quint8(payload[at]);
    };
    for (const FieldBound &bound : kFieldBounds) {
        if (carried(bound.field).value_or(0) > bound.largest)
            return false;
    }
    PayloadReader fields(payload);
    const auto unit = TempUnit(fields.byte());
    m_state.environment = TenthsInUnit(m_state.environment, m_state.unit, unit);
    m_state.unit = unit;
    m_state.mode = WorkMode(fields.byte());
    m_state.alarmLimit = fields.word(); // already in the new unit
    m_state.volume = carried(SettingField::Volume).value_or(m_state.volume);
    m_state.backlight = carried(SettingField::Backlight).value_or(m_state.backlight);
    m_state.output = carried(SettingField::Output).value_or(m_state.output);
    m_state.language = carried(SettingField::Language).value_or(m_state.language);
    return true;
}
