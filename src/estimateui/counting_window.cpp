/*
 * Runs a tally-counter window that keeps a list of counting sessions, lets the player record taps
 * or typed spin totals into the open session, and shows a live estimate from the counts. One
 * Counter holds the open session and writes each change to the Store while the store is healthy.
 * Otherwise sessions live in memoryOnly_ and are marked unsaved until the window closes.
 * KeepUnsaved must run before the counter is replaced or the list rebuilt, so taps the file lacks
 * are not lost. Every action ends in Refresh, which rebuilds the buttons, the counts, the estimate
 * and the store label from counter_ and choosingUnits_.
 */
#include "estimateui/counting_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QVBoxLayout>

#include "estimateui/posterior_view.h"
#include "records/json_format.h"

namespace zq::estimateui {
namespace {

using records::EventKind;

// One tap button per role. Its table index is also its slot in roleButtons_, its cell in the pad
// (index 4 is row 1, column 1) and the caption TapKind looks up by casting the kind to an index,
// so the kinds must appear in their enum order.
struct RoleButton {
    EventKind kind;
    const char* objectName;
    const char* caption;  // also the accessible name
};
// Six entries fill pad rows 0 and 1; row 2 is left for the win and undo buttons. Refresh and the
// counts line treat index 5 as the 15枚 role.
constexpr RoleButton kRoleButtons[] = {
    {EventKind::Big, "tapBig", "BIG"},
    {EventKind::Reg, "tapReg", "REG"},
    {EventKind::Replay, "tapReplay", "リプレイ"},
    {EventKind::Cherry, "tapCherry", "チェリー"},
    {EventKind::Miss, "tapMiss", "ハズレ"},
    {EventKind::Coin15, "tapCoin15", "15枚"},
};

// Reads the std::string as UTF-8, the encoding the records layer's strings are turned back into.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A whole number typed by a player: ASCII or full-width digits, with the
// grouping marks a keyboard may add. nullopt for anything else.
std::optional<std::uint64_t> WholeNumber(const QString& text) {
    // Digits are accumulated left to right: "1,234" skips the comma and builds 1, 12, 123, 1234.
    // Full-width "１２" gives 12 through digitValue.
    std::uint64_t v = 0;
    bool any = false;
    for (const QChar c : text.trimmed()) {
        // Separators are skipped anywhere, so "1 2" reads as 12; a sign or any other character
        // ends in nullopt.
        if (c == u',' || c == u'，' || c == u'、' || c == u' ' || c == u'\u3000') continue;
        const int d = c.digitValue();
        // Checked before multiplying, so v entering this step is at most ten times kMaxTypedSpins
        // and the result stays below about a hundred times it, far from 64-bit overflow.
        if (d < 0 || v > (records::kMaxTypedSpins * 10)) return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(d);
        any = true;
    }
    // Empty or separator-only text has no digit and gives nullopt rather than 0, so a blank field
    // is refused and not recorded as zero spins.
    return any ? std::optional<std::uint64_t>(v) : std::nullopt;
}

// Modal question whose default button is fallback, so Enter or an accidental press picks the
// cautious answer; exec's result is the StandardButton pressed.
QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton fallback) {
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);  // names come from files and players
    box.setDefaultButton(fallback);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Warn(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// One list line, e.g. an unnamed session with 12 taps reads as the date, "(名前なし)" and "(12 タップ)".
// The second arg fills %3 after the two-string arg has filled %1 and %2.
QString SessionLine(const QString& date, const QString& name, std::size_t taps) {
    return QStringLiteral("%1  %2  (%3 タップ)")
        .arg(date, name.isEmpty() ? QStringLiteral("(名前なし)") : name)
        .arg(taps);
}

}  // namespace

// An empty Clock falls back to wall-clock milliseconds; every event time, session date and the
// repeat guard read through clock_. Build must come first because Reload and Refresh write to the
// widgets it creates.
CountingWindow::CountingWindow(const QString& storePath, QWidget* parent, Clock clock)
    : QWidget(parent, Qt::Window), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    setObjectName("countingWindow");
    setWindowTitle(QStringLiteral("記録 (カウンター)"));
    Build();
    OpenStore(storePath);
    Reload();
    Refresh();
}

CountingWindow::~CountingWindow() = default;

