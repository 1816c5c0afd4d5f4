#pragma once
// How each kind of widget shows its control of the model: the functions the
// window's bindings call at every refresh. A text is written only when it
// differs from `shown`, the text last written into the widget.

#include <functional>
#include <string>

#include "engine/form1.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zq::app {

class LampWidget;

using Show = std::function<void(bool history, std::string& shown)>;

Show ShowCaption(const zq::TextField& model, QLabel* w);
Show ShowText(const zq::TextField& model, QLineEdit* w);
// The slow history box: rewritten only when `history` says so.
Show ShowHistory(const zq::HistoryBox& model, QPlainTextEdit* w);
Show ShowCheck(const zq::CheckBox& model, QCheckBox* w);
Show ShowSelection(const zq::ComboBox& model, QComboBox* w);
Show ShowFill(const zq::Shape& model, LampWidget* w);

}  // namespace zq::app
