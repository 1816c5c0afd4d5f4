#pragma once
// ツール > 記録 (カウンター): counting at the machine. Big buttons, one tap per
// event, each tap stored in the sessions' file before it is shown as counted;
// the posterior beside them, updated with every tap; the list of sessions
// (open, rename, delete with undo, combine those of one machine and day,
// export and import the JSON documented in docs/sessions.md).
//
// A double click never counts twice: a tap that comes within kRepeatGuardMs
// of the tap before it is ignored (and the window says so). A real spin takes
// seconds, and the guard also covers the second click of a double click that
// lands on another button after the units row closes.

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "records/counter.h"
#include "records/store.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zq::estimateui {

class PosteriorView;

class CountingWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr std::int64_t kRepeatGuardMs = 250;
    using Clock = std::function<std::int64_t()>;  // ms since 1970, UTC

    // Opens (or creates) the sessions' file at `storePath`; if it cannot be
    // used, counts in memory and says so. `clock` null: the system clock.
    explicit CountingWindow(const QString& storePath, QWidget* parent = nullptr, Clock clock = {});
    ~CountingWindow() override;

    // The file dialogs' work, apart so that tests give the paths.
    // Import: asks before replacing a session of the same id; false when the
    // file was refused (with the message shown).
    bool ImportFile(const QString& path);
    bool ExportTo(const QString& path, const QStringList& ids);

    // What is being counted (null when no session is open).
    const records::Counter* counter() const { return counter_.get(); }
    QString StatusText() const;
    // Lists the sessions again (another window stored one), keeping the
    // current one selected.
    void ReloadList();

  protected:
    // Closing with counts that are not saved asks first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void Build();
    void OpenStore(const QString& path);
    void Reload(const QString& selectId = {});
    void NewSession();
    void OpenSelected();
    void Open(const records::Session& session);
    void KeepUnsaved();  // the open session's unsaved taps into memoryOnly_
    void TapKind(records::EventKind kind);
    void ChooseUnits(int units);  // 0: 記録しない
    void RecordTyped();
    void Undo();
    void Rename();
    void DeleteSelected();
    void UndoDelete();
    void CombineSelected();
    void ExportSelected();
    void ImportChosen();
    void SetMode(records::SpinMode mode);
    bool Guarded();  // a repeat within the guard: ignored
    void Say(const QString& text, bool problem = false);
    void Refresh();
    void ShowStoreState();
    QStringList SelectedIds() const;
    std::vector<records::Session> LoadSessions(const QStringList& ids);

    Clock clock_;
    std::unique_ptr<records::Store> store_;
    records::StoreProblem storeProblem_ = records::StoreProblem::None;
    QString storeNote_;  // said once after opening (a file moved aside)
    std::unique_ptr<records::Counter> counter_;
    std::vector<records::Session> memoryOnly_;  // sessions made while the store is closed
    std::optional<records::Session> deleted_;   // the last delete, for its undo
    std::optional<std::int64_t> lastTapAt_;
    bool choosingUnits_ = false;

    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* title_ = nullptr;
    QRadioButton* taps_ = nullptr;
    QRadioButton* typed_ = nullptr;
    QLineEdit* typedSpins_ = nullptr;
    QPushButton* recordSpins_ = nullptr;
    QWidget* typedRow_ = nullptr;
    std::array<QPushButton*, 6> roleButtons_{};
    QPushButton* win_ = nullptr;
    QPushButton* undo_ = nullptr;
    QWidget* unitsRow_ = nullptr;
    QLabel* unitsPrompt_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* storeState_ = nullptr;
    QPushButton* exportUnsaved_ = nullptr;
    QPushButton* undoDelete_ = nullptr;
    QPushButton* combine_ = nullptr;
    PosteriorView* posterior_ = nullptr;
    QPointer<QWidget> combined_;
};

}  // namespace zq::estimateui
