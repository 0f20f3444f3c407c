#pragma once

// Every place and size of the window as it was designed, in twips, in one
// place: the parts build their controls from these.

#include "editor/form/ControlIndex.h"
#include "editor/form/FormLayer.h"

#include <QtGlobal>

#include <array>

namespace karben::design {

inline constexpr char kTitle[] = "카르벤 에디터 by 하랑소";
inline constexpr int kClientWidth = 609;  // 9135 twips
inline constexpr int kClientHeight = 429; // 6435 twips
inline constexpr qreal kLargePoints = 20.25;
inline constexpr qreal kDefaultPoints = 9;

// A character panel, Frame1(i), and its ten boxes with their captions.
inline constexpr std::array<const char*, controls::kValuesPerPanel> kValueCaptions = {
    "현재 HP", "최대 HP", "현재 AP", "현재 AP", "현재 XP", "현재 XP", "경험치", "ATT", "DEF", "DEX"};

[[nodiscard]] constexpr form::TwipsRect characterFrame(int panel)
{
    return {120 + 1800 * panel, 120, 1695, 3270};
}

// The first box sits a little differently in each panel; the rest step by 300.
[[nodiscard]] constexpr form::TwipsRect valueBox(int panel, int value)
{
    constexpr std::array<int, controls::kPanelCount> kFirstValueTop = {202, 195, 210, 210, 210};
    return {840, value == 0 ? kFirstValueTop[panel] : 210 + 300 * value, 765, 270};
}

// Panels 2 and 3 have their captions 15 twips lower, panel 4 30 twips.
[[nodiscard]] constexpr form::TwipsRect valueCaption(int panel, int value)
{
    constexpr std::array<int, controls::kValuesPerPanel> kLabelTopPanels01 = {255,  555,  855,  1170, 1470,
                                                                              1770, 2070, 2370, 2670, 2970};
    constexpr std::array<int, controls::kPanelCount> kLabelShift = {0, 0, 15, 15, 30};
    return {105, kLabelTopPanels01[value] + kLabelShift[panel], 690, 165};
}

// The item panel, Frame2: the viewport, the holder of the rows that moves in
// it, the scroll bar and the controls of item row 0.
inline constexpr form::TwipsRect kItemFrame = {120, 3435, 4815, 2895};
inline constexpr form::TwipsRect kItemViewport = {105, 210, 4335, 2535};
inline constexpr form::TwipsRect kItemHolder = {0, -30, 4335, 585};
inline constexpr form::TwipsRect kItemScrollBar = {4440, 210, 255, 2535};
inline constexpr int kItemScrollSmallStep = 120;
inline constexpr int kItemScrollPageStep = 1200;
inline constexpr form::TwipsRect kItemIdList = {120, 105, 705, 300};
inline constexpr form::TwipsRect kItemName = {855, 105, 2280, 285};
inline constexpr form::TwipsRect kItemCaption = {3300, 165, 420, 180};
inline constexpr form::TwipsRect kItemAmount = {3735, 105, 510, 285};

// The money, Label1(50) and Text1, and the two buttons.
inline constexpr form::TwipsRect kMoneyCaption = {5820, 4410, 1215, 405};
inline constexpr form::TwipsRect kMoneyBox = {7080, 4350, 1935, 525};
inline constexpr form::TwipsRect kRereadButton = {6855, 5010, 2160, 600};
inline constexpr form::TwipsRect kSaveButton = {6855, 5715, 2160, 600};

} // namespace karben::design
