#pragma once
// ツール > 設定判別: which setting is this machine? A non-modal window with the
// counts as inputs, the posterior redrawn as the user types (bars for the main
// and sub settings, a heat map of the 36 pairs, the top settings and the spins
// still needed), an editable prior, the main window's own runs as a source of
// counts, and a guessing game (当ててみよう) that runs the main window under a
// secret pair of settings.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "estimate/estimate.h"
#include "estimate/fit.h"
#include "estimate/input.h"
#include "estimate/spins_needed.h"
#include "records/store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zq::estimateui {

// What the guessing game needs of the main window.
class DemoHost {
  public:
    // Chooses these settings (0..5) in the main window and shows its setting
    // lists (and the odds displays that would give them away) as "？",
    // locked. Returns false, changing nothing, while a run is going.
    virtual bool HideSettings(int mainSetting, int subSetting) = 0;
    // Chooses again the settings that were chosen before HideSettings and
    // shows the lists as usual. While a run is going this happens when the
    // run ends.
    virtual void RestoreSettings() = 0;

  protected:
    ~DemoHost() = default;
};

class EstimateWindow : public QDialog, public zq::RunObserver {
    Q_OBJECT
  public:
    // Observes the engine's runs from now on; `host` (may be null) offers
    // the guessing game. `draftStorePath` (may be empty) is the sessions'
    // file where the typed input is kept as a draft, so that closing the
    // window (Escape, the close box, the program's end) loses nothing: it
    // comes back at the next opening.
    EstimateWindow(zq::Engine& engine, DemoHost* host, QWidget* parent = nullptr,
                   const QString& draftStorePath = {});
    ~EstimateWindow() override;

    // A run of the main window has ended: its counts join the record.
    void RunEnded(const zq::RunRecord& run) override;

    // The posterior shown (empty while the inputs are not valid).
    const std::optional<estimate::Posterior>& Shown() const { return posterior_; }
    // The spins-needed figures are computed a moment after the last change;
    // this computes them at once if they are due.
    void FinishPending();

    // The window's name for the draft in the sessions' file.
    static constexpr const char* kDraftName = "estimate-window";

  signals:
    // 記録として保存 stored a new session of this id in the sessions' file.
    void sessionSaved(const QString& id);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape: the same as closing

  private:
    void Build();
    void Recompute();
    void InputChanged();  // a field typed into: the posterior, then the draft
    void ComputeNeeded();
    void ShowRecord();  // writes the observed runs into the inputs
    void SetInputsReadOnly(bool readOnly);
    void UseRunsToggled(bool on);
    void ResetRecord();
    void DemoClicked();
    void LeaveDemo();
    // Before the window goes: the draft saved, and during the guessing game
    // the answer shown (a box, so that it is seen).
    void PrepareToClose();
    // The typed inputs (counts, units, their check box) as texts, and back.
    QStringList TypedTexts() const;
    void SetTypedTexts(const QStringList& texts);
    void SaveDraft();
    void RestoreDraft();
    // 記録として保存: the counts in use become a new typed-mode session in
    // the sessions' file, under a name the player confirms.
    void SaveAsSession();
    QString DefaultSessionName(const QDateTime& now) const;
    void SaySaved(const QString& text, bool problem);
    // What decides the odds of the main window's runs: its setting lists and
    // the figures the run draws against.
    std::string SettingSignature() const;
    // Reads the inputs; marks the fields the problems concern and returns
    // the message about the first.
    bool ReadInputs(estimate::Observation& obs, estimate::Prior& prior, QString& error);
    QLineEdit* Edit(estimate::FieldId field) const;
    estimate::InputTexts FormTexts() const;
    // The prior weights alone (for the guessing game).
    bool ReadPrior(estimate::Prior& prior, QString& error) const;

    zq::Engine& engine_;
    DemoHost* host_;

    struct CountField {
        const char* name;  // objectName, as the command's option
        QString caption;   // as the main window labels it
        QLineEdit* edit = nullptr;
    };
    std::array<CountField, 7> counts_;
    std::array<QLineEdit*, kAddOnRows> units_{};
    QCheckBox* unitsRecorded_ = nullptr;
    std::array<QLineEdit*, kSettingCount> priorMain_{}, priorSub_{};
    std::array<QProgressBar*, kSettingCount> mainBars_{}, subBars_{};
    QTableWidget* pairs_ = nullptr;
    QLabel* top_ = nullptr;
    QLabel* fit_ = nullptr;
    QLabel* needed_ = nullptr;
    QLabel* error_ = nullptr;
    QCheckBox* useRuns_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* demo_ = nullptr;
    QLabel* demoStatus_ = nullptr;
    QTimer* neededTimer_ = nullptr;
    QTimer* draftTimer_ = nullptr;
    QLabel* recordNote_ = nullptr;
    QLabel* draftNote_ = nullptr;
    QPushButton* saveSession_ = nullptr;
    QLabel* saveNote_ = nullptr;
    std::unique_ptr<records::Store> draftStore_;
    records::StoreProblem storeProblem_ = records::StoreProblem::None;  // why it did not open
    // What was typed while the record is shown in its place.
    std::optional<QStringList> typed_;
    std::string recordSignature_;          // the settings of the runs in the record
    std::array<int, 2> recordSettings_{};  // their main and sub setting (0..5)

    estimate::Observation record_;  // the main window's runs since opening or reset
    std::uint64_t recordRuns_ = 0;
    std::optional<estimate::Posterior> posterior_;
    estimate::Observation shownObservation_;
    std::optional<std::array<int, 2>> secret_;  // the guessing game's pair, while it runs
    bool filling_ = false;                      // inputs being written by the window itself
};

}  // namespace zq::estimateui
