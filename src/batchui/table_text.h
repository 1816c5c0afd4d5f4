#pragma once
// A table as text for the clipboard: tab-separated, its header line first,
// one line per row as shown (sorted as shown), each line ending in a newline.

#include <QString>

class QTableWidget;

namespace zq::batchui {

QString TabSeparated(const QTableWidget& table);

}  // namespace zq::batchui