void CountingWindow::Build() {
    auto* root = new QHBoxLayout(this);

    // The sessions.
    auto* listBox = new QGroupBox(QStringLiteral("記録の一覧"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    // Rows carry the session id under Qt::UserRole; the shown text is only for people.
    list_ = new QListWidget(listBox);
    list_->setObjectName("sessionList");
    list_->setAccessibleName(QStringLiteral("記録の一覧"));
    // Several rows can be selected for combining and exporting; open and delete act on the first
    // selected id only.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumWidth(260);
    listLayout->addWidget(list_, 1);
    auto button = [this](QWidget* parentWidget, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parentWidget);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    auto* listButtons = new QGridLayout;
    QPushButton* add = button(listBox, "newSession", QStringLiteral("新しい記録"));
    QPushButton* open = button(listBox, "openSession", QStringLiteral("開く"));
    QPushButton* remove = button(listBox, "deleteSession", QStringLiteral("削除..."));
    undoDelete_ = button(listBox, "undoDelete", QStringLiteral("削除を取り消す"));
    combine_ = button(listBox, "combine", QStringLiteral("合算して推定"));
    QPushButton* exportButton = button(listBox, "exportSessions", QStringLiteral("書き出し..."));
    QPushButton* importButton = button(listBox, "importSessions", QStringLiteral("読み込み..."));
    listButtons->addWidget(add, 0, 0);
    listButtons->addWidget(open, 0, 1);
    listButtons->addWidget(remove, 1, 0);
    listButtons->addWidget(undoDelete_, 1, 1);
    listButtons->addWidget(combine_, 2, 0, 1, 2);
    listButtons->addWidget(exportButton, 3, 0);
    listButtons->addWidget(importButton, 3, 1);
    listLayout->addLayout(listButtons);
    undoDelete_->setEnabled(false);
    combine_->setToolTip(QStringLiteral("選んだ記録 (同じ台・同じ日) の回数を足して推定します"));
    connect(add, &QPushButton::clicked, this, &CountingWindow::NewSession);
    connect(open, &QPushButton::clicked, this, &CountingWindow::OpenSelected);
    // Double-click or Enter on a row opens it, the same as the open button.
    connect(list_, &QListWidget::itemActivated, this, &CountingWindow::OpenSelected);
    connect(remove, &QPushButton::clicked, this, &CountingWindow::DeleteSelected);
    connect(undoDelete_, &QPushButton::clicked, this, &CountingWindow::UndoDelete);
    connect(combine_, &QPushButton::clicked, this, &CountingWindow::CombineSelected);
    connect(exportButton, &QPushButton::clicked, this, &CountingWindow::ExportSelected);
    connect(importButton, &QPushButton::clicked, this, &CountingWindow::ImportChosen);
    root->addWidget(listBox);

    // The session being counted.
    auto* right = new QVBoxLayout;
    root->addLayout(right, 1);
    title_ = new QLabel(this);
    title_->setObjectName("sessionTitle");
    // Plain text because the title shows names typed by players or read from imported files.
    title_->setTextFormat(Qt::PlainText);
    right->addWidget(title_);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("名前(&N):"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName("sessionName");
    name_->setAccessibleName(QStringLiteral("記録の名前"));
    name_->setPlaceholderText(QStringLiteral("ホール・台番号など"));
    name_->setMaxLength(static_cast<int>(records::kMaxNameChars));
    nameLabel->setBuddy(name_);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name_, 1);
    right->addLayout(nameRow);
    // editingFinished fires on Enter and on focus loss; Rename returns early when the trimmed text
    // is unchanged.
    connect(name_, &QLineEdit::editingFinished, this, &CountingWindow::Rename);

    auto* modeBox = new QGroupBox(QStringLiteral("回転数の数え方"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    taps_ = new QRadioButton(QStringLiteral("タップで数える: 役を 1 回押すごとに 1 回転"), modeBox);
    taps_->setObjectName("modeTaps");
    typed_ = new QRadioButton(
        QStringLiteral("回転数を入力する: 台のデータ表示の回転数を入れる (15枚は押さない)"),
        modeBox);
    typed_->setObjectName("modeTyped");
    // Before any session is open, NewSession and Refresh read this pair to choose the mode for the
    // next session.
    taps_->setChecked(true);
    modeLayout->addWidget(taps_);
    modeLayout->addWidget(typed_);
    typedRow_ = new QWidget(modeBox);
    auto* typedLayout = new QHBoxLayout(typedRow_);
    typedLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinsLabel = new QLabel(QStringLiteral("回転数(&S):"), typedRow_);
    typedSpins_ = new QLineEdit(typedRow_);
    typedSpins_->setObjectName("typedSpins");
    typedSpins_->setAccessibleName(QStringLiteral("データ表示の回転数"));
    spinsLabel->setBuddy(typedSpins_);
    recordSpins_ = button(typedRow_, "recordSpins", QStringLiteral("回転数を記録"));
    typedLayout->addWidget(spinsLabel);
    typedLayout->addWidget(typedSpins_, 1);
    typedLayout->addWidget(recordSpins_);
    modeLayout->addWidget(typedRow_);
    right->addWidget(modeBox);
    // Toggling one radio fires toggled on both, so only the one turning on calls SetMode. Refresh
    // blocks these signals while it syncs the radios.
    connect(taps_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetMode(records::SpinMode::Taps);
    });
    connect(typed_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) SetMode(records::SpinMode::Typed);
    });
    connect(recordSpins_, &QPushButton::clicked, this, &CountingWindow::RecordTyped);
    // Enter in the spins field records, the same as the button.
    connect(typedSpins_, &QLineEdit::returnPressed, this, &CountingWindow::RecordTyped);

    // The big buttons: three a row, tall enough for a thumb.
    auto* pad = new QGridLayout;
    // pointSizeF is -1 for a font sized in pixels, so the pixel size is scaled instead: 10pt
    // becomes 15pt, 12px becomes 18px.
    QFont big = font();
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.5);
    else
        big.setPixelSize(big.pixelSize() * 3 / 2);
    big.setBold(true);
    auto tapButton = [&](const char* name, const QString& caption) {
        QPushButton* b = button(this, name, caption);
        b->setAccessibleName(caption);
        b->setFont(big);
        b->setMinimumSize(110, 56);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return b;
    };
    for (std::size_t i = 0; i < std::size(kRoleButtons); ++i) {
        const RoleButton& r = kRoleButtons[i];
        QPushButton* b = tapButton(r.objectName, QString::fromUtf8(r.caption));
        roleButtons_[i] = b;
        pad->addWidget(b, static_cast<int>(i / 3), static_cast<int>(i % 3));
        // The kind is captured by value, so each lambda keeps its own role after the loop moves
        // on.
        connect(b, &QPushButton::clicked, this, [this, kind = r.kind] { TapKind(kind); });
    }
    win_ = tapButton("tapWin", QStringLiteral("ゼル当選"));
    undo_ = tapButton("undoTap", QStringLiteral("取り消し"));
    // Win spans the first two columns of row 2 and undo takes the third. Undo stays enabled while
    // units are being chosen, so the pending win can be cancelled.
    pad->addWidget(win_, 2, 0, 1, 2);
    pad->addWidget(undo_, 2, 2);
    connect(win_, &QPushButton::clicked, this, [this] { TapKind(EventKind::Win); });
    connect(undo_, &QPushButton::clicked, this, &CountingWindow::Undo);
    right->addLayout(pad, 1);

    // The units of a win: one more tap.
    unitsRow_ = new QGroupBox(QStringLiteral("ゼル当選の連数"), this);
    unitsRow_->setObjectName("unitsRow");
    auto* unitsLayout = new QGridLayout(unitsRow_);
    unitsPrompt_ = new QLabel(unitsRow_);
    unitsPrompt_->setObjectName("unitsPrompt");
    unitsLayout->addWidget(unitsPrompt_, 0, 0, 1, 8);
    for (int row = 0; row < kAddOnRows; ++row) {
        const int units = kAddOnUnits[static_cast<std::size_t>(row)];
        const QString caption = QStringLiteral("%1連").arg(units);
        QPushButton* b = button(unitsRow_, "", caption);
        b->setObjectName(QStringLiteral("units%1").arg(units));
        b->setAccessibleName(caption);
        b->setMinimumSize(48, 32);
        // Eight unit buttons per grid row below the prompt: unit entry 9 lands in grid row 2,
        // column 1.
        unitsLayout->addWidget(b, 1 + row / 8, row % 8);
        connect(b, &QPushButton::clicked, this, [this, units] { ChooseUnits(units); });
    }
    QPushButton* none = button(unitsRow_, "unitsNone", QStringLiteral("記録しない"));
    none->setAccessibleName(QStringLiteral("記録しない"));
    none->setMinimumHeight(32);
    unitsLayout->addWidget(none, 2, 6, 1, 2);
    // Zero units records the win with no unit count.
    connect(none, &QPushButton::clicked, this, [this] { ChooseUnits(0); });
    right->addWidget(unitsRow_);

    counts_ = new QLabel(this);
    counts_->setObjectName("counts");
    counts_->setWordWrap(true);
    right->addWidget(counts_);
    message_ = new QLabel(this);
    message_->setObjectName("message");
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // Reserves one line so the layout does not jump when a message appears or is cleared.
    message_->setMinimumHeight(message_->fontMetrics().lineSpacing() + 4);
    right->addWidget(message_);

    auto* estimateBox = new QGroupBox(QStringLiteral("推定 (事前の重みは均等)"), this);
    auto* estimateLayout = new QVBoxLayout(estimateBox);
    posterior_ = new PosteriorView(estimateBox);
    estimateLayout->addWidget(posterior_);
    right->addWidget(estimateBox);

    auto* storeRow = new QHBoxLayout;
    storeState_ = new QLabel(this);
    storeState_->setObjectName("storeState");
    storeState_->setTextFormat(Qt::PlainText);
    storeState_->setWordWrap(true);
    exportUnsaved_ = button(this, "exportUnsaved", QStringLiteral("この記録を書き出す..."));
    storeRow->addWidget(storeState_, 1);
    storeRow->addWidget(exportUnsaved_);
    right->addLayout(storeRow);
    // Shown only while the open session is not being saved (see ShowStoreState), and exports just
    // that session.
    connect(exportUnsaved_, &QPushButton::clicked, this, [this] {
        if (!counter_) return;
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("記録の書き出し"), QString(), QStringLiteral("JSON (*.json)"));
        if (!path.isEmpty()) ExportTo(path, {Q(counter_->session().id)});
    });
}

