#include "figure_label.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zq::app {

void FigureLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // One pixel is kept free on either side, so that no glyph touches the
    // edge of the label.
    const QRectF room = QRectF(contentsRect()).adjusted(1, 0, -1, 0);
    const double needed = QFontMetricsF(font(), this).horizontalAdvance(text());
    const double squeeze = needed > room.width() && needed > 0 ? room.width() / needed : 1.0;
    painter.translate(room.topLeft());
    painter.scale(squeeze, 1.0);
    painter.drawText(QRectF(0, 0, room.width() / squeeze, room.height()),
                     static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

}  // namespace zq::app
