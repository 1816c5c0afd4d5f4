#pragma once
// The one inventory of the main window's controls: what each is, what a
// screen reader calls it, where Tab takes it, whether the guessing game
// hides it and whether the page shows it. The window, the page's state and
// the page's tests read this table; the control itself (its caption, its
// initial state) is its member of Form1. Adding a control: its member in
// Form1 and its row here.

#include <string_view>

#include "form1.h"

namespace zq {

enum class ControlKind : unsigned char {
    Shape,    // the lamp
    Label,    // a caption
    Figure,   // a label that shows a counter or figure
    Display,  // a read-only text box that shows a 1-in-x figure
    Storage,  // a hidden field the engine keeps its odds and thresholds in
    Check,
    List,  // a drop-down list
    Button,
    Frame,
    History,  // the recent-spin list
};

// What the guessing game does to a control while the settings are secret.
enum class Masked : unsigned char {
    No,
    Question,  // shows "？" (a list: every item; locked)
    Blank,     // holds nothing a screen reader could read
};

struct ControlRow {
    Control& (*control)(Form1&);
    ControlKind kind;
    std::string_view accessibleName;  // empty: the widget's own text names it
    int tab;                          // position in the Tab order, 1.. (0: none)
    Masked masked;
    bool onPage;  // the web page shows it (its element's id or data-ctl)
};

namespace detail {
template <auto Member>
Control& Get(Form1& form) {
    return form.*Member;
}
}  // namespace detail

// clang-format off
inline constexpr ControlRow kControls[] = {
    // Top strip.
    {detail::Get<&Form1::Shape1>,  ControlKind::Shape,   "ランプ", 0, Masked::No, true},
    {detail::Get<&Form1::Label16>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label37>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Frame1>,  ControlKind::Frame,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label22>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label11>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Check1>,  ControlKind::Check,   "", 4, Masked::No, true},
    {detail::Get<&Form1::Check2>,  ControlKind::Check,   "", 5, Masked::No, true},
    {detail::Get<&Form1::Check3>,  ControlKind::Check,   "", 18, Masked::No, true},
    // History.
    {detail::Get<&Form1::Label9>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Combo3>,  ControlKind::List,    "抽選履歴(直近)", 20, Masked::No, true},
    {detail::Get<&Form1::Text14>,  ControlKind::History, "抽選履歴", 19, Masked::No, true},
    // Setting row.
    {detail::Get<&Form1::Label34>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Combo1>,  ControlKind::List,    "メイン基板設定", 6, Masked::Question, true},
    {detail::Get<&Form1::Label35>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Combo2>,  ControlKind::List,    "サブ基板設定", 7, Masked::Question, true},
    // Frame6 "基本情報".
    {detail::Get<&Form1::Frame6>,  ControlKind::Frame,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label10>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label2>,  ControlKind::Figure,  "回転数", 0, Masked::No, true},
    {detail::Get<&Form1::Label46>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label21>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label30>, ControlKind::Figure,  "高確率回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label28>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label31>, ControlKind::Figure,  "ゼル当選回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label29>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label33>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label32>, ControlKind::Figure,  "平均継続回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label43>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label44>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label42>, ControlKind::Figure,  "ハズレ回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label45>, ControlKind::Label,   "", 0, Masked::No, true},
    // Frame5 "何連かな～？".
    {detail::Get<&Form1::Frame5>,  ControlKind::Frame,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label17>, ControlKind::Figure,  "上乗せ", 0, Masked::No, true},
    {detail::Get<&Form1::Label39>, ControlKind::Figure,  "連数", 0, Masked::No, true},
    {detail::Get<&Form1::Label38>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label40>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label41>, ControlKind::Figure,  "平均ゼル連数", 0, Masked::No, true},
    // Frame3 "設定データ".
    {detail::Get<&Form1::Frame3>,  ControlKind::Frame,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label1>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label15>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label12>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text7>,   ControlKind::Display, "BIG 確率", 8, Masked::Question, true},
    {detail::Get<&Form1::Label5>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text4>,   ControlKind::Display, "REG 確率", 9, Masked::Question, true},
    {detail::Get<&Form1::Label3>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text1>,   ControlKind::Display, "REG 転落率", 10, Masked::Question, true},
    {detail::Get<&Form1::Label4>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text2>,   ControlKind::Display, "リプ 確率", 11, Masked::Question, true},
    {detail::Get<&Form1::Label6>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text3>,   ControlKind::Display, "リプ 転落率", 12, Masked::Question, true},
    {detail::Get<&Form1::Label7>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text5>,   ControlKind::Display, "チェリー 確率", 13, Masked::Question, true},
    {detail::Get<&Form1::Label8>,  ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text6>,   ControlKind::Display, "チェリー 転落率", 14, Masked::Question, true},
    {detail::Get<&Form1::Label14>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text13>,  ControlKind::Display, "ハズレ 確率", 15, Masked::Question, true},
    {detail::Get<&Form1::Label18>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text19>,  ControlKind::Display, "ハズレ ゼル当選率", 16, Masked::Question, true},
    {detail::Get<&Form1::Label20>, ControlKind::Label,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Text20>,  ControlKind::Display, "15枚 確率", 17, Masked::No, true},
    // Frame4 "当選回数".
    {detail::Get<&Form1::Frame4>,  ControlKind::Frame,   "", 0, Masked::No, true},
    {detail::Get<&Form1::Label23>, ControlKind::Figure,  "BIG 当選回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label24>, ControlKind::Figure,  "REG 当選回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label25>, ControlKind::Figure,  "リプ 当選回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label26>, ControlKind::Figure,  "チェリー 当選回数", 0, Masked::No, true},
    {detail::Get<&Form1::Label27>, ControlKind::Figure,  "ハズレ 当選回数", 0, Masked::No, true},
    // Buttons.
    {detail::Get<&Form1::Command1>, ControlKind::Button, "", 1, Masked::No, true},
    {detail::Get<&Form1::Command2>, ControlKind::Button, "", 2, Masked::No, true},
    {detail::Get<&Form1::Command4>, ControlKind::Button, "", 3, Masked::No, false},
    // Hidden storage: never shown, never focusable; blank in the game, for
    // the odds and thresholds would tell the settings.
    {detail::Get<&Form1::Label13>, ControlKind::Storage, "", 0, Masked::No, false},
    {detail::Get<&Form1::Label36>, ControlKind::Storage, "", 0, Masked::No, false},
    {detail::Get<&Form1::Text10>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text8>,   ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text11>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text12>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text9>,   ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text16>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text17>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text18>,  ControlKind::Storage, "", 0, Masked::Blank, false},
    {detail::Get<&Form1::Text15>,  ControlKind::Storage, "", 0, Masked::Blank, false},
};
// clang-format on

// The row of a control, by its control name; nullptr for a name the window
// does not have.
const ControlRow* FindControl(Form1& form, std::string_view name);

}  // namespace zq