void CountingWindow::OpenStore(const QString& path) {
    // Creates the folder for the store file first, so a new install can open it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    records::Store::Opened opened = records::Store::Open(path.toStdString(), clock_());
    store_ = std::move(opened.store);
    // A store that opened, even after moving a corrupt file aside, counts as healthy; the problem
    // is kept only when no store came back.
    storeProblem_ = store_ ? records::StoreProblem::None : opened.problem;
    if (opened.problem == records::StoreProblem::Corrupt && store_)
        storeNote_ = QStringLiteral(
                         "記録のファイルが壊れていたため、別の名前で残して (%1) "
                         "新しいファイルを始めました。")
                         .arg(QDir::toNativeSeparators(Q(opened.movedAside)));
    else if (opened.problem == records::StoreProblem::TooNew)
        storeNote_ = Q(records::StoreProblemJa(opened.problem));
}

// Returns the store label's current text, the same text ShowStoreState writes.
QString CountingWindow::StatusText() const {
    return storeState_->text();
}

void CountingWindow::ShowStoreState() {
    // Saving means a store exists, none of its problems has been recorded, and the open counter,
    // if any, writes through to it.
    const bool saving =
        store_ && storeProblem_ == records::StoreProblem::None && (!counter_ || counter_->Saving());
    if (saving) {
        storeState_->setText(
            storeNote_.isEmpty() ? QStringLiteral("タップはすべて保存されています。") : storeNote_);
        storeState_->setStyleSheet(QString());
    } else {
        // The counter's own problem comes first. When neither side names a problem, Failed is
        // shown, e.g. a memory-only session opened while the store is healthy, so the warning
        // always gives a cause.
        const records::StoreProblem problem =
            counter_ && counter_->Problem() != records::StoreProblem::None ? counter_->Problem()
                                                                           : storeProblem_;
        storeState_->setText(
            QStringLiteral("カウントは保存されていません: %1 数え続けられますが、閉じる前に"
                           "書き出してください。")
                .arg(Q(records::StoreProblemJa(problem == records::StoreProblem::None
                                                   ? records::StoreProblem::Failed
                                                   : problem))));
        storeState_->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    }
    // Visible only with a session open and not saving.
    exportUnsaved_->setVisible(!saving && counter_ != nullptr);
}

