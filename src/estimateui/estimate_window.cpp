/*
 * Turns typed or collected counts and the two rows of prior weights into the probabilities of each
 * main and sub board setting, shown as bars, a 6×6 table of pairs, and lines of text. Every edit
 * runs Recompute through InputChanged; the slower spins-needed figures follow on a 300 ms
 * single-shot timer, and the draft of the inputs is saved 500 ms after typing and again at every
 * close. The engine reports each finished run through RunEnded, which adds it to record_; while
 * the checkbox is ticked, that record replaces the typed counts, which are kept aside in typed_.
 * The same counts can be stored as a typed session, and the guessing game hides a pair drawn from
 * the prior behind the host until its answer is shown.
 */
#include "estimateui/estimate_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "estimateui/posterior_view.h"

namespace zq::estimateui {
namespace {

// Full-width digits 1 to 6, used as column headings in the prior grid and in the pair table's
// headers; index i stands for setting i + 1.
const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};

// A pink background flags a field that a reading problem concerns; an empty style sheet puts the
// field back to its normal look, so a field that has been corrected loses its mark on the next
// read.
void Mark(QLineEdit* edit, bool bad) {
    edit->setStyleSheet(bad ? QStringLiteral("background: #ffd0d0;") : QString());
}

}  // namespace

// The order of counts_ (spins first, then BIG, REG, リプ, チェリー, ハズレ, ゼル当選) is the order that
// FormTexts, TypedTexts and ShowRecord's values array all rely on. The store is opened before
// RestoreDraft can use it, and one Recompute at the end shows the restored inputs, because
// RestoreDraft fills the fields with filling_ set.
EstimateWindow::EstimateWindow(zq::Engine& engine, DemoHost* host, QWidget* parent,
                               const QString& draftStorePath)
    : QDialog(parent),
      engine_(engine),
      host_(host),
      counts_{{{"spins", QStringLiteral("回転数")},
               {"big", QStringLiteral("BIG")},
               {"reg", QStringLiteral("REG")},
               {"replay", QStringLiteral("リプ")},
               {"cherry", QStringLiteral("チェリー")},
               {"miss", QStringLiteral("ハズレ")},
               {"wins", QStringLiteral("ゼル当選")}}} {
    setObjectName("estimateWindow");
    setWindowTitle(QStringLiteral("設定判別"));
    setModal(false);
    // Runs always report their wins by add-on row, so the collected record always counts as having
    // its units recorded; ResetRecord sets this again.
    record_.unitsRecorded = true;
    Build();
    // From here on the engine calls RunEnded after each run; the destructor detaches the window
    // again.
    engine_.SetRunObserver(this);
    // With an empty path there is no store: no draft is saved or restored, and SaveAsSession only
    // reports that nothing can be saved.
    if (!draftStorePath.isEmpty()) {
        // The store's folder is created first so that opening a new file in a folder that does not
        // exist yet can succeed.
        QDir().mkpath(QFileInfo(draftStorePath).absolutePath());
        records::Store::Opened opened =
            records::Store::Open(draftStorePath.toStdString(), QDateTime::currentMSecsSinceEpoch());
        draftStore_ = std::move(opened.store);
        // The problem is kept for SaveAsSession, which names it when there is no store to save
        // into.
        storeProblem_ = opened.problem;
    }
    RestoreDraft();
    Recompute();
}

// The draft is saved while the fields still exist. If the guessing game is still running, the host
// gets its own settings back, so that the main screen does not keep spinning under the hidden
// pair.
EstimateWindow::~EstimateWindow() {
    SaveDraft();
    engine_.SetRunObserver(nullptr);
    if (secret_ && host_) host_->RestoreSettings();
}

