#pragma once
// Form1, the main window. The engine's model of the window (zq::Form1) holds
// the truth; this window shows it. The widgets are refreshed from the model
// after every handler and at every turn of the event loop between two slices
// of a run (RunDriver), never once per spin, so a run goes at close to
// engine speed.
//
// Each job of the window has a file of its own: window_layout.cpp (the
// widgets at their places, the Tab order), window_bindings.cpp (the model
// mirrored into the widgets), window_menus.cpp, frame_placement.cpp,
// wheel_filter.cpp, guessing_game.cpp; main_window.cpp holds the handlers.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "estimateui/estimate_window.h"
#include "qt_platform.h"
#include "run_driver.h"

class QAction;
class QMenu;

namespace zq::app {

class LampWidget;

class MainWindow : public QMainWindow, public zq::estimateui::DemoHost, private RunHost {
    Q_OBJECT
  public:
    // Builds the window with every control, then runs its load step: the
    // window goes to the screen's top-left corner, setting 1 is chosen in
    // both setting lists, "50回" in the history length, and the title shows
    // the version. `services` (the random source, the sound cue, the end of
    // the program) must outlive the window.
    MainWindow(const std::string& versionText, Services& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The engine and its model of this window.
    zq::Engine& Engine() { return engine_; }

    // The widget of a control of the model, by its control name (nullptr for
    // a name the window does not have).
    QWidget* ControlWidget(std::string_view name) const;
    // A menu item by its control name: "end", "sound", "readme", "version".
    QAction* MenuAction(std::string_view name) const;

    // Mirrors the model into the widgets. During a run's turns of the event
    // loop (turn true) the history box, the one slow widget, is rewritten at
    // most every kHistoryInterval; everything else at every refresh.
    void Refresh(bool turn = false) override;
    static constexpr std::chrono::milliseconds kHistoryInterval{40};

    // The estimator's guessing game: runs under settings the lists do not
    // show ("？", locked, with the odds displays), then back to the settings
    // chosen before.
    bool HideSettings(int mainSetting, int subSetting) override;
    void RestoreSettings() override;

  public slots:
    void Command1_Click();  // Start: begins the run, which goes on from the event loop
    void Command2_Click();  // Stop
    void Command4_Click();  // End
    void end_Click();
    void sound_Click();
    void readme_Click();
    void version_Click();
    void batch_Click();     // ツール > 一括シミュレーション: the batch window
    void estimate_Click();  // ツール > 設定判別: the estimator window
    void counting_Click();  // ツール > 記録 (カウンター): counting at the machine
    static QString SessionsFile();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool SoundOn() const override;
    QWidget* DialogParent() override { return this; }
    void RunEnded() override;

    // A control of the model and the widget that shows it. `show` writes
    // the control's caption, text, check, selection or colour into the
    // widget (history: the slow history box may be rewritten too); made
    // with the two's own types, it needs no cast. Visibility and enabled
    // state are common to all.
    struct Binding {
        zq::Control* control;
        QWidget* widget;
        std::function<void(bool history, std::string& shown)> show;
        std::string shown;  // the text last written into the widget
    };

    // Puts the window's outer frame at the screen's corner once the window
    // manager has told its size; false while it has not.
    bool PlaceFrameAtCorner();
    static constexpr std::chrono::milliseconds kPlacingStep{20};
    static constexpr std::chrono::milliseconds kPlacingTime{10000};
    void BuildWidgets();
    void BuildMenus();
    void SetTabOrder();
    QWidget* Bind(zq::Control& control, QWidget* widget,
                  std::function<void(bool history, std::string& shown)> show = {});
    void RefreshBinding(Binding& b, bool history);
    // After a handler: refresh, and give the focus to the control the model
    // names.
    void AfterHandler();
    void ComboChosen(zq::ComboBox& combo, int index);
    void EndProgram();

    Services& services_;
    QtPlatform platform_;
    zq::Engine engine_;
    RunDriver* driver_;
    std::vector<Binding> bindings_;
    std::vector<std::pair<zq::MenuItem*, QAction*>> actions_;
    std::chrono::steady_clock::time_point historyShown_;
    QPointer<QWidget> batchDialog_;
    QPointer<QWidget> estimateWindow_;
    QPointer<QWidget> countingWindow_;
    // The guessing game: the setting lists and the odds displays show "？"
    // (the lists locked) over what the model holds; MaskSettings applies
    // that after each refresh, ShowSettingItems takes it back.
    void MaskSettings();
    void ShowSettingItems(bool shown);
    bool settingsHidden_ = false;
    // The game has been answered while a run was going: the settings come
    // back when it has ended.
    bool answeredDuringRun_ = false;
    int shownMain_ = 0, shownSub_ = 0;
    QMetaObject::Connection focusWatch_;
    QElapsedTimer placing_;  // since the first showing, while the frame is placed
};

}  // namespace zq::app
