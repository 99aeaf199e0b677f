/*
 * Keeps the model table in force as a span that starts as kThermometerModels and answers every
 * look-up from it. The built-in rows are checked at compile time to be in MachineType order and to
 * keep their setting bytes inside the frame. ScopedModelTable swaps in other rows for its lifetime
 * and puts back the span it replaced when destroyed.
 */
#include "thermometermodel.h"

namespace {

// Each row stands at the index of its MachineType, so that ModelOf is a plain look-up.
constexpr bool RowsInOrder(std::span<const ThermometerModel> rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (size_t(rows[i].type) != i)
            return false;
    }
    return true;
}

// Every setting's bytes lie between the code byte and the checksum.
constexpr bool BytesInFrame(std::span<const ThermometerModel> rows)
{
    for (const ThermometerModel &model : rows) {
        // The frame must fit the command buffer, and the payload must hold at least unit, mode and
        // the two limit bytes.
        if (model.frameLength > kCommandBufferLength || model.reportPayload() < 4)
            return false;
        for (int f = int(SettingField::Unit); f <= int(SettingField::Language); ++f) {
            const int at = model.byteOf(SettingField(f));
            // The alarm limit takes two bytes, so its second byte must also clear the checksum:
            // for R9, frameLength 9, the limit at 6 ends at 7, before the checksum at 8.
            const int last = f == int(SettingField::AlarmLimit) ? at + 1 : at;
            if (at != kAbsent && (at < kUnitByte || last >= model.frameLength - 1))
                return false;
        }
    }
    return true;
}

static_assert(RowsInOrder(kThermometerModels),
              "kThermometerModels must list the models in MachineType's order");
static_assert(BytesInFrame(kThermometerModels),
              "a model's settings must lie between its code byte and its checksum");

std::span<const ThermometerModel> g_models = kThermometerModels;

} // namespace

std::span<const ThermometerModel> ThermometerModels()
{
    return g_models;
}

const ThermometerModel &ModelOf(MachineType type)
{
    const auto index = size_t(type);
    // A type past the end of the table falls back to the last row.
    return index < g_models.size() ? g_models[index] : g_models.back();
}

std::optional<MachineType> ModelOfReportPayload(qsizetype payloadSize)
{
    std::optional<MachineType> found;
    qsizetype longest = 0;
    for (const ThermometerModel &model : g_models) {
        // Only a strictly longer payload replaces the choice, so on equal payloads the earlier row
        // wins.
        if (model.reportPayload() <= payloadSize && model.reportPayload() > longest) {
            longest = model.reportPayload();
            found = model.type;
        }
    }
    return found;
}

qsizetype ShortestReportPayload()
{
    // front() needs a non-empty table; the constructor's assertion checks this only in debug
    // builds.
    qsizetype shortest = g_models.front().reportPayload();
    for (const ThermometerModel &model : g_models)
        shortest = qMin(shortest, model.reportPayload());
    return shortest;
}

ScopedModelTable::ScopedModelTable(std::span<const ThermometerModel> rows)
    : m_before(g_models)
{
    // Q_ASSERT is compiled out in release builds, so there the rows go in unchecked.
    Q_ASSERT(!rows.empty() && RowsInOrder(rows) && BytesInFrame(rows));
    g_models = rows;
}

ScopedModelTable::~ScopedModelTable()
{
    g_models = m_before;
}