void EstimateWindow::Build() {
    // Inputs on the left, the probabilities on the right, and under both
    // the answer in words.
    auto* root = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    root->addLayout(columns, 1);

    // The counts.
    auto* countsBox = new QGroupBox(QStringLiteral("高確率中の記録"), this);
    auto* countsGrid = new QGridLayout(countsBox);
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        auto* edit = new QLineEdit(QStringLiteral("0"), countsBox);
        edit->setObjectName(counts_[i].name);
        edit->setAlignment(Qt::AlignRight);
        counts_[i].edit = edit;
        // Each field its own name: the spins as they are, the roles as counts.
        edit->setAccessibleName(i == 0 ? counts_[i].caption
                                       : counts_[i].caption + QStringLiteral(" 回数"));
        auto* label = new QLabel(counts_[i].caption, countsBox);
        label->setBuddy(edit);
        // The spins on a row of their own, then the roles two a row, read
        // across (BIG REG / リプ チェリー / ハズレ ゼル当選).
        const int row = i == 0 ? 0 : int(i + 1) / 2, column = i == 0 ? 0 : int(i + 1) % 2 * 2;
        countsGrid->addWidget(label, row, column);
        // The spins field spans three columns, reaching across to the second edit column of the
        // role rows below it.
        if (i == 0)
            countsGrid->addWidget(edit, row, column + 1, 1, 3);
        else
            countsGrid->addWidget(edit, row, column + 1);
        connect(edit, &QLineEdit::textChanged, this, &EstimateWindow::InputChanged);
    }
    left->addWidget(countsBox);

    auto* unitsBox = new QGroupBox(QStringLiteral("上乗せ (連) ごとのゼル当選数"), this);
    auto* unitsGrid = new QGridLayout(unitsBox);
    unitsRecorded_ = new QCheckBox(QStringLiteral("上乗せを記録した"), unitsBox);
    unitsRecorded_->setObjectName("unitsRecorded");
    unitsRecorded_->setChecked(true);
    // The checkbox spans all eight columns of the four label and field pairs below it.
    unitsGrid->addWidget(unitsRecorded_, 0, 0, 1, 8);
    connect(unitsRecorded_, &QCheckBox::toggled, this, &EstimateWindow::InputChanged);
    // Each add-on row r gets its label at grid row 1 + r / 4, column (r % 4) * 2, with its field
    // just to the right; for example r = 5 goes to row 2, columns 2 and 3.
    for (int row = 0; row < kAddOnRows; ++row) {
        const int units = kAddOnUnits[static_cast<std::size_t>(row)];
        auto* edit = new QLineEdit(QStringLiteral("0"), unitsBox);
        edit->setObjectName(QStringLiteral("units%1").arg(units));
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(56);
        edit->setAccessibleName(QStringLiteral("%1連").arg(units));
        units_[static_cast<std::size_t>(row)] = edit;
        // Four a row, read across.
        auto* label = new QLabel(QStringLiteral("%1連").arg(units), unitsBox);
        label->setBuddy(edit);
        unitsGrid->addWidget(label, 1 + row / 4, (row % 4) * 2);
        unitsGrid->addWidget(edit, 1 + row / 4, (row % 4) * 2 + 1);
        connect(edit, &QLineEdit::textChanged, this, &EstimateWindow::InputChanged);
    }
    left->addWidget(unitsBox);

    auto* priorBox = new QGroupBox(QStringLiteral("事前の重み (どの設定がありそうか)"), this);
    auto* priorGrid = new QGridLayout(priorBox);
    for (int i = 0; i < kSettingCount; ++i)
        priorGrid->addWidget(new QLabel(QString::fromUtf8(kWide[i]), priorBox), 0, i + 1,
                             Qt::AlignCenter);
    // Made row by row, so that Tab goes across: メイン 1..6, then サブ 1..6.
    for (int board = 0; board < 2; ++board) {
        auto* rowLabel =
            new QLabel(board ? QStringLiteral("サブ") : QStringLiteral("メイン"), priorBox);
        priorGrid->addWidget(rowLabel, board + 1, 0);
        for (int i = 0; i < kSettingCount; ++i) {
            // Every weight starts at 1, so until the player changes one, each setting is taken as
            // equally likely.
            auto* edit = new QLineEdit(QStringLiteral("1"), priorBox);
            edit->setObjectName(
                QStringLiteral("%1%2").arg(board ? "priorSub" : "priorMain").arg(i + 1));
            edit->setAccessibleName((board ? QStringLiteral("サブ") : QStringLiteral("メイン")) +
                                    SettingName(i) + QStringLiteral("の重み"));
            edit->setMaximumWidth(50);
            (board ? priorSub_ : priorMain_)[static_cast<std::size_t>(i)] = edit;
            priorGrid->addWidget(edit, board + 1, i + 1);
            // The row label's buddy is the row's first field, so its shortcut puts focus at
            // setting 1 of that board.
            if (i == 0) rowLabel->setBuddy(edit);
            connect(edit, &QLineEdit::textChanged, this, &EstimateWindow::InputChanged);
        }
    }
    left->addWidget(priorBox);

    auto* sourceBox = new QGroupBox(QStringLiteral("メイン画面の記録"), this);
    auto* sourceLayout = new QVBoxLayout(sourceBox);
    useRuns_ = new QCheckBox(QStringLiteral("この画面の記録を使う"), sourceBox);
    useRuns_->setObjectName("useRuns");
    useRuns_->setToolTip(
        QStringLiteral("この画面を開いてから (またはリセットしてから) メイン画面で回した"
                       "記録を、1 回ごとに足していきます"));
    reset_ = new QPushButton(QStringLiteral("リセット"), sourceBox);
    reset_->setObjectName("reset");
    // Enter in a count field must not press a button of the window.
    reset_->setAutoDefault(false);
    recordNote_ = new QLabel(sourceBox);
    recordNote_->setObjectName("recordNote");
    recordNote_->setWordWrap(true);
    sourceLayout->addWidget(useRuns_);
    sourceLayout->addWidget(recordNote_);
    sourceLayout->addWidget(reset_);
    connect(useRuns_, &QCheckBox::toggled, this, &EstimateWindow::UseRunsToggled);
    connect(reset_, &QPushButton::clicked, this, &EstimateWindow::ResetRecord);
    demo_ = new QPushButton(QStringLiteral("当ててみよう"), sourceBox);
    demo_->setObjectName("demo");
    // Without a host there is nothing to hide the settings behind, so the game cannot be started.
    demo_->setEnabled(host_ != nullptr);
    demo_->setAutoDefault(false);
    demo_->setToolTip(
        QStringLiteral("事前の重みに従って設定をこっそり選び、メイン画面をその設定で回します"));
    demoStatus_ = new QLabel(sourceBox);
    demoStatus_->setObjectName("demoStatus");
    demoStatus_->setWordWrap(true);
    sourceLayout->addWidget(demo_);
    sourceLayout->addWidget(demoStatus_);
    connect(demo_, &QPushButton::clicked, this, &EstimateWindow::DemoClicked);
    left->addWidget(sourceBox);
    left->addStretch(1);

    // The answer: the main and sub bars side by side.
    auto* barsBox = new QGroupBox(QStringLiteral("基板設定の確率"), this);
    auto* barsGrid = new QGridLayout(barsBox);
    barsGrid->setVerticalSpacing(2);
    barsGrid->addWidget(new QLabel(QStringLiteral("メイン基板設定"), barsBox), 0, 1);
    barsGrid->addWidget(new QLabel(QStringLiteral("サブ基板設定"), barsBox), 0, 2);
    for (int i = 0; i < kSettingCount; ++i) {
        barsGrid->addWidget(new QLabel(SettingName(i), barsBox), i + 1, 0);
        for (int board = 0; board < 2; ++board) {
            auto* bar = new QProgressBar(barsBox);
            bar->setObjectName(QStringLiteral("%1%2").arg(board ? "subBar" : "mainBar").arg(i + 1));
            // A range of 0 to 1000 gives the bars steps of a tenth of a percent; Recompute sets
            // each value to the rounded probability times 1000.
            bar->setRange(0, 1000);
            bar->setTextVisible(true);
            // The bars are kept to the height of a line of text so that the six rows stay compact.
            bar->setMaximumHeight(bar->fontMetrics().height() + 4);
            (board ? subBars_ : mainBars_)[static_cast<std::size_t>(i)] = bar;
            barsGrid->addWidget(bar, i + 1, board + 1);
        }
    }
    right->addWidget(barsBox);

    auto* pairsBox = new QGroupBox(QStringLiteral("組み合わせ (行: メイン, 列: サブ)"), this);
    auto* pairsLayout = new QVBoxLayout(pairsBox);
    pairs_ = new QTableWidget(kSettingCount, kSettingCount, pairsBox);
    pairs_->setObjectName("pairs");
    pairs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pairs_->setSelectionMode(QAbstractItemView::NoSelection);
    QStringList mainHeaders, subHeaders;
    for (int i = 0; i < kSettingCount; ++i) {
        mainHeaders << QStringLiteral("メイン") + QString::fromUtf8(kWide[i]);
        subHeaders << QStringLiteral("サブ") + QString::fromUtf8(kWide[i]);
    }
    pairs_->setVerticalHeaderLabels(mainHeaders);
    pairs_->setHorizontalHeaderLabels(subHeaders);
    pairs_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pairs_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The 36 items are made once here; Recompute only changes their text and colour and counts on
    // item(m, s) existing.
    for (int m = 0; m < kSettingCount; ++m)
        for (int s = 0; s < kSettingCount; ++s) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            pairs_->setItem(m, s, item);
        }
    pairs_->setMinimumSize(420, 170);
    // One stop for Tab: the arrow keys move inside it.
    pairs_->setTabKeyNavigation(false);
    pairs_->setAccessibleName(QStringLiteral("組み合わせの確率 (行: メイン, 列: サブ)"));
    pairsLayout->addWidget(pairs_);
    right->addWidget(pairsBox, 1);

    top_ = new QLabel(this);
    top_->setObjectName("top");
    needed_ = new QLabel(this);
    needed_->setObjectName("needed");
    needed_->setWordWrap(true);
    error_ = new QLabel(this);
    error_->setObjectName("error");
    error_->setStyleSheet(QStringLiteral("color: #b00000;"));
    error_->setWordWrap(true);
    top_->setWordWrap(true);
    // Whether the counts fit any setting: red when they fit none.
    fit_ = new QLabel(this);
    fit_->setObjectName("fit");
    fit_->setWordWrap(true);
    // Room for the three lines of the figures, so that the window does not
    // jump when they arrive.
    needed_->setMinimumHeight(needed_->fontMetrics().lineSpacing() * 3 + 4);
    auto* answer = new QGroupBox(QStringLiteral("判定"), this);
    auto* answerLayout = new QVBoxLayout(answer);
    draftNote_ = new QLabel(this);
    draftNote_->setObjectName("draftNote");
    draftNote_->setWordWrap(true);
    draftNote_->hide();
    answerLayout->addWidget(draftNote_);
    answerLayout->addWidget(top_);
    answerLayout->addWidget(fit_);
    answerLayout->addWidget(needed_);
    answerLayout->addWidget(error_);
    // The counts in use kept as a session of 記録 (カウンター).
    auto* saveRow = new QHBoxLayout;
    saveSession_ = new QPushButton(QStringLiteral("記録として保存"), answer);
    saveSession_->setObjectName("saveSession");
    saveSession_->setAutoDefault(false);
    saveSession_->setToolTip(
        QStringLiteral("いま使っている回数を、記録 (カウンター) の新しい記録として保存します"));
    saveNote_ = new QLabel(answer);
    saveNote_->setObjectName("saveNote");
    saveNote_->setWordWrap(true);
    saveNote_->setTextFormat(Qt::PlainText);  // it quotes the name the player gave
    saveRow->addWidget(saveSession_);
    saveRow->addWidget(saveNote_, 1);
    answerLayout->addLayout(saveRow);
    connect(saveSession_, &QPushButton::clicked, this, &EstimateWindow::SaveAsSession);
    // Under the probabilities, so that it is in view on a 768-pixel screen.
    right->addWidget(answer);

    // The spins-needed figures take up to a few tenths of a second: they
    // follow the posterior a moment after the last keystroke or run.
    neededTimer_ = new QTimer(this);
    neededTimer_->setSingleShot(true);
    neededTimer_->setInterval(300);
    connect(neededTimer_, &QTimer::timeout, this, &EstimateWindow::ComputeNeeded);
    // The draft follows the typing a moment later (and at every close).
    draftTimer_ = new QTimer(this);
    draftTimer_->setSingleShot(true);
    draftTimer_->setInterval(500);
    // SaveDraft stops this timer itself, so a save made at close leaves no later save still
    // waiting.
    connect(draftTimer_, &QTimer::timeout, this, &EstimateWindow::SaveDraft);
}

