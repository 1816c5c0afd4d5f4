#include "estimateui/estimate_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/random.h"

namespace zq::estimateui {
namespace {

const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};

QString SettingName(int index) {
    return QStringLiteral("設定") + QString::fromUtf8(kWide[index]);
}

QString PercentText(double p) {
    return QString::number(p * 100, 'f', 1) + QStringLiteral("%");
}

QString NeededText(const std::optional<std::uint64_t>& n) {
    if (!n) return QStringLiteral("1000万回転を超える");
    if (*n == 0) return QStringLiteral("到達済み");
    return QStringLiteral("約 ") + QLocale(QLocale::English).toString(qulonglong(*n)) +
           QStringLiteral(" 回転");
}

void Mark(QLineEdit* edit, bool bad) {
    edit->setStyleSheet(bad ? QStringLiteral("background: #ffd0d0;") : QString());
}

}  // namespace

EstimateWindow::EstimateWindow(zq::Engine& engine, DemoHost* host, QWidget* parent)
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
    record_.unitsRecorded = true;
    Build();
    engine_.SetRunObserver(this);
    Recompute();
}

EstimateWindow::~EstimateWindow() {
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
        countsGrid->addWidget(new QLabel(counts_[i].caption, countsBox), int(i), 0);
        countsGrid->addWidget(edit, int(i), 1);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!filling_) Recompute();
        });
    }
    left->addWidget(countsBox);

    auto* unitsBox = new QGroupBox(QStringLiteral("上乗せ (連) ごとのゼル当選数"), this);
    auto* unitsGrid = new QGridLayout(unitsBox);
    unitsRecorded_ = new QCheckBox(QStringLiteral("上乗せを記録した"), unitsBox);
    unitsRecorded_->setObjectName("unitsRecorded");
    unitsRecorded_->setChecked(true);
    unitsGrid->addWidget(unitsRecorded_, 0, 0, 1, 4);
    connect(unitsRecorded_, &QCheckBox::toggled, this, [this] {
        if (!filling_) Recompute();
    });
    for (int row = 0; row < kAddOnRows; ++row) {
        const int units = kAddOnUnits[static_cast<std::size_t>(row)];
        auto* edit = new QLineEdit(QStringLiteral("0"), unitsBox);
        edit->setObjectName(QStringLiteral("units%1").arg(units));
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(70);
        units_[static_cast<std::size_t>(row)] = edit;
        unitsGrid->addWidget(new QLabel(QStringLiteral("%1連").arg(units), unitsBox), 1 + row / 2,
                             (row % 2) * 2);
        unitsGrid->addWidget(edit, 1 + row / 2, (row % 2) * 2 + 1);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!filling_) Recompute();
        });
    }
    left->addWidget(unitsBox);

    auto* priorBox = new QGroupBox(QStringLiteral("事前の重み (どの設定がありそうか)"), this);
    auto* priorGrid = new QGridLayout(priorBox);
    for (int i = 0; i < kSettingCount; ++i)
        priorGrid->addWidget(new QLabel(QString::fromUtf8(kWide[i]), priorBox), 0, i + 1,
                             Qt::AlignCenter);
    priorGrid->addWidget(new QLabel(QStringLiteral("メイン"), priorBox), 1, 0);
    priorGrid->addWidget(new QLabel(QStringLiteral("サブ"), priorBox), 2, 0);
    for (int i = 0; i < kSettingCount; ++i) {
        for (int board = 0; board < 2; ++board) {
            auto* edit = new QLineEdit(QStringLiteral("1"), priorBox);
            edit->setObjectName(
                QStringLiteral("%1%2").arg(board ? "priorSub" : "priorMain").arg(i + 1));
            edit->setMaximumWidth(50);
            (board ? priorSub_ : priorMain_)[static_cast<std::size_t>(i)] = edit;
            priorGrid->addWidget(edit, board + 1, i + 1);
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (!filling_) Recompute();
            });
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
    sourceLayout->addWidget(useRuns_);
    sourceLayout->addWidget(reset_);
    connect(useRuns_, &QCheckBox::toggled, this, &EstimateWindow::UseRunsToggled);
    connect(reset_, &QPushButton::clicked, this, &EstimateWindow::ResetRecord);
    demo_ = new QPushButton(QStringLiteral("当ててみよう"), sourceBox);
    demo_->setObjectName("demo");
    demo_->setEnabled(host_ != nullptr);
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

    // The answer.
    auto bars = [&](const QString& title, std::array<QProgressBar*, kSettingCount>& out,
                    const char* prefix) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < kSettingCount; ++i) {
            auto* bar = new QProgressBar(box);
            bar->setObjectName(QStringLiteral("%1%2").arg(prefix).arg(i + 1));
            bar->setRange(0, 1000);
            bar->setTextVisible(true);
            out[static_cast<std::size_t>(i)] = bar;
            grid->addWidget(new QLabel(SettingName(i), box), i, 0);
            grid->addWidget(bar, i, 1);
        }
        right->addWidget(box);
    };
    bars(QStringLiteral("メイン基板設定"), mainBars_, "mainBar");
    bars(QStringLiteral("サブ基板設定"), subBars_, "subBar");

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
    for (int m = 0; m < kSettingCount; ++m)
        for (int s = 0; s < kSettingCount; ++s) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            pairs_->setItem(m, s, item);
        }
    pairs_->setMinimumSize(460, 200);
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
    // Room for the three lines of the figures, so that the window does not
    // jump when they arrive.
    needed_->setMinimumHeight(needed_->fontMetrics().lineSpacing() * 3 + 4);
    auto* answer = new QGroupBox(QStringLiteral("判定"), this);
    auto* answerLayout = new QVBoxLayout(answer);
    answerLayout->addWidget(top_);
    answerLayout->addWidget(needed_);
    answerLayout->addWidget(error_);
    root->addWidget(answer);

    // The spins-needed figures take up to a few tenths of a second: they
    // follow the posterior a moment after the last keystroke or run.
    neededTimer_ = new QTimer(this);
    neededTimer_->setSingleShot(true);
    neededTimer_->setInterval(300);
    connect(neededTimer_, &QTimer::timeout, this, &EstimateWindow::ComputeNeeded);
}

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
        needed_->clear();
        return;
    }
    error_->clear();
    posterior_ = estimate::ComputePosterior(obs, prior);
    shownObservation_ = obs;
    const estimate::Posterior& p = *posterior_;
    auto showBars = [](std::array<QProgressBar*, kSettingCount>& bars, const estimate::Dist& d) {
        for (std::size_t i = 0; i < bars.size(); ++i) {
            bars[i]->setEnabled(true);
            bars[i]->setValue(static_cast<int>(std::lround(d[i] * 1000)));
            bars[i]->setFormat(PercentText(d[i]));
        }
    };
    showBars(mainBars_, p.main);
    showBars(subBars_, p.sub);
    pairs_->setEnabled(true);
    double most = 0;
    for (const auto& row : p.pairs)
        most = std::max(most, *std::max_element(row.begin(), row.end()));
    for (int m = 0; m < kSettingCount; ++m)
        for (int s = 0; s < kSettingCount; ++s) {
            const double v = p.pairs[static_cast<std::size_t>(m)][static_cast<std::size_t>(s)];
            QTableWidgetItem* item = pairs_->item(m, s);
            item->setText(PercentText(v));
            // White for nothing, deep orange for the most likely pair.
            const double share = most > 0 ? v / most : 0;
            item->setBackground(
                QColor::fromRgbF(1.0f, float(1 - 0.55 * share), float(1 - 0.85 * share)));
        }
    top_->setText(
        QStringLiteral("最有力: メイン基板 %1 (%2)  サブ基板 %3 (%4)")
            .arg(SettingName(p.topMain), PercentText(p.main[static_cast<std::size_t>(p.topMain)]),
                 SettingName(p.topSub), PercentText(p.sub[static_cast<std::size_t>(p.topSub)])));
    needed_->setText(QStringLiteral("あと何回転で確かになるか: 計算中…"));
    neededTimer_->start();
}

