// The tool windows on a laptop's screen under a real window manager: a
// private Xvfb display of the size given (1366x768, or 2732x1536 with
// QT_SCALE_FACTOR=2) with openbox. 設定判別, 記録 (カウンター) and
// 一括シミュレーション open beside the main window with their whole frame on
// the screen, the estimator's answer and the batch window's charts uncut in
// view, and the main window's Start button uncovered.
//   tools_fit_screen_test WIDTHxHEIGHT
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "batchui/batch_dialog.h"
#include "estimateui/counting_window.h"
#include "estimateui/estimate_window.h"

namespace {

QString gScreenSize;
// Set when the window manager never framed the main window: the run says
// nothing of the tool windows and is made again on a fresh display.
bool gNoFrame = false;
constexpr int kExitNoFrame = 3;

class QuietServices : public zq::app::ProgramServices {
  public:
    void PlaySoundCue(int, bool, std::function<void()> finished) override {
        if (finished) QTimer::singleShot(0, finished);
    }
};

// A top-level window of the given type once shown.
template <class T>
T* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

}  // namespace

class FitScreenTest : public QObject {
    Q_OBJECT
  private:
    QuietServices services_;
    // One main window for both checks: framed once by the window manager.
    std::unique_ptr<zq::app::MainWindow> main_;

    // The window manager has framed `w` (its frame is larger than its content).
    static bool Framed(const QWidget* w) {
        return w->frameGeometry().height() > w->geometry().height();
    }
    void CheckBeside(QWidget* tool, const zq::app::MainWindow& main) {
        QVERIFY(QTest::qWaitForWindowExposed(tool));
        QTRY_VERIFY_WITH_TIMEOUT(Framed(tool), 5000);
        QTest::qWait(200);
        const QRect screen = tool->screen()->geometry();
        const QRect frame = tool->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())
                                                        .arg(screen.width())
                                                        .arg(screen.height())));
        // The Start button stays in view.
        const QWidget* start = main.ControlWidget("Command1");
        const QRect startRect(start->mapToGlobal(QPoint(0, 0)), start->size());
        QVERIFY2(!frame.intersects(startRect), "the window covers Start");
    }

  private slots:
    void initTestCase() {
        zq::app::SetUpApplication();
        QStandardPaths::setTestModeEnabled(true);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(zq::app::MainWindow::SessionsFile() + QLatin1String(suffix));
        main_ = std::make_unique<zq::app::MainWindow>(zq::app::ProgramVersionText(), services_);
        // Shown again if the window manager missed it (a busy machine).
        for (int attempt = 0; attempt < 3 && !Framed(main_.get()); ++attempt) {
            main_->hide();
            main_->show();
            (void)QTest::qWaitForWindowExposed(main_.get(), 10000);
            for (int i = 0; i < 100 && !Framed(main_.get()); ++i) QTest::qWait(50);
        }
        gNoFrame = !Framed(main_.get());
        QVERIFY2(!gNoFrame, "the window manager drew no frame round the main window");
    }
    void cleanupTestCase() { main_.reset(); }

    void theEstimatorFitsBesideTheMainWindow() {
        zq::app::MainWindow& main = *main_;
        main.findChild<QAction*>("estimate")->trigger();
        auto* estimator = Shown<zq::estimateui::EstimateWindow>();
        QVERIFY(estimator);
        CheckBeside(estimator, main);
        // The answer, to its last line, without scrolling.
        const QRect screen = estimator->screen()->geometry();
        for (const char* name : {"top", "needed", "error"}) {
            const auto* label = estimator->findChild<QLabel*>(name);
            const QRect r(label->mapToGlobal(QPoint(0, 0)), label->size());
            QVERIFY2(screen.contains(r), name);
        }
    }

    void theCountingWindowFitsBesideTheMainWindow() {
        zq::app::MainWindow& main = *main_;
        main.findChild<QAction*>("counting")->trigger();
        auto* counting = Shown<zq::estimateui::CountingWindow>();
        QVERIFY(counting);
        CheckBeside(counting, main);
        const QRect screen = counting->screen()->geometry();
        for (const char* name : {"best", "storeState", "tapWin", "undoTap"}) {
            const auto* w = counting->findChild<QWidget*>(name);
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            QVERIFY2(screen.contains(r), name);
        }
    }

    void theBatchWindowFitsBesideTheMainWindow() {
        zq::app::MainWindow main(zq::app::ProgramVersionText(), services_);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&main), 5000);
        main.findChild<QAction*>("batch")->trigger();
        auto* batch = Shown<zq::batchui::BatchDialog>();
        QVERIFY(batch);
        CheckBeside(batch, main);
        // Its size is its own (not squeezed to fit), and even at its
        // smallest it fits with its frame.
        const QSize frame = batch->frameGeometry().size() - batch->size();
        const QSize smallest = batch->minimumSizeHint() + frame;
        const QRect screen = batch->screen()->geometry();
        QVERIFY(smallest.width() <= screen.width() && smallest.height() <= screen.height());
        for (const char* name : {"startButton", "closeButton", "resultTabs"}) {
            const auto* w = batch->findChild<QWidget*>(name);
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            QVERIFY2(screen.contains(r), name);
        }
    }
};