// filling_ is set while the code fills the fields itself (ShowRecord, SetTypedTexts,
// RestoreDraft); each of those setText calls would otherwise run a full Recompute and start the
// draft timer, and the filler instead recomputes once at its end, or lets its caller do so.
void EstimateWindow::InputChanged() {
    if (filling_) return;
    Recompute();
    draftTimer_->start();
}

// Maps a field named in a reading problem to its widget. PriorSub leaves the switch and is handled
// by the final return; the index is not checked here and comes from ReadInput's problems or from
// ReadInputs' loops.
QLineEdit* EstimateWindow::Edit(estimate::FieldId field) const {
    const auto i = static_cast<std::size_t>(field.index);
    switch (field.kind) {
        case estimate::FieldId::Kind::Count:
            return counts_[i].edit;
        case estimate::FieldId::Kind::Units:
            return units_[i];
        case estimate::FieldId::Kind::PriorMain:
            return priorMain_[i];
        case estimate::FieldId::Kind::PriorSub:
            break;
    }
    return priorSub_[i];
}

// The raw text of every field, including the units fields while they are disabled; whether those
// count is left to ReadInput, through unitsRecorded.
estimate::InputTexts EstimateWindow::FormTexts() const {
    estimate::InputTexts texts;
    for (std::size_t i = 0; i < counts_.size(); ++i)
        texts.counts[i] = counts_[i].edit->text().toStdString();
    texts.unitsRecorded = unitsRecorded_->isChecked();
    for (std::size_t r = 0; r < units_.size(); ++r)
        texts.units[r] = units_[r]->text().toStdString();
    for (std::size_t i = 0; i < priorMain_.size(); ++i) {
        texts.priorMain[i] = priorMain_[i]->text().toStdString();
        texts.priorSub[i] = priorSub_[i]->text().toStdString();
    }
    return texts;
}

