/*
 * Copies a QTableWidget into tab-separated text: the header line first, then one line per row by
 * row index. A missing header or cell item gives empty text, so every line has one field per
 * column, and each line ends in a newline.
 */
#include "batchui/table_text.h"

#include <QStringList>
#include <QTableWidget>

namespace zq::batchui {

QString TabSeparated(const QTableWidget& table) {
    QStringList lines;
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QTableWidgetItem* h = table.horizontalHeaderItem(c);
        cells << (h ? h->text() : QString());
    }
    lines << cells.join(u'\t');
    for (int r = 0; r < table.rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem* item = table.item(r, c);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

}  // namespace zq::batchui