// Starts Xvfb at the size asked for, and openbox on it; the test then runs
// on that display. Both are stopped at the end.
int RunOnAFreshDisplay(int argc, char* argv[]);

// A machine busy with other builds can leave openbox slow to take a window:
// such a run (and only such a run) is made again, up to three times, each
// in a process of its own with its own Xvfb and openbox.
int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tools_fit_screen_test WIDTHxHEIGHT [test options]\n");
        return 2;
    }
    if (qEnvironmentVariableIsSet("ZQ_FIT_SCREEN_RUN")) return RunOnAFreshDisplay(argc, argv);
    qputenv("ZQ_FIT_SCREEN_RUN", "1");
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    int status = kExitNoFrame;
    for (int attempt = 0; attempt < 3 && status == kExitNoFrame; ++attempt)
        status = QProcess::execute(QString::fromLocal8Bit(argv[0]), args);
    return status;
}

int RunOnAFreshDisplay(int argc, char* argv[]) {
    gScreenSize = QString::fromLocal8Bit(argv[1]);
    QProcess xvfb, openbox;
    QString display;
    for (int n = 90 + static_cast<int>(QCoreApplication::applicationPid() % 100); n < 400; n += 7) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) continue;
        display = QStringLiteral(":%1").arg(n);
        xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                            gScreenSize + QStringLiteral("x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000)) {
            std::fprintf(stderr, "tools_fit_screen_test: Xvfb cannot be started\n");
            return 1;
        }
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                        xvfb.state() == QProcess::Running;
             ++i)
            QThread::msleep(50);
        if (xvfb.state() == QProcess::Running) break;
        display.clear();
    }
    if (display.isEmpty()) {
        std::fprintf(stderr, "tools_fit_screen_test: no free display for Xvfb\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    openbox.setProcessEnvironment(env);
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!openbox.waitForStarted(5000)) {
        std::fprintf(stderr, "tools_fit_screen_test: openbox cannot be started\n");
        return 1;
    }
    // Until openbox manages the screen (it names itself on the root window).
    for (int i = 0; i < 200; ++i) {
        QProcess check;
        check.setProcessEnvironment(env);
        check.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        check.waitForFinished(5000);
        if (check.readAllStandardOutput().contains("window id")) break;
        QThread::msleep(50);
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int status = 0;
    {
        QApplication app(argc, argv);
        FitScreenTest test;
        QStringList args = app.arguments();
        args.removeAt(1);  // the screen's size
        status = QTest::qExec(&test, args);
    }
    if (gNoFrame) status = kExitNoFrame;
    openbox.terminate();
    openbox.waitForFinished(3000);
    xvfb.terminate();
    xvfb.waitForFinished(3000);
    return status;
}

#include "fits_screen_test.moc"
