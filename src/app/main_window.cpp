#include "main_window.h"

#include "batchui/batch_dialog.h"
#include "estimateui/counting_window.h"
#include "estimateui/window_place.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>
#include <QStandardPaths>

#include "about_window.h"
#include "app_setup.h"
#include "readme.h"

namespace zq::app {

MainWindow::MainWindow(const std::string& versionText, Services& services, QWidget* parent)
    : QMainWindow(parent),
      services_(services),
      platform_(services),
      engine_(platform_, versionText),
      driver_(new RunDriver(engine_, *this, services, this)) {
    setObjectName("Form1");
    // Fixed single border: minimise and close, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());

    BuildWidgets();
    BuildMenus();
    SetTabOrder();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load: the screen's top-left corner, the default settings, the
    // title.
    // The outer frame goes to the corner, title bar included; a window
    // manager's frame is placed once it is known (showEvent).
    if (const QScreen* s = screen()) move(s->geometry().topLeft());
    engine_.Form_Load();
    AfterHandler();

    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const Binding& b : bindings_)
            if (b.widget == now) engine_.form().focus = b.control;
    });
}

MainWindow::~MainWindow() {
    // The estimator observes the engine: it goes before the engine does.
    delete estimateWindow_;
    // The widgets emit focus changes while they are torn down, after the
    // bindings are gone: stop listening first.
    disconnect(focusWatch_);
    // A run cannot outlive its window.
    engine_.SetEnding();
}

// ----------------------------------------------------------------- handlers

void MainWindow::Command1_Click() {
    // While the run locks Start, the focus rests on the window itself, not
    // on Stop (where Qt would pass it): a second press of Enter meant for
    // Start must not stop the run. The run's end gives it back to Start.
    if (QWidget* start = ControlWidget("Command1"); start->hasFocus())
        centralWidget()->setFocus(Qt::OtherFocusReason);
    // Refused while a run is going (also while a stopped one is ending).
    const bool started = !engine_.Running();
    engine_.Command1_Click();
    AfterHandler();
    if (started && engine_.Running()) driver_->Drive();
}

void MainWindow::RunEnded() {
    if (answeredDuringRun_) RestoreSettings();
    AfterHandler();
}

bool MainWindow::SoundOn() const {
    return engine_.form().sound.checked;
}

void MainWindow::Command2_Click() {
    engine_.Command2_Click();
    AfterHandler();
}

void MainWindow::ComboChosen(zq::ComboBox& combo, int index) {
    // Refused while a run is ending: the list goes back to the model's item.
    engine_.Choose(combo, index);
    AfterHandler();
}

void MainWindow::Command4_Click() {
    EndProgram();
}

void MainWindow::end_Click() {
    Command4_Click();
}

void MainWindow::sound_Click() {
    engine_.sound_Click();
    AfterHandler();
}

void MainWindow::readme_Click() {
    // Whatever fails here fails silently: the user sees only what the
    // desktop itself shows. The call does not wait for the opened program.
    OpenReadme(QCoreApplication::applicationDirPath());
    AfterHandler();
}

void MainWindow::version_Click() {
    // Modal: a run that is going waits until OK.
    auto* about = new AboutWindow(this, engine_.VersionText());
    about->setAttribute(Qt::WA_DeleteOnClose);
    driver_->Hold();
    connect(about, &QDialog::finished, this, [this] {
        driver_->Release();
        AfterHandler();
    });
    about->show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close box ends the program as End does, also mid-run: a run must
    // not keep spinning in a hidden window.
    event->accept();
    EndProgram();
}

void MainWindow::EndProgram() {
    if (engine_.Ending()) return;
    // The run stops at the top of its next spin, without its end steps.
    engine_.SetEnding();
    // A pause message or the about window that is open closes with the
    // program; nothing is asked and nothing is saved.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal()) w->close();
    hide();
    services_.Exit();
}

void MainWindow::batch_Click() {
    // One batch window at a time: choosing the item again brings it forward.
    if (batchDialog_) {
        batchDialog_->raise();
        batchDialog_->activateWindow();
        return;
    }
    const zq::Form1& f = engine_.form();
    auto* dialog = new zq::batchui::BatchDialog(this, f.Combo1.Index() + 1, f.Combo2.Index() + 1,
                                                f.Check3.Checked());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    batchDialog_ = dialog;
    zq::estimateui::PlaceBeside(dialog, this);
    dialog->show();
}

void MainWindow::estimate_Click() {
    // One estimator at a time: choosing the item again brings it forward.
    // Escape only hides a dialog: show it again as well.
    if (estimateWindow_) {
        estimateWindow_->show();
        estimateWindow_->raise();
        estimateWindow_->activateWindow();
        return;
    }
    auto* window = new zq::estimateui::EstimateWindow(engine_, this, this, SessionsFile());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A session it saves joins the counting window's list at once.
    connect(window, &zq::estimateui::EstimateWindow::sessionSaved, this, [this] {
        if (auto* counting = qobject_cast<zq::estimateui::CountingWindow*>(countingWindow_.data()))
            counting->ReloadList();
    });
    estimateWindow_ = window;
    zq::estimateui::PlaceBeside(window, this);
    window->show();
}

void MainWindow::counting_Click() {
    if (countingWindow_) {
        countingWindow_->show();
        countingWindow_->raise();
        countingWindow_->activateWindow();
        return;
    }
    auto* window = new zq::estimateui::CountingWindow(SessionsFile(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    countingWindow_ = window;
    zq::estimateui::PlaceBeside(window, this);
    window->show();
}

QString MainWindow::SessionsFile() {
    // The tools' sessions and drafts, in the user's data folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/sessions.sqlite");
}

}  // namespace zq::app