void CountingWindow::Reload(const QString& selectId) {
    // Runs first so the open session's unsaved taps are in memoryOnly_ before the list is rebuilt
    // from it.
    KeepUnsaved();
    list_->clear();
    auto addItem = [&](const QString& text, const QString& id) {
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, id);
        if (id == selectId) list_->setCurrentItem(item);
    };
    // Memory-only sessions are listed first and marked 保存されていません.
    for (const records::Session& s : memoryOnly_)
        addItem(SessionLine(Q(s.date), Q(s.name), s.events.size()) +
                    QStringLiteral(" 保存されていません"),
                Q(s.id));
    if (store_) {
        if (const auto rows = store_->List()) {
            for (const records::SessionSummary& r : *rows) {
                // A session both in memory and in the file is shown once, from memory.
                if (std::any_of(memoryOnly_.begin(), memoryOnly_.end(),
                                [&](const records::Session& m) { return m.id == r.id; }))
                    continue;  // listed above, with the taps the file lacks
                // The open session's latest counts, in case the file lags behind.
                const std::size_t taps = counter_ && counter_->session().id == r.id
                                             ? counter_->session().events.size()
                                             : r.events;
                addItem(SessionLine(Q(r.date), Q(r.name), taps), Q(r.id));
            }
        } else {
            // A failed listing leaves only the memory rows and records the store's problem, which
            // turns later counters away from the store.
            storeProblem_ = store_->Problem();
        }
    }
}

// Rebuilds the list while keeping the current row selected, then updates the store label.
void CountingWindow::ReloadList() {
    const QListWidgetItem* current = list_->currentItem();
    Reload(current ? current->data(Qt::UserRole).toString() : QString());
    ShowStoreState();
}

QStringList CountingWindow::SelectedIds() const {
    QStringList ids;
    for (QListWidgetItem* item : list_->selectedItems()) ids << item->data(Qt::UserRole).toString();
    return ids;
}

// Each id is looked up in the open counter, then in memoryOnly_, then in the store. Ids found
// nowhere are dropped, so the result can be shorter than ids.
std::vector<records::Session> CountingWindow::LoadSessions(const QStringList& ids) {
    std::vector<records::Session> out;
    for (const QString& qid : ids) {
        const std::string id = qid.toStdString();
        if (counter_ && counter_->session().id == id) {
            out.push_back(counter_->session());
            continue;
        }
        bool found = false;
        for (const records::Session& s : memoryOnly_)
            if (s.id == id) {
                out.push_back(s);
                found = true;
            }
        if (!found && store_)
            if (std::optional<records::Session> s = store_->Load(id)) out.push_back(std::move(*s));
    }
    return out;
}

void CountingWindow::NewSession() {
    records::Session s;
    QRandomGenerator* random = QRandomGenerator::system();
    // The id is built from two 64-bit system random values.
    s.id = records::MakeId(random->generate64(), random->generate64());
    // The local calendar date of clock_() in ISO form; SameMachineAndDay compares by this date
    // when combining.
    s.date = QDateTime::fromMSecsSinceEpoch(clock_()).date().toString(Qt::ISODate).toStdString();
    s.spinMode = typed_->isChecked() ? records::SpinMode::Typed : records::SpinMode::Taps;
    // Without a store, or when Create fails, the session lives only in memory. The store's problem
    // is recorded so Open gives the counter no store.
    if (!store_ || !store_->Create(s, clock_())) {
        if (store_) storeProblem_ = store_->Problem();
        memoryOnly_.push_back(s);
    }
    Open(s);
    Say(QStringLiteral("新しい記録を始めました。"));
    // Focus goes to the name so the player can type the hall or machine at once.
    name_->setFocus();
}

// Opens the first selected row only. A failed load names the store's problem, or gives an empty
// reason when there is no store.
void CountingWindow::OpenSelected() {
    const QStringList ids = SelectedIds();
    if (ids.isEmpty()) return;
    const std::vector<records::Session> loaded = LoadSessions({ids.front()});
    if (loaded.empty()) {
        Say(QStringLiteral("記録を読み出せませんでした: %1")
                .arg(store_ ? Q(records::StoreProblemJa(store_->Problem())) : QString()),
            true);
        return;
    }
    Open(loaded.front());
}

// When the counter writes through, the file already has everything and nothing is copied.
// Otherwise the open session's latest state replaces its memory copy, or is appended.
void CountingWindow::KeepUnsaved() {
    // Taps the file does not have live on in memory until the window
    // closes (which asks first), whichever session is open.
    if (!counter_ || counter_->Saving()) return;
    const records::Session& open = counter_->session();
    for (records::Session& s : memoryOnly_)
        if (s.id == open.id) {
            s = open;
            return;
        }
    memoryOnly_.push_back(open);
}

