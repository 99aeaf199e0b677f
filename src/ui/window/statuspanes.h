// The main window's status bar: its panes from left to right, their widths and their captions.
#pragma once

#include "bilingual.h"

#include <array>

enum class StatusPane {
    DateCaption,
    Date,
    TimeCaption,
    Time,
    EnvironmentCaption,
    Environment,
    Central, // the central store's state, when Kestrim.ini names a server
};

inline constexpr int kStatusPaneCount = int(StatusPane::Central) + 1;

// The width of each pane in pixels, in the order above; a pane whose text is wider grows.
inline constexpr std::array<int, kStatusPaneCount> kStatusPaneWidths{80, 70, 80, 60, 110, 40, 40};

// A captioned pane's caption: the window starts with `start` (a full-width colon, as its
// layout has it) and a language switch gives `switched` in the language chosen.
struct StatusPaneCaption {
    StatusPane pane;
    QStringView start;
    Bilingual switched;
};

inline constexpr std::array<StatusPaneCaption, 3> kStatusPaneCaptions{{
    {StatusPane::DateCaption, u"Current Date：", {u"当前日期：", u"Current Date:"}},
    {StatusPane::TimeCaption, u"Current Time：", {u"当前时间：", u"Current Time:"}},
    {StatusPane::EnvironmentCaption,
     u"Environment Temp.：",
     {u"环境温度：", u"Environment Temp.:"}},
}};