// Only the weights are read, so the guessing game can start even while a count field holds an
// error; the message given is that of the first problem found.
bool EstimateWindow::ReadPrior(estimate::Prior& prior, QString& error) const {
    // The prior alone: the counts left at nothing.
    estimate::InputTexts texts;
    const estimate::InputTexts form = FormTexts();
    texts.priorMain = form.priorMain;
    texts.priorSub = form.priorSub;
    const estimate::ReadResult read = estimate::ReadInput(texts);
    if (!read.ok())
        error = QString::fromStdString(estimate::JapaneseMessage(read.problems.front()));
    prior = read.prior;
    return read.ok();
}

// Besides reading, this brings the form up to date: the units fields follow the checkbox, and
// every field is marked again, so old marks are cleared from fields that are now correct.
bool EstimateWindow::ReadInputs(estimate::Observation& obs, estimate::Prior& prior,
                                QString& error) {
    const estimate::InputTexts texts = FormTexts();
    for (auto* edit : units_) edit->setEnabled(texts.unitsRecorded);
    const estimate::ReadResult read = estimate::ReadInput(texts);
    // Only the fields the problems concern are marked.
    const std::vector<estimate::FieldId> marked = estimate::FieldsConcerned(read.problems);
    auto mark = [&](estimate::FieldId field) {
        Mark(Edit(field), std::find(marked.begin(), marked.end(), field) != marked.end());
    };
    using K = estimate::FieldId::Kind;
    // Every field is visited, not only the marked ones, so that a mark left by an earlier read is
    // removed.
    for (int i = 0; i < estimate::kCountFieldCount; ++i) mark({K::Count, i});
    for (int r = 0; r < kAddOnRows; ++r) mark({K::Units, r});
    for (int i = 0; i < kSettingCount; ++i) {
        mark({K::PriorMain, i});
        mark({K::PriorSub, i});
    }
    if (!read.ok()) {
        error = QString::fromStdString(estimate::JapaneseMessage(read.problems.front()));
        return false;
    }
    obs = read.observation;
    prior = read.prior;
    return true;
}

