#pragma once
// Form2, the about window: the program icon, the version, a credit line and
// OK. It is made afresh at every showing, so its load step (placing it and
// writing the version) runs each time.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace zq::app {

class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kTitle = "Zelvona Quindo Simulator のﾊﾞｰｼﾞｮﾝ情報";
    static constexpr const char* kCredit = "ZQ開発室";

    // mainWindow: the window whose outer size places this one.
    AboutWindow(QWidget* mainWindow, const std::string& versionText);

    // The place the load step computes, in screen coordinates.
    static QPoint PlaceFor(const QSize& mainOuter, const QSize& aboutOuter, const QPoint& screen);

  private:
    void Form_Load(QWidget* mainWindow, const std::string& versionText);

    QLabel* image1_;
    QLabel* label1_;
    QLabel* label2_;
    QPushButton* command1_;
};

}  // namespace zq::app
