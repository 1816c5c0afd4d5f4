#include "form1.h"

#include <stdexcept>

#include "convert.h"

namespace zq {

std::string TextField::Text() const {
    if (state_ == State::Number) return FormatPlain(value_);
    return text_;
}

void TextField::SetText(std::string_view text) {
    text_.assign(text);
    state_ = TryToDouble(text_, value_) ? State::TextNumber : State::Text;
}

void TextField::ThrowNotANumber() const {
    throw EngineError(std::string(name) + " の内容を数値に変換できません: 「" + text_ + "」");
}

std::int16_t TextField::Int16() const {
    double v = Number();
    try {
        return ToInt16(v);
    } catch (const EngineError& e) {
        throw EngineError(std::string(name) + ": " + e.what());
    }
}

bool ComboBox::SetIndex(int index) {
    if (index < -1 || index >= static_cast<int>(items.size()))
        throw std::out_of_range(std::string(name) + ": no item " + std::to_string(index));
    if (acceptsChoice && !acceptsChoice()) return false;
    index_ = index;
    if (onClick) onClick();
    return true;
}

Form1::Form1() {
    controls_ = {&Shape1,  &Label16, &Label37,  &Frame1,   &Label22,  &Label11, &Check1,  &Check2,
                 &Check3,  &Label9,  &Combo3,   &Text14,   &Label34,  &Combo1,  &Label35, &Combo2,
                 &Frame6,  &Label10, &Label2,   &Label46,  &Label21,  &Label30, &Label28, &Label31,
                 &Label29, &Label33, &Label32,  &Label43,  &Label44,  &Label42, &Label45, &Frame5,
                 &Label17, &Label39, &Label38,  &Label40,  &Label41,  &Frame3,  &Label1,  &Label15,
                 &Label12, &Label5,  &Label4,   &Label7,   &Label14,  &Label20, &Text7,   &Text4,
                 &Text2,   &Text5,   &Text13,   &Text20,   &Label3,   &Label6,  &Label8,  &Label18,
                 &Text1,   &Text3,   &Text6,    &Text19,   &Frame4,   &Label23, &Label24, &Label25,
                 &Label26, &Label27, &Command1, &Command2, &Command4, &Label13, &Label36, &Text10,
                 &Text8,   &Text11,  &Text12,   &Text9,    &Text16,   &Text17,  &Text18,  &Text15,
                 &file,    &end,     &config,   &sound,    &help,     &readme,  &Line,    &version};
    Label11.visible = false;
    for (Control* hidden :
         std::initializer_list<Control*>{&Label13, &Label36, &Text10, &Text8, &Text11, &Text12,
                                         &Text9, &Text16, &Text17, &Text18, &Text15})
        hidden->visible = false;
}

Control* Form1::Find(std::string_view controlName) const {
    for (Control* c : controls_)
        if (c->name == controlName) return c;
    return nullptr;
}

}  // namespace zq