void CountingWindow::Open(const records::Session& session) {
    // Runs first so the session being replaced keeps its unsaved taps.
    KeepUnsaved();
    // A session made while the store was closed stays in memory.
    bool inMemory = false;
    for (const records::Session& s : memoryOnly_) inMemory = inMemory || s.id == session.id;
    // The counter gets no store for a memory-only session or while any store problem is recorded,
    // so it never writes to a store known to be failing.
    counter_ = std::make_unique<records::Counter>(
        session, inMemory || storeProblem_ != records::StoreProblem::None ? nullptr : store_.get());
    // A pending win prompt and the repeat guard belong to the previous session and are cleared.
    choosingUnits_ = false;
    lastTapAt_.reset();
    Reload(Q(session.id));
    Refresh();
}

// True when the previous accepted press is less than kRepeatGuardMs old. A refused press does not
// move lastTapAt_, so holding a button still lets one press through each window. A clock that
// moved backwards gives a negative gap, which is never guarded.
bool CountingWindow::Guarded() {
    const std::int64_t now = clock_();
    if (lastTapAt_ && now - *lastTapAt_ >= 0 && now - *lastTapAt_ < kRepeatGuardMs) {
        Say(QStringLiteral("続けて押されたタップは数えませんでした (ダブルクリック防止)。"));
        return true;
    }
    return false;
}

void CountingWindow::TapKind(EventKind kind) {
    // Role and win presses are ignored while units are being chosen; the buttons are disabled then
    // too.
    if (choosingUnits_ || Guarded()) return;
    // A first tap with no open session starts one, so counting can begin without pressing 新しい記録.
    if (!counter_) NewSession();
    if (kind == EventKind::Win) {
        // The win is checked with CheckTap against the tally before the units prompt, so a refusal
        // shows at once. The real event is recorded in ChooseUnits.
        records::Event probe;
        probe.kind = EventKind::Win;
        probe.at = clock_();
        const records::TapRefusal why =
            records::CheckTap(counter_->tally(), counter_->session().spinMode, probe);
        if (why != records::TapRefusal::None) {
            Say(Q(records::RefusalJa(why)), true);
            return;
        }
        // Set here, so a units press within kRepeatGuardMs of the win press is refused by Guarded
        // as a double press.
        lastTapAt_ = clock_();
        choosingUnits_ = true;
        Say(QStringLiteral("ゼル当選: 連数を選んでください (わからなければ「記録しない」)。"));
        Refresh();
        return;
    }
    records::Event e;
    e.kind = kind;
    e.at = clock_();
    const records::Counter::Outcome out = counter_->Tap(e, e.at);
    if (out.refusal != records::TapRefusal::None) {
        Say(Q(records::RefusalJa(out.refusal)), true);
        return;
    }
    lastTapAt_ = e.at;
    // Caption lookup by casting the kind to an index, which is why kRoleButtons follows enum
    // order.
    Say(QStringLiteral("%1 を数えました。")
            .arg(QString::fromUtf8(kRoleButtons[static_cast<std::size_t>(kind)].caption)));
    Refresh();
}

void CountingWindow::ChooseUnits(int units) {
    // Acts only on a pending win; a stray units press is ignored.
    if (!choosingUnits_ || !counter_ || Guarded()) return;
    records::Event e;
    e.kind = EventKind::Win;
    e.units = units;
    e.at = clock_();
    const records::Counter::Outcome out = counter_->Tap(e, e.at);
    // The prompt closes even when the tap is refused, so the player is never stuck in it.
    choosingUnits_ = false;
    if (out.refusal != records::TapRefusal::None)
        Say(Q(records::RefusalJa(out.refusal)), true);
    else
        Say(units ? QStringLiteral("ゼル当選 (%1連) を数えました。").arg(units)
                  : QStringLiteral("ゼル当選 (連数なし) を数えました。"));
    // Updated even after a refusal, which starts a new repeat-guard window.
    lastTapAt_ = e.at;
    Refresh();
}

// Typed spins skip the repeat guard; each press records the number in the field.
void CountingWindow::RecordTyped() {
    if (!counter_) NewSession();
    const std::optional<std::uint64_t> value = WholeNumber(typedSpins_->text());
    if (!value) {
        Say(QStringLiteral("回転数は 0 以上の整数で入力してください。"), true);
        return;
    }
    records::Event e;
    e.kind = EventKind::Spins;
    e.value = *value;
    e.at = clock_();
    const records::Counter::Outcome out = counter_->Tap(e, e.at);
    if (out.refusal != records::TapRefusal::None) {
        Say(Q(records::RefusalJa(out.refusal)), true);
        return;
    }
    // Cleared only on success, so refused text stays for correction.
    typedSpins_->clear();
    Say(QStringLiteral("回転数 %1 を記録しました。").arg(*value));
    Refresh();
}

void CountingWindow::Undo() {
    // A pending win has not reached the counter, so undo here only drops the prompt.
    if (choosingUnits_) {
        choosingUnits_ = false;
        Say(QStringLiteral("ゼル当選を取り消しました。"));
        Refresh();
        return;
    }
    // Counter::Undo returns false when there is nothing to take back.
    if (!counter_ || !counter_->Undo(clock_())) {
        Say(QStringLiteral("取り消すタップがありません。"), true);
        return;
    }
    Say(QStringLiteral("最後のタップを取り消しました (残り %1 タップ)。")
            .arg(counter_->session().events.size()));
    Refresh();
}

