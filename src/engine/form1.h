#pragma once
// The model of the main window: every control by its name, holding exactly the
// state the control holds (caption or text, shown, enabled, selected index,
// check value, fill colour). The engine's handlers act on this model; the
// window program mirrors it into real widgets, and tests read it directly.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history.h"
#include "tables.h"

namespace zq {

struct Control {
    explicit Control(std::string_view controlName) : name(controlName) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string_view name;
    bool visible = true;
    bool enabled = true;
};

// A label caption or a text box text. Counters keep their number and render
// its digits only when the text is read, so that a run can update them at
// full speed; a text written as text is converted once, when it is written.
class TextField : public Control {
  public:
    TextField(std::string_view controlName, std::string_view text) : Control(controlName) {
        SetText(text);
    }

    std::string Text() const;
    void SetText(std::string_view text);
    // Writes a whole number as plain decimal digits.
    void SetNumber(double value) {
        value_ = value;
        state_ = State::Number;
    }
    // The text converted to a double. Throws EngineError, naming the control,
    // when the text is no number.
    double Number() const {
        if (state_ == State::Text) ThrowNotANumber();
        return value_;
    }
    // The text converted to a 16-bit signed integer, halves to even. Throws
    // EngineError, naming the control, when that is impossible.
    std::int16_t Int16() const;

  private:
    [[noreturn]] void ThrowNotANumber() const;
    enum class State : std::uint8_t { Text, TextNumber, Number };
    std::string text_;  // valid unless state_ == Number
    double value_ = 0;  // valid unless state_ == Text
    State state_ = State::Text;
};

class Label : public TextField {
  public:
    using TextField::TextField;
    std::string Caption() const { return Text(); }
    void SetCaption(std::string_view text) { SetText(text); }
};

class TextBox : public TextField {
  public:
    using TextField::TextField;
};

// Text14: shows the recent-spin list of the run.
class HistoryBox : public Control {
  public:
    using Control::Control;
    std::string Text() const { return list.Text(); }
    HistoryList list;
};

class CheckBox : public Control {
  public:
    CheckBox(std::string_view controlName, std::string_view captionText, int initialValue)
        : Control(controlName), caption(captionText), value(initialValue) {}
    bool Checked() const { return value == 1; }
    std::string_view caption;
    int value;  // 0 clear, 1 checked
};

class Button : public Control {
  public:
    Button(std::string_view controlName, std::string_view captionText)
        : Control(controlName), caption(captionText) {}
    std::string_view caption;
};

class ComboBox : public Control {
  public:
    ComboBox(std::string_view controlName, std::vector<std::string_view> itemTexts)
        : Control(controlName), items(std::move(itemTexts)) {}

    int Index() const { return index_; }
    // Selects an item (-1: none) and runs the handler, as a user's choice
    // does, also when the item was already selected. Throws
    // std::out_of_range for an index outside -1..items-1. (A user's choice
    // goes through Engine::Choose, which refuses it during a run.)
    void SetIndex(int index);

    std::vector<std::string_view> items;
    std::function<void()> onClick;  // the handler; none for Combo3

  private:
    int index_ = -1;
};

class Shape : public Control {
  public:
    Shape(std::string_view controlName, std::uint32_t color)
        : Control(controlName), fillColor(color) {}
    std::uint32_t fillColor;  // blue * 65536 + green * 256 + red
};

class Frame : public Control {
  public:
    Frame(std::string_view controlName, std::string_view captionText)
        : Control(controlName), caption(captionText) {}
    std::string_view caption;
};

struct MenuItem : Control {
    MenuItem(std::string_view controlName, std::string_view captionText, bool isChecked = false)
        : Control(controlName), caption(captionText), checked(isChecked) {}
    std::string_view caption;
    bool checked;
};

inline constexpr std::uint32_t kLampBrown = 0x004080;   // red 128, green 64, blue 0
inline constexpr std::uint32_t kLampYellow = 0x00FFFF;  // red 255, green 255, blue 0

struct Form1 {
    Form1();

    std::string caption = "DoduRUD";

    // Top strip.
    Shape Shape1{"Shape1", kLampBrown};
    Label Label16{"Label16", "ZELVONA"};
    Label Label37{"Label37", "QUINDO"};
    Frame Frame1{"Frame1", "Status"};
    Label Label22{"Label22", "高確率"};
    Label Label11{"Label11", "低確率"};
    CheckBox Check1{"Check1", "転落抽選前に止める", 0};
    CheckBox Check2{"Check2", "ゼル抽選前に止める", 0};
    CheckBox Check3{"Check3", "転落するまで続行", 1};

