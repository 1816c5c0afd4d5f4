// The estimator's guessing game in the main window: runs under settings
// that nothing in the window tells, then back to the settings chosen before.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "engine/controls.h"
#include "main_window.h"

namespace zq::app {

void MainWindow::MaskSettings() {
    // The lists and every display of the setting data show "？" (the 1-in-x
    // figures would give the settings away), and the hidden storage, which
    // a screen reader could still read, holds nothing.
    for (const zq::ControlRow& row : zq::kControls) {
        if (row.masked == zq::Masked::No) continue;
        QWidget* w = ControlWidget(row.control(engine_.form()).name);
        const QString shown = row.masked == zq::Masked::Question ? QStringLiteral("？") : QString();
        if (row.kind == zq::ControlKind::List) {
            if (w->isEnabled()) w->setEnabled(false);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text() != shown) e->setText(shown);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text() != shown) l->setText(shown);
        }
    }
}

void MainWindow::ShowSettingItems(bool shown) {
    for (zq::ComboBox* model : {&engine_.form().Combo1, &engine_.form().Combo2}) {
        auto* box = qobject_cast<QComboBox*>(ControlWidget(model->name));
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, shown ? QString::fromUtf8(model->items[static_cast<std::size_t>(i)])
                                      : QStringLiteral("？"));
    }
    // The batch window opens on the chosen settings, its comparison tab too:
    // they would tell them.
    for (const char* name : {"batch", "compare"})
        if (auto* action = findChild<QAction*>(name)) action->setEnabled(shown);
    if (!shown) return;
    // The masked fields show "？" or nothing behind the bindings' backs: have
    // them rewritten.
    for (Binding& b : bindings_)
        if (const zq::ControlRow* row = zq::FindControl(engine_.form(), b.control->name);
            row && row->masked != zq::Masked::No)
            b.shown.clear();  // none of them holds an empty text
}

bool MainWindow::HideSettings(int mainSetting, int subSetting) {
    if (engine_.Running()) return false;
    zq::Form1& f = engine_.form();
    if (!settingsHidden_) {
        shownMain_ = f.Combo1.Index();
        shownSub_ = f.Combo2.Index();
    }
    answeredDuringRun_ = false;
    settingsHidden_ = true;
    ShowSettingItems(false);
    f.Combo1.SetIndex(mainSetting);
    f.Combo2.SetIndex(subSetting);
    AfterHandler();
    return true;
}

void MainWindow::RestoreSettings() {
    if (!settingsHidden_) return;
    if (engine_.Running()) {
        answeredDuringRun_ = true;  // RunEnded restores them
        return;
    }
    answeredDuringRun_ = false;
    settingsHidden_ = false;
    ShowSettingItems(true);
    engine_.form().Combo1.SetIndex(shownMain_);
    engine_.form().Combo2.SetIndex(shownSub_);
    AfterHandler();
}

}  // namespace zq::app