// The pending spins-needed computation is stopped first, so that it cannot run on inputs that are
// no longer valid; on a reading error posterior_ is cleared, which makes ComputeNeeded and
// LeaveDemo see no estimate, and the bars keep their last values but are greyed out.
void EstimateWindow::Recompute() {
    estimate::Observation obs;
    estimate::Prior prior;
    QString error;
    neededTimer_->stop();
    if (!ReadInputs(obs, prior, error)) {
        posterior_.reset();
        error_->setText(error);
        for (auto* bar : mainBars_) bar->setEnabled(false);
        for (auto* bar : subBars_) bar->setEnabled(false);
        pairs_->setEnabled(false);
        top_->clear();
        fit_->clear();
        needed_->clear();
        return;
    }
    error_->clear();
    posterior_ = estimate::ComputePosterior(obs, prior);
    // ComputeNeeded runs later, from the timer, and needs the observation that goes with
    // posterior_, not the fields as they are when it fires.
    shownObservation_ = obs;
    const estimate::Posterior& p = *posterior_;
    auto showBars = [](std::array<QProgressBar*, kSettingCount>& bars, const estimate::Dist& d) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            bars[i]->setEnabled(true);
            // For example, a probability of 0.4567 gives a bar value of 457 out of 1000, while the
            // bar's text comes from PercentText.
            bars[i]->setValue(static_cast<int>(std::lround(d[i] * 1000)));
            bars[i]->setFormat(PercentText(d[i]));
        }
    };
    showBars(mainBars_, p.main);
    showBars(subBars_, p.sub);
    // A screen reader reads the percentage, not the bar's 0..1000 scale.
    for (int i = 0; i < kSettingCount; ++i) {
        mainBars_[static_cast<std::size_t>(i)]->setAccessibleName(
            QStringLiteral("メイン基板 %1 %2")
                .arg(SettingName(i), PercentText(p.main[static_cast<std::size_t>(i)])));
        subBars_[static_cast<std::size_t>(i)]->setAccessibleName(
            QStringLiteral("サブ基板 %1 %2")
                .arg(SettingName(i), PercentText(p.sub[static_cast<std::size_t>(i)])));
    }
    pairs_->setEnabled(true);
    // most and least are found over all 36 pairs, so the colours below compare each pair with the
    // whole table.
    double most = 0, least = 1;
    for (const auto& row : p.pairs) {
        most = std::max(most, *std::max_element(row.begin(), row.end()));
        least = std::min(least, *std::min_element(row.begin(), row.end()));
    }
    for (int m = 0; m < kSettingCount; ++m)
        for (int s = 0; s < kSettingCount; ++s) {
            const double v = p.pairs[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)];
            QTableWidgetItem* item = pairs_->item(m, s);
            item->setText(PercentText(v));
            // White for the least likely pair, deep orange for the most likely;
            // all white while every pair is as likely as the others (no data
            // yet, or counts that tell no pair apart), so nothing stands out
            // that the counts do not single out.
            const double share = most > least ? (v - least) / (most - least) : 0;
            item->setBackground(
                QColor::fromRgbF(1.0f, float(1 - 0.55 * share), float(1 - 0.85 * share)));
        }
    top_->setText(QStringLiteral("最有力: メイン基板 %1  サブ基板 %2")
                      .arg(QString::fromStdString(estimate::JapaneseTopText(p.main, p.mainData)),
                           QString::fromStdString(estimate::JapaneseTopText(p.sub, p.subData))));
    // The fit check uses the same observation and prior as the posterior; when the counts are not
    // plausible under any setting, its text turns red.
    const estimate::Fit fit = estimate::CheckFit(obs, prior);
    fit_->setText(QString::fromStdString(estimate::JapaneseFitText(fit)));
    fit_->setStyleSheet(fit.plausible ? QString() : QStringLiteral("color: #b00000;"));
    // A placeholder stays in view until the timer fires and ComputeNeeded writes the figures.
    needed_->setText(QString::fromUtf8(estimate::kSpinsNeededTitle) + QStringLiteral(": 計算中…"));
    neededTimer_->start();
}

// Returns with nothing done when the last read failed, because Recompute has cleared posterior_.
void EstimateWindow::ComputeNeeded() {
    if (!posterior_) return;
    const estimate::SpinsNeeded n = estimate::ComputeSpinsNeeded(shownObservation_, *posterior_);
    needed_->setText(QString::fromUtf8(estimate::kSpinsNeededTitle) +
                     QStringLiteral("\nメイン基板  90%: %1   95%: %2\nサブ基板  90%: %3   95%: %4")
                         .arg(QString::fromStdString(estimate::SpinsNeededText(n.main90)),
                              QString::fromStdString(estimate::SpinsNeededText(n.main95)),
                              QString::fromStdString(estimate::SpinsNeededText(n.sub90)),
                              QString::fromStdString(estimate::SpinsNeededText(n.sub95))));
}

// Runs a computation that is still waiting at once, so that callers can read the figures without
// the 300 ms delay; when the timer is not running, the figures are either already shown or cannot
// be computed.
void EstimateWindow::FinishPending() {
    if (neededTimer_->isActive()) {
        neededTimer_->stop();
        ComputeNeeded();
    }
}

// Joins the two combo indices and the text of nine text boxes of the engine's form with slashes;
// any change in one of them gives a different string, and RunEnded takes that as another machine.
std::string EstimateWindow::SettingSignature() const {
    const Form1& f = engine_.form();
    std::string sig = std::to_string(f.Combo1.Index()) + "/" + std::to_string(f.Combo2.Index());
    for (const TextBox* t : {&f.Text10, &f.Text8, &f.Text11, &f.Text12, &f.Text9, &f.Text15,
                             &f.Text16, &f.Text17, &f.Text18}) {
        sig += '/';
        sig += t->Text();
    }
    return sig;
}

void EstimateWindow::RunEnded(const zq::RunRecord& run) {
    // Runs under other settings are another machine: never mixed in.
    const std::string signature = SettingSignature();
    // The record is only reset when it already holds runs; the first run just takes on the
    // signature. The note is set after ResetRecord, because ResetRecord clears it.
    if (recordRuns_ > 0 && signature != recordSignature_) {
        ResetRecord();
        recordNote_->setText(
            QStringLiteral("設定が変わったので、記録を新しく始めました (前の記録は使いません)。"));
    }
    recordSignature_ = signature;
    // These indices only feed DefaultSessionName; the signature check above is what keeps the
    // record to one set of settings.
    recordSettings_ = {engine_.form().Combo1.Index(), engine_.form().Combo2.Index()};
    record_.spins += run.spins;
    // The run's roles are read in the order BIG, REG, リプ, チェリー, ハズレ, the same order as counts_
    // after the spins.
    record_.big += run.roles[0];
    record_.reg += run.roles[1];
    record_.replay += run.roles[2];
    record_.cherry += run.roles[3];
    record_.miss += run.roles[4];
    record_.wins += run.zelvWins;
    for (std::size_t r = 0; r < record_.unitsByRow.size(); ++r)
        record_.unitsByRow[r] += run.winsByRow[r];
    ++recordRuns_;
    // While the checkbox is unticked the runs are still added up, and all of them appear as soon
    // as it is ticked.
    if (useRuns_->isChecked()) ShowRecord();
}

