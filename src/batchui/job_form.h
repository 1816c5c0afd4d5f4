#pragma once
// The choices of a batch job: the main and sub board setting (or all six),
// the rule, the number of stays, the seed and the threads, laid out in two
// columns so that the window stays low enough for a 768-pixel screen.

#include <QWidget>
#include <optional>

#include "batch/batch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace zq::batchui {

class JobForm : public QWidget {
    Q_OBJECT

  public:
    // mainSetting and subSetting: 1..6; a value outside selects 設定１.
    JobForm(QWidget* parent, int mainSetting, int subSetting, bool untilFall);

    // The job the form describes. An empty seed field gets a fresh seed
    // first. A seed that is no 64-bit number gives no job and *error says
    // why, for the status line.
    std::optional<batch::Job> job(QString* error);

  private:
    QComboBox* mainCombo_;
    QComboBox* subCombo_;
    QSpinBox* staysSpin_;
    QLineEdit* seedEdit_;
    QSpinBox* threadsSpin_;
    QCheckBox* untilFallCheck_;
};

}  // namespace zq::batchui