    // History.
    Label Label9{"Label9", "抽選履歴(直近)"};
    ComboBox Combo3{"Combo3", {"表示なし", "25回", "50回", "100回", "200回", "500回"}};
    HistoryBox Text14{"Text14"};

    // Setting row.
    Label Label34{"Label34", "メイン基板設定"};
    ComboBox Combo1{"Combo1", {kSettingNames.begin(), kSettingNames.end()}};
    Label Label35{"Label35", "サブ基板設定"};
    ComboBox Combo2{"Combo2", {kSettingNames.begin(), kSettingNames.end()}};

    // Frame6 "基本情報".
    Frame Frame6{"Frame6", "基本情報"};
    Label Label10{"Label10", "回転数"};
    Label Label2{"Label2", "0"};
    Label Label46{"Label46", "回"};
    Label Label21{"Label21", "高確率"};
    Label Label30{"Label30", "0"};
    Label Label28{"Label28", "回中ゼル当選"};
    Label Label31{"Label31", "0"};
    Label Label29{"Label29", "回"};
    Label Label33{"Label33", "平均継続回数"};
    Label Label32{"Label32", "0.00"};
    Label Label43{"Label43", "回"};
    Label Label44{"Label44", "ハズレ回数"};
    Label Label42{"Label42", "0"};
    Label Label45{"Label45", "回"};

    // Frame5 "何連かな～？".
    Frame Frame5{"Frame5", "何連かな～？"};
    Label Label17{"Label17", "上乗せなし"};
    Label Label39{"Label39", "0"};
    Label Label38{"Label38", "連"};
    Label Label40{"Label40", "平均ゼル連数"};
    Label Label41{"Label41", "0.00連"};

    // Frame3 "設定データ".
    Frame Frame3{"Frame3", "設定データ"};
    Label Label1{"Label1", "転落率"};
    Label Label15{"Label15", "ゼル当選率"};
    Label Label12{"Label12", "BIG : 1/"};
    Label Label5{"Label5", "REG : 1/"};
    Label Label4{"Label4", "リプ : 1/"};
    Label Label7{"Label7", "チェリー : 1/"};
    Label Label14{"Label14", "ハズレ : 1/"};
    Label Label20{"Label20", "15枚 : 1/"};
    TextBox Text7{"Text7", "430"};
    TextBox Text4{"Text4", "750"};
    TextBox Text2{"Text2", "7.3"};
    TextBox Text5{"Text5", "100"};
    TextBox Text13{"Text13", "200"};
    TextBox Text20{"Text20", "その他"};
    Label Label3{"Label3", "1/"};
    Label Label6{"Label6", "1/"};
    Label Label8{"Label8", "1/"};
    Label Label18{"Label18", "1/"};
    TextBox Text1{"Text1", "2"};
    TextBox Text3{"Text3", "25"};
    TextBox Text6{"Text6", "4"};
    TextBox Text19{"Text19", "4.8"};

    // Frame4 "当選回数": per-run counts of BIG, REG, replay, cherry, miss.
    Frame Frame4{"Frame4", "当選回数"};
    Label Label23{"Label23", "0"};
    Label Label24{"Label24", "0"};
    Label Label25{"Label25", "0"};
    Label Label26{"Label26", "0"};
    Label Label27{"Label27", "0"};

    // Buttons.
    Button Command1{"Command1", "Start"};
    Button Command2{"Command2", "Stop"};
    Button Command4{"Command4", "End"};

    // Hidden storage: never shown, never focusable.
    Label Label13{"Label13", "65536"};
    Label Label36{"Label36", "256"};
    TextBox Text10{"Text10", "152"};
    TextBox Text8{"Text8", "87"};
    TextBox Text11{"Text11", "8989"};
    TextBox Text12{"Text12", "650"};
    TextBox Text9{"Text9", "318"};
    TextBox Text16{"Text16", std::to_string(kFallThresholdReg)};
    TextBox Text17{"Text17", std::to_string(kFallThresholdReplay)};
    TextBox Text18{"Text18", std::to_string(kFallThresholdCherry)};
    TextBox Text15{"Text15", "318"};

    // Menus.
    MenuItem file{"file", "ﾌｧｲﾙ(&F)"};
    MenuItem end{"end", "終了(&X)"};
    MenuItem config{"config", "設定(&C)"};
    MenuItem sound{"sound", "Sound(&S)", true};
    MenuItem help{"help", "ﾍﾙﾌﾟ(&H)"};
    MenuItem readme{"readme", "ReadMeを開く(&R)"};
    MenuItem Line{"Line", "-"};
    MenuItem version{"version", "ﾊﾞｰｼﾞｮﾝ情報(&V)"};

    // The control that has the focus.
    const Control* focus = &Command1;
};

}  // namespace zq
