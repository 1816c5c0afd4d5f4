/*
 * Builds the batch job form: two setting combo boxes with an extra all-settings entry, spin boxes
 * for stays and threads, a seed field and the until-fall check box, on a three-row grid. job()
 * reads the widgets only when it is called. It turns the two combos into the cross product of
 * setting pairs and fills in a seed if the field is empty.
 */
#include "batchui/job_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <thread>

#include "batchui/number_input.h"
#include "engine/random.h"
#include "engine/tables.h"

namespace zq::batchui {
namespace {

// Holds only while kSettingNames has kSettingCount entries, because SettingCombo appends 全設定 right
// after them.
constexpr int kAllIndex = kSettingCount;  // the entry after 設定６
// Upper bound of the stays spin box; QSpinBox works in int, and this value fits.
constexpr int kMaxStaysInWindow = 100'000'000;

QComboBox* SettingCombo(QWidget* parent, const char* name, int setting) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (std::string_view s : kSettingNames) combo->addItem(QString::fromUtf8(s));
    combo->addItem(QStringLiteral("全設定"));
    // A setting outside 1..6, such as 0 or 7, falls back to index 0.
    combo->setCurrentIndex(setting >= 1 && setting <= kSettingCount ? setting - 1 : 0);
    return combo;
}

std::vector<int> Chosen(const QComboBox* combo) {
    // The all entry expands to settings 1 to 6; any other index i maps to setting i + 1.
    if (combo->currentIndex() == kAllIndex) return {1, 2, 3, 4, 5, 6};
    return {combo->currentIndex() + 1};
}

}  // namespace

JobForm::JobForm(QWidget* parent, int mainSetting, int subSetting, bool untilFall)
    : QWidget(parent) {
    mainCombo_ = SettingCombo(this, "mainCombo", mainSetting);
    subCombo_ = SettingCombo(this, "subCombo", subSetting);
    staysSpin_ = new NumberSpinBox(this);
    staysSpin_->setObjectName("staysSpin");
    staysSpin_->setRange(1, kMaxStaysInWindow);
    staysSpin_->setGroupSeparatorShown(true);
    staysSpin_->setValue(100000);
    seedEdit_ = new QLineEdit(QString::number(EntropySeed()), this);
    seedEdit_->setObjectName("seedEdit");
    // Twenty digits is the length of the largest 64-bit value, so a 20-digit seed above it still
    // passes here and job() rejects it when converting.
    seedEdit_->setValidator(new DigitsValidator(20, this));
    seedEdit_->setToolTip(QStringLiteral("同じシードなら、スレッド数によらず同じ結果になります"));
    threadsSpin_ = new NumberSpinBox(this);
    threadsSpin_->setObjectName("threadsSpin");
    // hardware_concurrency may report 0, hence the floor of 1. The range allows up to four times
    // the cores and the default is one per core, both capped at batch::kMaxThreads; with 8 cores
    // that gives 1..32 and a default of 8, unless the cap is lower.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    threadsSpin_->setRange(1, static_cast<int>(std::min(batch::kMaxThreads, hardware * 4)));
    threadsSpin_->setValue(static_cast<int>(std::min(batch::kMaxThreads, hardware)));
    // Created last: the tab order is the order of creation, and the check box
    // stands last in reading order (right of スレッド数).
    untilFallCheck_ = new QCheckBox(QStringLiteral("転落するまで続行"), this);
    untilFallCheck_->setObjectName("untilFallCheck");
    untilFallCheck_->setChecked(untilFall);

    auto* form = new QGridLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // Each label sits in column 2·column with its field in 2·column + 1; the buddy link lets the
    // &M and &B mnemonics move focus to the combo.
    auto addRow = [&](int row, int column, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addWidget(label, row, column * 2);
        form->addWidget(field, row, column * 2 + 1);
    };
    addRow(0, 0, QStringLiteral("メイン基板設定(&M)"), mainCombo_);
    addRow(0, 1, QStringLiteral("サブ基板設定(&B)"), subCombo_);
    addRow(1, 0, QStringLiteral("滞在数 (設定ごと)"), staysSpin_);
    addRow(1, 1, QStringLiteral("シード"), seedEdit_);
    addRow(2, 0, QStringLiteral("スレッド数"), threadsSpin_);
    form->addWidget(untilFallCheck_, 2, 3);
    // Only the field columns stretch, so the labels keep their natural width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
}

std::optional<batch::Job> JobForm::job(QString* error) {
    // Writing the fresh seed into the field, not only into a local, leaves the seed that ran
    // visible for reuse.
    if (seedEdit_->text().isEmpty()) seedEdit_->setText(QString::number(EntropySeed()));
    bool ok = false;
    // toULongLong fails on overflow as well as on non-digits, so a seed above 18446744073709551615
    // sets ok to false.
    const std::uint64_t seed = NormalizedNumber(seedEdit_->text()).toULongLong(&ok);
    if (!ok) {
        *error = QStringLiteral(
                     "シード %1 は使えません: 0 から 18446744073709551615 "
                     "までの整数を入れてください。")
                     .arg(seedEdit_->text());
        return std::nullopt;
    }
    batch::Job job;
    // Pairs come out main-major: all six on both sides gives 36 pairs, (1,1), (1,2) … (6,6).
    for (int m : Chosen(mainCombo_))
        for (int s : Chosen(subCombo_)) job.pairs.push_back({m, s});
    job.rule = untilFallCheck_->isChecked() ? batch::Rule::UntilFall : batch::Rule::FirstWin;
    job.staysPerPair = static_cast<std::uint64_t>(staysSpin_->value());
    job.seed = seed;
    job.threads = static_cast<unsigned>(threadsSpin_->value());
    return job;
}

}  // namespace zq::batchui
