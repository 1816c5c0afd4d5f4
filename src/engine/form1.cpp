/*
 * Gives the text fields their text-or-number storage, makes a combo box selection run its handler,
 * and hides the low-probability label and the hidden storage controls when the window model is
 * built.
 */
#include "form1.h"

#include <stdexcept>

#include "convert.h"

namespace zq {

std::string TextField::Text() const {
    // A counter written by SetNumber renders its digits only here.
    if (state_ == State::Number) return FormatPlain(value_);
    return text_;
}

void TextField::SetText(std::string_view text) {
    text_.assign(text);
    // A text that parses keeps both forms, so Number() needs no reparse; one that does not makes
    // Number() throw.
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

void ComboBox::SetIndex(int index) {
    // -1 is accepted and means no item.
    if (index < -1 || index >= static_cast<int>(items.size()))
        throw std::out_of_range(std::string(name) + ": no item " + std::to_string(index));
    index_ = index;
    if (onClick) onClick();
}

Form1::Form1() {
    Label11.visible = false;
    for (Control* hidden :
         std::initializer_list<Control*>{&Label13, &Label36, &Text10, &Text8, &Text11, &Text12,
                                         &Text9, &Text16, &Text17, &Text18, &Text15})
        hidden->visible = false;
}

}  // namespace zq
