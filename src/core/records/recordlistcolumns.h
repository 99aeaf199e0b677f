// The record list's columns as the window and the history show them: captions in both languages
// and widths in pixels.
#pragma once

#include "bilingual.h"
#include "records/recordcolumns.h"
#include "records/recordlistmodel.h"

#include <QAbstractItemModel>

#include <array>

// The record list's columns after a switch: caption and width in pixels in each language.
struct ListColumnText {
    Bilingual caption;
    PerLanguage<int> width;
};

inline constexpr std::array<ListColumnText, 4> kListColumns{{
    {kRecordColumns[0], {60, 60}},
    {kRecordColumns[1], {80, 80}},
    {kRecordColumns[2], {80, 80}},
    {kRecordColumns[3], {80, 140}},
}};
static_assert(kListColumns.size() == RecordListModel::kColumnCount, "a text for each column");

// Captions the record list's columns of `model`, starting at `firstColumn`, in `language`.
void SetListColumnCaptions(QAbstractItemModel &model, Language language, int firstColumn = 0);
