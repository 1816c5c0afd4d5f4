/*
 * Lays out a grid of labelled progress bars, one per setting on each of the main and sub boards,
 * with a bold line under them naming the leading pair. Show computes the posterior of an
 * observation under a default-constructed estimate::Prior and writes it into every bar's value,
 * text and accessible name. It then hands back what it computed, so callers can use it without
 * computing it again.
 */
#include "estimateui/posterior_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

namespace zq::estimateui {

// The table has six entries, so index must lie in 0..5; the digit is full-width, as in the rest of
// the window's Japanese text.
QString SettingName(int index) {
    static const char* const kWide[] = {"１", "２", "３", "４", "５", "６"};
    return QStringLiteral("設定") + QString::fromUtf8(kWide[index]);
}

// One decimal place after scaling, so 1.0 gives "100.0%" and 0 gives "0.0%".
QString PercentText(double p) {
    return QString::number(p * 100, 'f', 1) + QStringLiteral("%");
}

PosteriorView::PosteriorView(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("メイン基板"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("サブ基板"), this), 0, 2);
    for (int i = 0; i < kSettingCount; ++i) {
        grid->addWidget(new QLabel(SettingName(i), this), i + 1, 0);
        for (int board = 0; board < 2; ++board) {
            auto* bar = new QProgressBar(this);
            // Names run mainBar1..mainBar6 and subBar1..subBar6, numbered from 1 like the settings
            // shown.
            bar->setObjectName(QStringLiteral("%1%2").arg(board ? "subBar" : "mainBar").arg(i + 1));
            // The range of 0..1000 lets a bar carry tenths of a percent: a probability of 0.1234
            // becomes lround(123.4) = 123.
            bar->setRange(0, 1000);
            bar->setTextVisible(true);
            bar->setMinimumWidth(120);
            // The height is capped at one text line plus 4 pixels so the seven rows (header and
            // six settings) stay compact.
            bar->setMaximumHeight(bar->fontMetrics().height() + 4);
            (board ? sub_ : main_)[static_cast<std::size_t>(i)] = bar;
            grid->addWidget(bar, i + 1, board + 1);
        }
    }
    best_ = new QLabel(this);
    best_->setObjectName("best");
    best_->setWordWrap(true);
    best_->setTextFormat(Qt::PlainText);
    QFont bold = best_->font();
    bold.setBold(true);
    best_->setFont(bold);
    // Row kSettingCount + 1 is the first below the six setting rows; the label spans the name
    // column and both bar columns.
    grid->addWidget(best_, kSettingCount + 1, 0, 1, 3);
}

std::optional<estimate::Posterior> PosteriorView::Show(const estimate::Observation& obs) {
    std::optional<estimate::Posterior> p;
    try {
        // ComputePosterior may throw InputError; p is then left empty, the bars drop to zero with
        // a dash, and the label says no estimate can be made.
        p = estimate::ComputePosterior(obs, estimate::Prior{});
    } catch (const estimate::InputError&) {
        p.reset();  // the counters refuse such counts before they get here
    }
    // With no spins, misses or wins the posterior is still computed and drawn, but the label below
    // reports an empty record instead of a winner.
    const bool none = obs.spins == 0 && obs.miss == 0 && obs.wins == 0;
    for (int board = 0; board < 2; ++board)
        for (int i = 0; i < kSettingCount; ++i) {
            QProgressBar* bar = (board ? sub_ : main_)[static_cast<std::size_t>(i)];
            const double v = p ? (board ? p->sub : p->main)[static_cast<std::size_t>(i)] : 0.0;
            bar->setValue(static_cast<int>(std::lround(v * 1000)));
            bar->setFormat(p ? PercentText(v) : QStringLiteral("—"));
            bar->setAccessibleName(
                QStringLiteral("%1 %2 %3")
                    .arg(board ? QStringLiteral("サブ基板") : QStringLiteral("メイン基板"),
                         SettingName(i), p ? PercentText(v) : QString()));
        }
    // A board whose top is shared names no winner.
    const auto top = [](const estimate::Dist& d, int at, const QString& board) {
        const double best = d[static_cast<std::size_t>(at)];
        int shared = 0;
        // The tolerance is relative to the top value, and the count includes the top itself, so
        // shared > 1 means another setting ties with it; a posterior of 1/6 everywhere gives
        // shared = 6 and the board reads 差なし.
        for (double v : d) shared += std::abs(v - best) <= 1e-12 * best;
        return shared > 1
                   ? board + QStringLiteral(" 差なし")
                   : QStringLiteral("%1 %2 (%3)").arg(board, SettingName(at), PercentText(best));
    };
    // The cases are checked in this order: a failed computation, then an empty record, then the
    // leading setting of each board.
    if (!p)
        best_->setText(QStringLiteral("この記録では推定できません"));
    else if (none)
        best_->setText(QStringLiteral("まだ記録がありません"));
    else
        best_->setText(QStringLiteral("最有力: %1 × %2")
                           .arg(top(p->main, p->topMain, QStringLiteral("メイン")),
                                top(p->sub, p->topSub, QStringLiteral("サブ"))));
    return p;
}

QString PosteriorView::BestText() const {
    return best_->text();
}

}  // namespace zq::estimateui
