// The menu bar: the model's menus and their handlers, and the tools.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "batchui/batch_dialog.h"
#include "main_window.h"

namespace zq::app {

void MainWindow::BuildMenus() {
    zq::Form1& f = engine_.form();
    QMenuBar* bar = menuBar();
    bar->setObjectName("menuBar");
    const auto menu = [&](zq::MenuItem& model) {
        QMenu* m = bar->addMenu(QString::fromUtf8(model.caption));
        m->setObjectName(QString::fromUtf8(model.name));
        m->menuAction()->setObjectName(QString::fromUtf8(model.name));
        return m;
    };
    const auto item = [&](QMenu* m, zq::MenuItem& model, void (MainWindow::*handler)()) {
        QAction* a = m->addAction(QString::fromUtf8(model.caption));
        a->setObjectName(QString::fromUtf8(model.name));
        connect(a, &QAction::triggered, this, handler);
        actions_.emplace_back(&model, a);
        return a;
    };
    QMenu* file = menu(f.file);
    item(file, f.end, &MainWindow::end_Click);
    QMenu* config = menu(f.config);
    QAction* sound = item(config, f.sound, &MainWindow::sound_Click);
    sound->setCheckable(true);
    sound->setChecked(f.sound.checked);
    // Many stays at once, with exact figures beside them.
    QMenu* tools = bar->addMenu(QStringLiteral("ツール(&T)"));
    tools->setObjectName("tools");
    tools->menuAction()->setObjectName("tools");
    QAction* batch = tools->addAction(QStringLiteral("一括シミュレーション(&B)..."));
    batch->setObjectName("batch");
    connect(batch, &QAction::triggered, this, &MainWindow::batch_Click);
    // The exact figures of all 36 pairs: the batch window's comparison tab.
    QAction* compare = tools->addAction(QStringLiteral("設定比較(&C)..."));
    compare->setObjectName("compare");
    connect(compare, &QAction::triggered, this, [this] {
        batch_Click();
        if (auto* dialog = qobject_cast<zq::batchui::BatchDialog*>(batchDialog_.data()))
            dialog->showComparisonTab();
    });
    // Which setting is this machine, from what was counted.
    QAction* estimate = tools->addAction(QStringLiteral("設定判別(&E)..."));
    estimate->setObjectName("estimate");
    connect(estimate, &QAction::triggered, this, &MainWindow::estimate_Click);
    // Counting at the real machine, kept in the user's data folder (the main
    // window itself stores nothing).
    QAction* counting = tools->addAction(QStringLiteral("記録 (カウンター)(&K)..."));
    counting->setObjectName("counting");
    connect(counting, &QAction::triggered, this, &MainWindow::counting_Click);
    QMenu* help = menu(f.help);
    item(help, f.readme, &MainWindow::readme_Click);
    help->addSeparator()->setObjectName(QString::fromUtf8(f.Line.name));
    item(help, f.version, &MainWindow::version_Click);
}

QAction* MainWindow::MenuAction(std::string_view name) const {
    for (const auto& [model, action] : actions_)
        if (model->name == name) return action;
    return nullptr;
}

}  // namespace zq::app