// values follows the order of counts_. With filling_ set, neither the text changes nor the
// checkbox's toggled signal start a Recompute, so the single Recompute at the end sees every field
// already filled.
void EstimateWindow::ShowRecord() {
    filling_ = true;
    const std::uint64_t values[] = {record_.spins,  record_.big,  record_.reg, record_.replay,
                                    record_.cherry, record_.miss, record_.wins};
    for (std::size_t i = 0; i < counts_.size(); ++i)
        counts_[i].edit->setText(QString::number(qulonglong(values[i])));
    for (std::size_t r = 0; r < units_.size(); ++r)
        units_[r]->setText(QString::number(qulonglong(record_.unitsByRow[r])));
    unitsRecorded_->setChecked(true);
    filling_ = false;
    useRuns_->setText(QStringLiteral("この画面の記録を使う (%1 回分)").arg(recordRuns_));
    Recompute();
}

// A checkbox cannot be made read-only, so it is disabled instead; the count fields stay enabled so
// that they can still be selected and copied.
void EstimateWindow::SetInputsReadOnly(bool readOnly) {
    for (auto& f : counts_) f.edit->setReadOnly(readOnly);
    for (auto* e : units_) e->setReadOnly(readOnly);
    unitsRecorded_->setEnabled(!readOnly);
}

// When ticked, the typed texts are put aside before ShowRecord overwrites them; when unticked,
// they are given back and read again. The draft timer is started because SaveDraft stores typed_
// rather than the record shown in its place.
void EstimateWindow::UseRunsToggled(bool on) {
    SetInputsReadOnly(on);
    if (on) {
        typed_ = TypedTexts();  // kept aside, given back when unticked
        ShowRecord();
    } else {
        useRuns_->setText(QStringLiteral("この画面の記録を使う"));
        if (typed_) SetTypedTexts(*typed_);
        typed_.reset();
        Recompute();
    }
    draftTimer_->start();
}

// The counts, then the units, then "1" or "0" for the checkbox: counts_.size() + units_.size() + 1
// texts, the layout that SetTypedTexts and RestoreDraft expect.
QStringList EstimateWindow::TypedTexts() const {
    QStringList texts;
    for (const CountField& f : counts_) texts << f.edit->text();
    for (const QLineEdit* e : units_) texts << e->text();
    texts << (unitsRecorded_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return texts;
}

// A list of any other length is ignored whole and the fields are left as they were. No Recompute
// is run here; the callers run it.
void EstimateWindow::SetTypedTexts(const QStringList& texts) {
    if (texts.size() != int(counts_.size() + units_.size() + 1)) return;
    filling_ = true;
    int k = 0;
    for (CountField& f : counts_) f.edit->setText(texts[k++]);
    for (QLineEdit* e : units_) e->setText(texts[k++]);
    unitsRecorded_->setChecked(texts[k] == QStringLiteral("1"));
    filling_ = false;
}

// The draft: the typed inputs (not the record shown in their place) and the
// prior, one text per line.
void EstimateWindow::SaveDraft() {
    // With 7 counts and the units rows, the lines are the typed texts (7 + kAddOnRows + 1 of
    // them), then the six main weights, then the six sub weights.
    draftTimer_->stop();
    if (!draftStore_) return;
    QStringList lines = typed_ ? *typed_ : TypedTexts();
    for (const auto* weights : {&priorMain_, &priorSub_})
        for (const QLineEdit* e : *weights) lines << e->text();
    draftStore_->SaveDraft(kDraftName, lines.join(QLatin1Char('\n')).toStdString(),
                           QDateTime::currentMSecsSinceEpoch());
}

// The draft is used only when its line count matches this form's exactly, so a draft with another
// number of lines is ignored whole. The useRuns checkbox is not part of the draft, so a restored
// window always starts from the typed counts; the constructor runs the Recompute afterwards.
void EstimateWindow::RestoreDraft() {
    if (!draftStore_) return;
    const std::optional<std::string> text = draftStore_->LoadDraft(kDraftName);
    if (!text || text->empty()) return;
    const QStringList lines = QString::fromStdString(*text).split(QLatin1Char('\n'));
    const int typed = int(counts_.size() + units_.size() + 1);
    if (lines.size() != typed + 2 * kSettingCount) return;
    SetTypedTexts(lines.mid(0, typed));
    filling_ = true;
    int k = typed;
    for (auto* weights : {&priorMain_, &priorSub_})
        for (QLineEdit* e : *weights) e->setText(lines[k++]);
    filling_ = false;
    draftNote_->setText(QStringLiteral("前回この画面を閉じたときの入力を戻しました。"));
    draftNote_->show();
}

// Typed counts give 設定判別 and the time; collected runs give the settings they ran under, except
// during the game or before any run has been collected.
QString EstimateWindow::DefaultSessionName(const QDateTime& now) const {
    const QString when = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!useRuns_->isChecked()) return QStringLiteral("設定判別 %1").arg(when);
    // The guessing game's settings are its secret: the name never tells them.
    if (secret_ || recordRuns_ == 0) return QStringLiteral("メイン画面の記録 %1").arg(when);
    return QStringLiteral("メイン画面 メイン%1 サブ%2 %3")
        .arg(SettingName(recordSettings_[0]), SettingName(recordSettings_[1]), when);
}

