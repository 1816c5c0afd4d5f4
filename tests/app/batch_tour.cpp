// Not a test: a tour of the batch window for looking at it. Opens the
// window from the main window's Tools menu on the display in DISPLAY (Xvfb
// with a window manager, for instance), runs a job of all 36 pairs, and
// saves screenshots of the whole screen into the folder given, one per tab:
//   1-figures.png, 2-spins.png, 3-units.png, 4-comparison-table.png,
//   5-comparison-chart.png
// and prints the screen and both windows' frames, in device pixels. With
// a number of seconds after the folder, the windows stay open that long
// afterwards, for looking at them with other tools (what a screen reader
// gets, for instance). The scale
// and the desktop style come from the environment (QT_SCALE_FACTOR,
// QT_STYLE_OVERRIDE).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "batchui/batch_dialog.h"

namespace {

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER [SECONDS]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    zq::app::SetUpApplication();
    zq::app::ProgramServices services;
    zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
    window.show();
    Settle(1000);
    window.findChild<QAction*>(QStringLiteral("batch"))->trigger();
    auto* dialog = window.findChild<zq::batchui::BatchDialog*>();
    if (!dialog) {
        fprintf(stderr, "the batch window did not open\n");
        return 1;
    }
    dialog->activateWindow();
    Settle(1000);
    const auto shoot = [&](const char* name) {
        Settle(400);
        window.screen()->grabWindow(0).save(folder.filePath(QString::fromUtf8(name)));
    };

    dialog->findChild<QComboBox*>(QStringLiteral("mainCombo"))->setCurrentIndex(6);  // 全設定
    dialog->findChild<QComboBox*>(QStringLiteral("subCombo"))->setCurrentIndex(6);
    dialog->findChild<QSpinBox*>(QStringLiteral("staysSpin"))->setValue(20000);
    dialog->findChild<QLineEdit*>(QStringLiteral("seedEdit"))->setText(QStringLiteral("1"));
    QEventLoop done;
    QObject::connect(dialog, &zq::batchui::BatchDialog::jobFinished, &done, &QEventLoop::quit);
    dialog->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    done.exec();

    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("resultTabs"));
    const char* names[] = {"1-figures.png", "2-spins.png", "3-units.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        shoot(names[i]);
    }
    dialog->showComparisonTab();
    auto* views = dialog->findChild<QTabWidget*>(QStringLiteral("compareViews"));
    views->setCurrentIndex(0);
    shoot("4-comparison-table.png");
    views->setCurrentIndex(1);
    shoot("5-comparison-chart.png");

    const qreal scale = dialog->devicePixelRatioF();
    const auto print = [&](const char* what, const QRect& r) {
        printf("%s %dx%d at %d,%d\n", what, qRound(r.width() * scale), qRound(r.height() * scale),
               qRound(r.x() * scale), qRound(r.y() * scale));
    };
    printf("device pixels, scale %.2g\n", scale);
    print("screen", dialog->screen()->geometry());
    print("main window's frame", window.frameGeometry());
    print("batch window's frame", dialog->frameGeometry());
    fflush(stdout);
    if (argc > 2) Settle(QString::fromLocal8Bit(argv[2]).toInt() * 1000);
    return 0;
}