void CountingWindow::SetMode(records::SpinMode mode) {
    // Opening a session with no counter or no change still resyncs the radios, which a blocked or
    // refused toggle may have left wrong.
    if (!counter_ || counter_->session().spinMode == mode) {
        Refresh();
        return;
    }
    // A session with events keeps its mode. Refresh puts the radios back to the session's mode.
    if (!counter_->session().events.empty()) {
        Say(QStringLiteral(
                "タップのある記録は数え方を変えられません。新しい記録を始めてください。"),
            true);
        Refresh();
        return;
    }
    records::Session s = counter_->session();
    s.spinMode = mode;
    // Written to the store only while the counter writes through; a failure is recorded as the
    // store problem.
    if (counter_->Saving() && !store_->SetSpinMode(s.id, mode, clock_()))
        storeProblem_ = store_->Problem();
    for (records::Session& m : memoryOnly_)
        if (m.id == s.id) m.spinMode = mode;
    // Reopened so a new counter is built around the changed mode.
    Open(s);
}

void CountingWindow::Rename() {
    if (!counter_) return;
    const std::string name = name_->text().trimmed().toStdString();
    // Unchanged names return early, since editingFinished also fires on every focus loss.
    if (name == counter_->session().name) return;
    records::Session s = counter_->session();
    s.name = name;
    if (counter_->Saving() && !store_->Rename(s.id, name, clock_()))
        storeProblem_ = store_->Problem();
    for (records::Session& m : memoryOnly_)
        if (m.id == s.id) m.name = name;
    // Open clears choosingUnits_, so a win prompt that was showing survives a name edit. The
    // repeat guard is reset.
    const bool choosing = choosingUnits_;
    Open(s);
    choosingUnits_ = choosing;
    Refresh();
}

void CountingWindow::DeleteSelected() {
    const QStringList ids = SelectedIds();
    if (ids.isEmpty()) {
        Say(QStringLiteral("削除する記録を一覧で選んでください。"), true);
        return;
    }
    // Only the first selected session is deleted. It is loaded in full so it can be restored by
    // UndoDelete.
    const std::vector<records::Session> sessions = LoadSessions({ids.front()});
    if (sessions.empty()) return;
    const records::Session& s = sessions.front();
    const QString what = SessionLine(Q(s.date), Q(s.name), s.events.size());
    // No is the default, so Enter does not delete.
    if (Ask(this, QStringLiteral("記録の削除"),
            QStringLiteral("この記録を削除しますか?\n%1\n(すぐなら「削除を取り消す」で戻せます)")
                .arg(what),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const auto inMemory = std::find_if(memoryOnly_.begin(), memoryOnly_.end(),
                                       [&](const records::Session& m) { return m.id == s.id; });
    // A memory-only session is simply dropped; a stored one must be deleted from the store or the
    // whole action stops.
    if (inMemory != memoryOnly_.end()) {
        memoryOnly_.erase(inMemory);
    } else if (!store_ || !store_->Delete(s.id)) {
        Say(QStringLiteral("削除できませんでした: %1")
                .arg(store_ ? Q(records::StoreProblemJa(store_->Problem())) : QString()),
            true);
        return;
    }
    // One level of undo: a later delete replaces the kept session.
    deleted_ = s;
    // Reset before Reload, whose KeepUnsaved would otherwise copy the deleted open session back
    // into memory.
    if (counter_ && counter_->session().id == s.id) counter_.reset();
    undoDelete_->setEnabled(true);
    Say(QStringLiteral("削除しました: %1").arg(what));
    Reload();
    Refresh();
}

void CountingWindow::UndoDelete() {
    if (!deleted_) return;
    const records::Session s = *deleted_;
    // Restored under the same id, into the store when Create succeeds, otherwise into memory.
    if (!store_ || !store_->Create(s, clock_())) memoryOnly_.push_back(s);
    deleted_.reset();
    undoDelete_->setEnabled(false);
    Say(QStringLiteral("削除を取り消しました。"));
    Reload(Q(s.id));
    Refresh();
}

void CountingWindow::CombineSelected() {
    const std::vector<records::Session> sessions = LoadSessions(SelectedIds());
    // Counts sessions actually loaded, so a selected id that fails to load does not count toward
    // the two.
    if (sessions.size() < 2) {
        Say(QStringLiteral("合算する記録を一覧で 2 つ以上選んでください (Ctrl を押しながら)。"),
            true);
        return;
    }
    std::vector<estimate::Observation> parts;
    for (const records::Session& s : sessions) {
        // Every session must match the first on machine and day; one mismatch cancels the whole
        // combine.
        if (!records::SameMachineAndDay(s, sessions.front())) {
            Say(QStringLiteral("合算できるのは同じ台 (同じ名前)・同じ日の記録だけです。"), true);
            return;
        }
        parts.push_back(records::ObservationOf(s));
    }
    const estimate::Observation sum = records::Combine(parts);
    // One combined view at a time: the previous one is closed first, and WA_DeleteOnClose frees
    // each on close.
    if (combined_) combined_->close();
    auto* dialog = new QDialog(this);
    dialog->setObjectName("combinedView");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("合算した推定"));
    auto* layout = new QVBoxLayout(dialog);
    // Heading uses the first session's date and name, which all sessions share after the check
    // above.
    auto* heading = new QLabel(QStringLiteral("%1 %2: %3 件の記録を合算 (回転数 %4, ゼル当選 %5)")
                                   .arg(Q(sessions.front().date), Q(sessions.front().name))
                                   .arg(sessions.size())
                                   .arg(sum.spins)
                                   .arg(sum.wins),
                               dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* view = new PosteriorView(dialog);
    view->Show(sum);
    layout->addWidget(view);
    combined_ = dialog;
    dialog->show();
}

// Returns success so closeEvent can refuse to close after a failed export.
bool CountingWindow::ExportTo(const QString& path, const QStringList& ids) {
    const std::vector<records::Session> sessions = LoadSessions(ids);
    if (sessions.empty()) {
        Say(QStringLiteral("書き出す記録を一覧で選んでください。"), true);
        return false;
    }
    const std::string text = records::WriteSessions(sessions, clock_());
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // short write or failed commit leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        Say(QStringLiteral("書き出せませんでした: %1").arg(file.errorString()), true);
        return false;
    }
    Say(QStringLiteral("%1 件の記録を書き出しました: %2")
            .arg(sessions.size())
            .arg(QDir::toNativeSeparators(path)));
    return true;
}

void CountingWindow::ExportSelected() {
    QStringList ids = SelectedIds();
    // With nothing selected, the open session is exported instead.
    if (ids.isEmpty() && counter_) ids << Q(counter_->session().id);
    if (ids.isEmpty()) {
        Say(QStringLiteral("書き出す記録を一覧で選んでください。"), true);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("記録の書き出し"),
                                                      QStringLiteral("sessions.json"),
                                                      QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty()) ExportTo(path, ids);
}

void CountingWindow::ImportChosen() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("記録の読み込み"),
                                                      QString(), QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty()) ImportFile(path);
}

