#pragma once
// A label that shows a counter or a figure. Its text is always drawn whole
// on one line: a text wider than the label is narrowed sideways to fit, so
// that no digit is ever cut off, whatever the number, the font or the
// screen's scale. The label keeps its place and size.

#include <QLabel>

namespace zq::app {

class FigureLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace zq::app
