#pragma once
// Shape1, the lamp: a circle with a solid fill and a thin black outline.

#include <QWidget>
#include <cstdint>

namespace zq::app {

class LampWidget : public QWidget {
  public:
    explicit LampWidget(QWidget* parent = nullptr);

    // blue * 65536 + green * 256 + red
    void SetFillColor(std::uint32_t bgr);
    std::uint32_t FillColor() const { return fillColor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::uint32_t fillColor_ = 0;
};

}  // namespace zq::app
