/*
 * Builds the 集計 tab: a read-only, five-column table with an explanatory note under it, and fills
 * it with one row per figure of a pair report. The constructor sets up the columns and layout
 * once. Each showPair call resizes the table to the report and replaces every cell, so only the
 * latest pair is shown.
 */
#include "batchui/figures_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "batchui/display_text.h"

namespace zq::batchui {

FiguresPage::FiguresPage(QWidget* parent) : QWidget(parent) {
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("resultTable");
    table_->setAccessibleName(QStringLiteral("集計"));
    table_->setHorizontalHeaderLabels({QStringLiteral("項目"), QStringLiteral("シミュレーション"),
                                       QStringLiteral("95%信頼区間"), QStringLiteral("理論値"),
                                       QString()});
    // Only the label column stretches and the number columns size to their contents, so a long
    // label takes the spare width.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* note = new QLabel(
        QStringLiteral(
            "＊: 理論値が 95%信頼区間の外にあります (20 回に 1 回ほどは偶然でも起きます)。"
            "全設定の滞在は同じ乱数列を使う (共通乱数) ため誤差がそろって動き、"
            "＊は多くの設定に同時に付きがちです。最長の理論値は、この滞在数での期待値です。"),
        this);
    note->setObjectName("resultNote");
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(note);
}

void FiguresPage::showPair(const batch::PairReport& r) {
    // Setting the row count first drops any rows left over from an earlier, longer report.
    table_->setRowCount(static_cast<int>(r.figures.size()));
    for (int row = 0; row < static_cast<int>(r.figures.size()); ++row) {
        const batch::Figure& f = r.figures[static_cast<std::size_t>(row)];
        // Makes a fresh item for every cell; numbers are right-aligned so their digits line up
        // down a column.
        auto cell = [&](int column, const QString& text, bool right) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(right ? Qt::AlignRight | Qt::AlignVCenter
                                         : Qt::AlignLeft | Qt::AlignVCenter);
            table_->setItem(row, column, item);
        };
        cell(0, QString::fromStdString(f.labelJa), false);
        cell(1, Number(f.simulated, f.decimals), true);
        // With no interval or exact value the cell still gets an item with empty text, so every
        // cell of a row exists and item(row, 4) below is never null.
        cell(2,
             f.hasInterval ? QStringLiteral("[%1, %2]")
                                 .arg(Number(f.low, f.decimals), Number(f.high, f.decimals))
                           : QString(),
             false);
        cell(3, f.hasExact ? Number(f.exact, f.decimals) : QString(), true);
        cell(4, f.outside ? QStringLiteral("＊") : QString(), false);
        // The tooltip carries the note's meaning on the marked cell itself.
        if (f.outside)
            table_->item(row, 4)->setToolTip(QStringLiteral("理論値が 95%信頼区間の外にあります"));
    }
}

}  // namespace zq::batchui