void EstimateWindow::SaySaved(const QString& text, bool problem) {
    saveNote_->setText(text);
    saveNote_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

// Checks run from the cheapest to the most costly: a store to save into, inputs that can be read,
// limits on size, then the name the player gives; the session is built and checked in full before
// anything is written.
void EstimateWindow::SaveAsSession() {
    if (!draftStore_) {
        // With no store but no problem recorded, as when no path was given, the general Failed
        // message is used.
        const records::StoreProblem why = storeProblem_ == records::StoreProblem::None
                                              ? records::StoreProblem::Failed
                                              : storeProblem_;
        SaySaved(QString::fromStdString(records::StoreProblemJa(why)) +
                     QStringLiteral(" 記録のファイルが開けないので、回数は保存されていません。"),
                 true);
        return;
    }
    estimate::Observation obs;
    estimate::Prior prior;
    QString error;
    if (!ReadInputs(obs, prior, error)) {
        SaySaved(QStringLiteral("入力に誤りがあるので保存できません: ") + error, true);
        return;
    }
    const std::uint64_t roles = obs.big + obs.reg + obs.replay + obs.cherry + obs.miss;
    // The session holds one Spins event, plus one event for each role and one for each win; for
    // example, 3 BIG, 2 REG, 1 チェリー, 4 ハズレ and 5 wins make 10 + 5 + 1 = 16 events. That is why the
    // limit shown is kMaxEvents - 1.
    if (obs.spins > records::kMaxTypedSpins || roles + obs.wins + 1 > records::kMaxEvents) {
        SaySaved(QStringLiteral("回数が多すぎて記録にできません (回転数は %1 まで、"
                                "役とゼル当選は合わせて %2 回まで)。")
                     .arg(qulonglong(records::kMaxTypedSpins))
                     .arg(qulonglong(records::kMaxEvents - 1)),
                 true);
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QInputDialog ask(this);
    ask.setObjectName("sessionName");
    ask.setWindowTitle(QStringLiteral("記録として保存"));
    ask.setLabelText(QStringLiteral("記録の名前 (台の名前など):"));
    ask.setTextValue(DefaultSessionName(now));
    if (ask.exec() != QDialog::Accepted) return;
    const std::string name = ask.textValue().trimmed().toStdString();
    // A name whose code points cannot be counted gets no value, and value_or treats it as over the
    // limit.
    if (records::CodePoints(name).value_or(records::kMaxNameChars + 1) > records::kMaxNameChars) {
        SaySaved(QStringLiteral("名前は %1 文字までです。保存していません。")
                     .arg(qulonglong(records::kMaxNameChars)),
                 true);
        return;
    }

    records::Session s;
    QRandomGenerator* random = QRandomGenerator::system();
    // The id is made from two 64-bit numbers taken from the system's random source.
    s.id = records::MakeId(random->generate64(), random->generate64());
    s.name = name;
    // The date of saving, in ISO form (yyyy-MM-dd).
    s.date = now.date().toString(Qt::ISODate).toStdString();
    s.spinMode = records::SpinMode::Typed;
    s.notes = useRuns_->isChecked()
                  ? QStringLiteral("設定判別の画面から保存 (メイン画面の記録 %1 回分)")
                        .arg(qulonglong(recordRuns_))
                        .toStdString()
                  : std::string("設定判別の画面から保存 (入力した回数)");
    // Typed counts carry no tap times: every event bears the moment of saving.
    const std::int64_t at = now.toMSecsSinceEpoch();
    s.events.reserve(static_cast<std::size_t>(roles + obs.wins + 1));
    records::Event spins{at, records::EventKind::Spins};
    spins.value = obs.spins;
    s.events.push_back(spins);
    const std::pair<records::EventKind, std::uint64_t> counted[] = {
        {records::EventKind::Big, obs.big},       {records::EventKind::Reg, obs.reg},
        {records::EventKind::Replay, obs.replay}, {records::EventKind::Cherry, obs.cherry},
        {records::EventKind::Miss, obs.miss},
    };
    // Each role becomes n events of that kind, all stamped with the same time.
    for (const auto& [kind, n] : counted)
        s.events.insert(s.events.end(), static_cast<std::size_t>(n), {at, kind});
    // The wins whose units were recorded first, then the rest without units.
    std::uint64_t withUnits = 0;
    if (obs.unitsRecorded)
        for (std::size_t r = 0; r < obs.unitsByRow.size(); ++r) {
            s.events.insert(s.events.end(), static_cast<std::size_t>(obs.unitsByRow[r]),
                            {at, records::EventKind::Win, kAddOnUnits[r]});
            withUnits += obs.unitsByRow[r];
        }
    s.events.insert(s.events.end(), static_cast<std::size_t>(obs.wins - withUnits),
                    {at, records::EventKind::Win});

    // The index of the first bad event counts from zero; it is shown counting from one.
    if (const auto fault = records::FirstBadEvent(s)) {
        SaySaved(QStringLiteral("この回数は記録にできません (%1 件目が受け付けられません)。")
                     .arg(qulonglong(fault->index + 1)),
                 true);
        return;
    }
    // On failure the store's own problem is named, and nothing has been said to be saved.
    if (!draftStore_->Create(s, at)) {
        SaySaved(QString::fromStdString(records::StoreProblemJa(draftStore_->Problem())) +
                     QStringLiteral(" 記録は保存されていません。"),
                 true);
        return;
    }
    SaySaved(QStringLiteral("「%1」を記録として保存しました (記録 (カウンター) の一覧にあります)。")
                 .arg(QString::fromStdString(s.name)),
             false);
    // The new session's id goes with the signal, so that a connected listener can find it.
    emit sessionSaved(QString::fromStdString(s.id));
}

// The record starts over as an empty observation with units recorded; if it is in view, the zeros
// are shown at once.
void EstimateWindow::ResetRecord() {
    record_ = estimate::Observation{};
    record_.unitsRecorded = true;
    recordRuns_ = 0;
    recordNote_->clear();
    if (useRuns_->isChecked()) ShowRecord();
}

// The same button starts the game and then, once a pair is hidden, shows the answer.
void EstimateWindow::DemoClicked() {
    if (!host_) return;
    if (secret_) {
        LeaveDemo();
        return;
    }
    estimate::Prior prior;
    QString error;
    if (!ReadPrior(prior, error)) {
        demoStatus_->setText(error);
        return;
    }
    // The secret pair comes from the prior, so that the estimate's
    // probabilities are the player's real chances.
    Xoshiro256pp rng(EntropySeed());
    // u is uniform in [0, sum): the top 53 bits of a random number times 2^-53, scaled by sum. For
    // example, weights {1, 1, 2, 0, 0, 0} become {0.5, 0.5, 1, 0, 0, 0} with a sum of 2; u = 1.2
    // passes setting 1 (0.7 left), passes setting 2 (0.2 left) and stops at index 2. The loop
    // after it picks the last setting of non-zero weight when rounding leaves u past the end.
    auto pick = [&rng](const estimate::Dist& weights) {
        // Scaled by the largest, so that weights near the largest double
        // cannot overflow their sum.
        const double top = *std::max_element(weights.begin(), weights.end());
        estimate::Dist w{};
        double sum = 0;
        for (std::size_t i = 0; i < w.size(); ++i) sum += (w[i] = weights[i] / top);
        double u = static_cast<double>(rng.Next() >> 11) * 0x1.0p-53 * sum;
        for (int i = 0; i < kSettingCount; ++i) {
            if (w[static_cast<std::size_t>(i)] > 0 && u < w[static_cast<std::size_t>(i)]) return i;
            u -= w[static_cast<std::size_t>(i)];
        }
        for (int i = kSettingCount - 1; i >= 0; --i)
            if (w[static_cast<std::size_t>(i)] > 0) return i;
        return 0;
    };
    const int main = pick(prior.main), sub = pick(prior.sub);
    // The host refuses while a run is in progress, and nothing in the window changes in that case.
    if (!host_->HideSettings(main, sub)) {
        demoStatus_->setText(QStringLiteral("実行中は始められません。止まってからもう一度どうぞ"));
        return;
    }
    // The record is reset and shown, and both the checkbox and the reset button are locked, so
    // that the estimate can only draw on runs made under the hidden pair.
    secret_ = std::array<int, 2>{main, sub};
    ResetRecord();
    useRuns_->setChecked(true);
    useRuns_->setEnabled(false);
    reset_->setEnabled(false);
    demo_->setText(QStringLiteral("答えを見る"));
    demoStatus_->setText(
        QStringLiteral("設定をこっそり選びました。メイン画面で Start を押して回し、"
                       "推定がどう動くか見てから答えを見てください"));
}

// Requires a running game and a host: secret_ is read before being cleared, and both callers only
// come here with secret_ set, which DemoClicked sets only when there is a host. The estimate's
// favourites are added only while there is a posterior to quote.
void EstimateWindow::LeaveDemo() {
    const auto secret = *secret_;
    secret_.reset();
    host_->RestoreSettings();
    useRuns_->setEnabled(true);
    reset_->setEnabled(true);
    demo_->setText(QStringLiteral("当ててみよう"));
    QString guess;
    if (posterior_)
        guess =
            QStringLiteral(" (推定の最有力: メイン %1 %2, サブ %3 %4)")
                .arg(SettingName(posterior_->topMain),
                     PercentText(posterior_->main[static_cast<std::size_t>(posterior_->topMain)]),
                     SettingName(posterior_->topSub),
                     PercentText(posterior_->sub[static_cast<std::size_t>(posterior_->topSub)]));
    demoStatus_->setText(QStringLiteral("正解: メイン基板 %1, サブ基板 %2%3")
                             .arg(SettingName(secret[0]), SettingName(secret[1]), guess));
}

// Both ways of closing (closeEvent and reject, which Escape uses) come through here: the draft is
// saved first, and an unfinished game is ended with its answer shown in a box.
void EstimateWindow::PrepareToClose() {
    SaveDraft();
    if (!secret_) return;
    // The game never ends without its answer being seen.
    LeaveDemo();
    QMessageBox box(QMessageBox::Information, QStringLiteral("当ててみよう"), demoStatus_->text(),
                    QMessageBox::Ok, this);
    box.setObjectName("demoAnswer");
    box.exec();
}

// Closing by the window's frame.
void EstimateWindow::closeEvent(QCloseEvent* event) {
    PrepareToClose();
    QDialog::closeEvent(event);
}

// Escape and other rejections close the dialog without the closeEvent path, so they prepare to
// close as well.
void EstimateWindow::reject() {
    PrepareToClose();
    QDialog::reject();
}

}  // namespace zq::estimateui
