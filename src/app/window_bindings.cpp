// The bindings of the model's controls to the window's widgets: how each
// kind of widget shows its control, and the refresh that mirrors the model
// into the widgets after every handler and at every turn of a run.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include "lamp_widget.h"
#include "main_window.h"
#include "window_bindings.h"

namespace zq::app {

// Each closure holds a reference to its model control and the widget pointer, so both must outlive
// the binding; text kinds compare with `shown` first, so an unchanged caption costs one string
// comparison and no Qt call.
Show ShowCaption(const zq::TextField& model, QLabel* w) {
    return [&model, w](bool, std::string& shown) {
        std::string text = model.Text();
        if (text == shown) return;
        shown = std::move(text);
        const QString s = QString::fromStdString(shown);
        w->setText(s);
        // A named figure: the screen reader says its name, then this.
        if (!w->accessibleName().isEmpty()) w->setAccessibleDescription(s);
    };
}

Show ShowText(const zq::TextField& model, QLineEdit* w) {
    return [&model, w](bool, std::string& shown) {
        std::string text = model.Text();
        if (text == shown) return;
        shown = std::move(text);
        w->setText(QString::fromStdString(shown));
        // setText leaves the cursor at the end; moving it back to 0 keeps the start of a figure
        // wider than its field in view.
        w->setCursorPosition(0);
    };
}

Show ShowHistory(const zq::HistoryBox& model, QPlainTextEdit* w) {
    return [&model, w](bool history, std::string& shown) {
        // A turn inside kHistoryInterval returns before even reading the model's text; `shown`
        // keeps the old text, so the next allowed refresh still compares against what is on
        // screen.
        if (!history) return;
        std::string text = model.Text();
        if (text == shown) return;
        shown = std::move(text);
        // The model's CRLF line breaks become plain newlines before the box gets them.
        w->setPlainText(
            QString::fromStdString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    };
}

Show ShowCheck(const zq::CheckBox& model, QCheckBox* w) {
    return [&model, w](bool, std::string&) {
        // Value 1 means checked, any other value unchecked; the widget is written only when the
        // two disagree.
        if (w->isChecked() != (model.value == 1)) w->setChecked(model.value == 1);
    };
}

Show ShowSelection(const zq::ComboBox& model, QComboBox* w) {
    return [&model, w](bool, std::string&) {
        if (w->currentIndex() == model.Index()) return;
        // Signals are blocked while the model's selection is written back, so a change that came
        // from the model fires no change signal.
        const QSignalBlocker quiet(w);
        w->setCurrentIndex(model.Index());
    };
}

Show ShowFill(const zq::Shape& model, LampWidget* w) {
    return [&model, w](bool, std::string&) { w->SetFillColor(model.fillColor); };
}

QWidget* MainWindow::Bind(zq::Control& control, QWidget* widget,
                          std::function<void(bool history, std::string& shown)> show) {
    widget->setObjectName(QString::fromUtf8(control.name));
    // `shown` starts empty, and the closure receives it by reference at each call rather than
    // keeping it, so growing the vector leaves no closure pointing at moved storage.
    bindings_.push_back({&control, widget, std::move(show), {}});
    return widget;
}

QWidget* MainWindow::ControlWidget(std::string_view name) const {
    // A linear search; the first binding with that control name wins.
    for (const Binding& b : bindings_)
        if (b.control->name == name) return b.widget;
    return nullptr;
}

void MainWindow::Refresh(bool turn) {
    const auto now = std::chrono::steady_clock::now();
    // Outside a turn the history is always rewritten; during turns, 30 ms after the last write it
    // is skipped, and at 45 ms it is written and the clock restarts.
    const bool history = !turn || now - historyShown_ >= kHistoryInterval;
    if (history) historyShown_ = now;
    for (Binding& b : bindings_) RefreshBinding(b, history);
    for (auto& [model, action] : actions_) {
        if (action->isCheckable() && action->isChecked() != model->checked)
            action->setChecked(model->checked);
    }
    const QString title = QString::fromStdString(engine_.form().caption);
    if (windowTitle() != title) setWindowTitle(title);
    // Runs after the bindings so the "？" mask covers the selections they have just written back.
    if (settingsHidden_) MaskSettings();
}

void MainWindow::RefreshBinding(Binding& b, bool history) {
    const zq::Control& c = *b.control;
    QWidget* w = b.widget;
    // True when the two disagree; isHidden sees only the widget's own hide, so a widget inside a
    // hidden frame is not flipped at every refresh.
    if (w->isHidden() == c.visible) w->setVisible(c.visible);
    if (w->isEnabled() != c.enabled) w->setEnabled(c.enabled);
    if (b.show) b.show(history, b.shown);
}

void MainWindow::AfterHandler() {
    // While the program ends, nothing is refreshed and the focus is not moved.
    if (engine_.Ending()) return;
    Refresh();
    for (const Binding& b : bindings_) {
        // Only the first binding of the named control is looked at; a disabled widget is not given
        // the focus, and a focus naming no bound control changes nothing.
        if (b.control == engine_.form().focus) {
            if (b.widget->isEnabled() && !b.widget->hasFocus()) b.widget->setFocus();
            break;
        }
    }
}

}  // namespace zq::app