bool CountingWindow::ImportFile(const QString& path) {
    // Shows the reason both in the message line and in a warning box, then returns false for the
    // caller.
    const auto refuse = [&](const QString& why) {
        Say(why, true);
        Warn(this, QStringLiteral("記録の読み込み"),
             QStringLiteral("読み込めませんでした。何も取り込んでいません。\n%1").arg(why));
        return false;
    };
    // A file past the format's limit is refused unread.
    if (QFileInfo(path).size() > static_cast<qint64>(records::kMaxDocumentBytes)) {
        records::ImportError tooLarge;
        tooLarge.code = records::ImportErrorCode::TooLarge;
        return refuse(Q(records::DescribeJa(tooLarge)));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("ファイルを開けません: %1").arg(file.errorString()));
    // Reads at most one byte past the limit, so the read stays bounded even if the file grew after
    // the size check.
    const QByteArray bytes = file.read(static_cast<qint64>(records::kMaxDocumentBytes) + 1);
    const records::ImportResult read = records::ReadSessions(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The whole document is parsed before any session is taken, so a format error imports nothing.
    if (read.error) return refuse(Q(records::DescribeJa(*read.error)));

    int added = 0, replaced = 0, skipped = 0;
    QString last;
    // Taken by copy so the id can be replaced for the copy choice.
    for (records::Session s : read.sessions) {
        bool exists = std::any_of(memoryOnly_.begin(), memoryOnly_.end(),
                                  [&](const records::Session& m) { return m.id == s.id; });
        // A failed existence check counts as absent, so the session is then created.
        if (!exists && store_) exists = store_->Exists(s.id).value_or(false);
        bool replace = false;
        if (exists) {
            QMessageBox box(
                QMessageBox::Question, QStringLiteral("記録の読み込み"),
                QStringLiteral("同じ記録がすでにあります:\n%1\n読み込んだもので置き換えますか?")
                    .arg(SessionLine(Q(s.date), Q(s.name), s.events.size())),
                QMessageBox::NoButton, this);
            box.setTextFormat(Qt::PlainText);
            QPushButton* replaceButton =
                box.addButton(QStringLiteral("置き換える"), QMessageBox::DestructiveRole);
            QPushButton* copyButton =
                box.addButton(QStringLiteral("別の記録として読み込む"), QMessageBox::AcceptRole);
            QPushButton* skipButton =
                box.addButton(QStringLiteral("読み込まない"), QMessageBox::RejectRole);
            // Skip is the default, and any answer other than replace or copy skips this session
            // only.
            box.setDefaultButton(skipButton);
            box.exec();
            if (box.clickedButton() == replaceButton) {
                replace = true;
            } else if (box.clickedButton() == copyButton) {
                QRandomGenerator* random = QRandomGenerator::system();
                // A copy gets a fresh id so it sits beside the existing session.
                s.id = records::MakeId(random->generate64(), random->generate64());
            } else {
                ++skipped;
                continue;
            }
        }
        bool stored = false;
        if (store_) stored = replace ? store_->Replace(s, clock_()) : store_->Create(s, clock_());
        if (!stored) {
            if (store_) storeProblem_ = store_->Problem();
            // In memory, an older entry with the same id is removed first so the id appears only
            // once.
            std::erase_if(memoryOnly_, [&](const records::Session& m) { return m.id == s.id; });
            memoryOnly_.push_back(s);
        }
        (replace ? replaced : added) += 1;
        last = Q(s.id);
        // A replaced session that is open is reopened so the counter shows the imported events.
        if (replace && counter_ && counter_->session().id == s.id) Open(s);
    }
    Say(QStringLiteral("読み込み: %1 件追加, %2 件置き換え, %3 件読み込まず")
            .arg(added)
            .arg(replaced)
            .arg(skipped));
    Reload(last);
    Refresh();
    // True even when every session was skipped; false is only for refusing the file.
    return true;
}

void CountingWindow::closeEvent(QCloseEvent* event) {
    // Runs first so the open session's taps the file lacks count as unsaved.
    KeepUnsaved();
    QStringList unsaved;
    for (const records::Session& s : memoryOnly_)
        if (!s.events.empty()) unsaved << Q(s.id);
    if (!unsaved.isEmpty()) {
        const auto answer = Ask(
            this, QStringLiteral("記録 (カウンター)"),
            QStringLiteral("%1 件の記録のカウントが保存されていません。閉じると失われます。\n"
                           "書き出してから閉じますか?")
                .arg(unsaved.size()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        // Cancel is also the default, so Enter or Escape keeps the window open.
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Save) {
            const QString path = QFileDialog::getSaveFileName(
                this, QStringLiteral("記録の書き出し"), QString(), QStringLiteral("JSON (*.json)"));
            // Closing a second time without a path, or after a failed export, keeps the window
            // open; Discard falls through and closes.
            if (path.isEmpty() || !ExportTo(path, unsaved)) {
                event->ignore();
                return;
            }
        }
    }
    QWidget::closeEvent(event);
}

// One message at a time, red when problem is set.
void CountingWindow::Say(const QString& text, bool problem) {
    message_->setText(text);
    message_->setStyleSheet(problem ? QStringLiteral("color: #a00000;") : QString());
}

void CountingWindow::Refresh() {
    const bool open = counter_ != nullptr;
    // Without an open session, the radios decide the mode that the next new session will take.
    const records::SpinMode mode =
        open ? counter_->session().spinMode
             : (typed_->isChecked() ? records::SpinMode::Typed : records::SpinMode::Taps);
    const bool typed = mode == records::SpinMode::Typed;
    {
        // Signals are blocked so syncing the radios does not call SetMode and loop back here.
        const QSignalBlocker a(taps_), b(typed_);
        taps_->setChecked(!typed);
        typed_->setChecked(typed);
    }
    const bool empty = !open || counter_->session().events.empty();
    // The mode can change only while the session has no events, matching SetMode's refusal.
    taps_->setEnabled(empty);
    typed_->setEnabled(empty);
    typedRow_->setVisible(typed);
    // In typed mode the spin count comes from the machine's display, so the 15枚 button is hidden.
    roleButtons_[5]->setVisible(!typed);  // 15枚: the rest of the typed spins
    // Role and win buttons are off while units are chosen; undo stays on to cancel the win.
    for (QPushButton* b : roleButtons_) b->setEnabled(!choosingUnits_);
    win_->setEnabled(!choosingUnits_);
    unitsRow_->setEnabled(choosingUnits_);
    unitsPrompt_->setText(choosingUnits_ ? QStringLiteral("連数を選んでください:")
                                         : QStringLiteral("ゼル当選を押すと選べます"));
    name_->setEnabled(open);
    if (open) {
        const records::Session& s = counter_->session();
        // Not overwritten while the name field has focus, so text being typed is kept.
        if (!name_->hasFocus()) name_->setText(Q(s.name));
        // The open session's line in the list follows every tap and undo.
        const bool memoryOnly =
            std::any_of(memoryOnly_.begin(), memoryOnly_.end(),
                        [&](const records::Session& m) { return m.id == s.id; });
        for (int i = 0; i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            if (item->data(Qt::UserRole).toString() != Q(s.id)) continue;
            item->setText(SessionLine(Q(s.date), Q(s.name), s.events.size()) +
                          (memoryOnly ? QStringLiteral(" 保存されていません") : QString()));
        }
        title_->setText(QStringLiteral("%1  %2").arg(
            Q(s.date), s.name.empty() ? QStringLiteral("(名前なし)") : Q(s.name)));
    } else {
        name_->clear();
        title_->setText(QStringLiteral("記録を開くか、ボタンを押すと新しい記録を始めます"));
    }
    // With no session open, an empty Observation gives zero counts and a prior-only estimate.
    const estimate::Observation obs = open ? counter_->Observation() : estimate::Observation{};
    std::uint64_t withUnits = 0;
    // Sums recorded unit counts over every row, i.e. wins entered with a units choice.
    for (std::uint64_t n : obs.unitsByRow) withUnits += n;
    const records::Tally tally = open ? counter_->tally() : records::Tally{};
    // QString::arg fills the lowest-numbered marker first and reads %10 as ten, so the ten arg
    // calls fill %1 to %10 in order. %8 is the 15枚 count, empty in typed mode.
    counts_->setText(
        QStringLiteral("回転数 %1 (%2)   BIG %3  REG %4  リプレイ %5  チェリー %6  ハズレ %7%8   "
                       "ゼル当選 %9 (連数の記録 %10)")
            .arg(obs.spins)
            .arg(typed ? QStringLiteral("入力") : QStringLiteral("タップ"))
            .arg(obs.big)
            .arg(obs.reg)
            .arg(obs.replay)
            .arg(obs.cherry)
            .arg(obs.miss)
            .arg(typed ? QString() : QStringLiteral("  15枚 %1").arg(tally.roles[5]))
            .arg(obs.wins)
            .arg(withUnits));
    posterior_->Show(obs);
    ShowStoreState();
}

}  // namespace zq::estimateui
