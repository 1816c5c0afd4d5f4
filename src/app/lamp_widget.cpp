#include "lamp_widget.h"

#include <QPainter>

#include "twips.h"

namespace zq::app {

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void LampWidget::SetFillColor(std::uint32_t bgr) {
    if (bgr == fillColor_) return;
    fillColor_ = bgr;
    update();
}

void LampWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(FromBgr(fillColor_));
    // The circle fills the shape's square, its outline inside the rectangle.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace zq::app