void EstimateWindow::ComputeNeeded() {
    if (!posterior_) return;
    const estimate::SpinsNeeded n = estimate::ComputeSpinsNeeded(shownObservation_, *posterior_);
    needed_->setText(QStringLiteral("あと何回転で確かになるか (いまの推定が正しいとして, 平均)\n"
                                    "メイン基板  90%: %1   95%: %2\nサブ基板  90%: %3   95%: %4")
                         .arg(NeededText(n.main90), NeededText(n.main95), NeededText(n.sub90),
                              NeededText(n.sub95)));
}

void EstimateWindow::FinishPending() {
    if (neededTimer_->isActive()) {
        neededTimer_->stop();
        ComputeNeeded();
    }
}

void EstimateWindow::RunEnded(const zq::RunRecord& run) {
    record_.spins += run.spins;
    record_.big += run.roles[0];
    record_.reg += run.roles[1];
    record_.replay += run.roles[2];
    record_.cherry += run.roles[3];
    record_.miss += run.roles[4];
    record_.wins += run.zelvWins;
    for (std::size_t r = 0; r < record_.unitsByRow.size(); ++r)
        record_.unitsByRow[r] += run.winsByRow[r];
    ++recordRuns_;
    if (useRuns_->isChecked()) ShowRecord();
}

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

void EstimateWindow::SetInputsReadOnly(bool readOnly) {
    for (auto& f : counts_) f.edit->setReadOnly(readOnly);
    for (auto* e : units_) e->setReadOnly(readOnly);
    unitsRecorded_->setEnabled(!readOnly);
}

void EstimateWindow::UseRunsToggled(bool on) {
    SetInputsReadOnly(on);
    if (on) {
        ShowRecord();
    } else {
        useRuns_->setText(QStringLiteral("この画面の記録を使う"));
    }
}

void EstimateWindow::ResetRecord() {
    record_ = estimate::Observation{};
    record_.unitsRecorded = true;
    recordRuns_ = 0;
    if (useRuns_->isChecked()) ShowRecord();
}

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
    if (!host_->HideSettings(main, sub)) {
        demoStatus_->setText(QStringLiteral("実行中は始められません。止まってからもう一度どうぞ"));
        return;
    }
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

void EstimateWindow::closeEvent(QCloseEvent* event) {
    if (secret_) LeaveDemo();
    QDialog::closeEvent(event);
}

}  // namespace zq::estimateui
