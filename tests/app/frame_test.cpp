// The main window under a real window manager: openbox on a private Xvfb
// display that scripts/window-manager.sh starts for the tests. The window's
// outer frame, title bar included, must stand at the screen's corner, as
// the X server itself reports it.
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"

namespace {

// What the X server says of a window: a value of xwininfo's report.
int XWinInfo(WId id, const QString& field) {
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    p.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QRegularExpression re(QRegularExpression::escape(field) +
                                QStringLiteral(":\\s+(-?\\d+)"));
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -9999;
}

// The frame the window manager drew: left, right, top, bottom.
QList<int> FrameExtents(WId id) {
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    p.waitForFinished(5000);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QList<int> extents;
    const QRegularExpression number(QStringLiteral("(\\d+)"));
    const qsizetype eq = out.indexOf('=');
    if (eq < 0) return extents;
    for (auto it = number.globalMatch(out.mid(eq)); it.hasNext();)
        extents << it.next().captured(1).toInt();
    return extents;
}

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { zq::app::SetUpApplication(); }

    void theTitleBarStandsAtTheScreensCorner() {
        zq::app::ProgramServices services;
        zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const WId id = window.winId();
        QTRY_VERIFY_WITH_TIMEOUT(FrameExtents(id).size() == 4, 5000);
        const QList<int> frame = FrameExtents(id);
        QVERIFY2(frame[2] > 0, "the window manager drew no title bar");
        // The content stands inside the frame by the frame's left and top
        // edges, so the frame's outer corner is the screen's.
        QTRY_COMPARE_WITH_TIMEOUT(XWinInfo(id, QStringLiteral("Absolute upper-left X")), frame[0],
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(XWinInfo(id, QStringLiteral("Absolute upper-left Y")), frame[2],
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(),
                                  window.screen()->geometry().topLeft(), 5000);
        // Once placed, the window stays where the user puts it.
        QTest::qWait(100);
        window.windowHandle()->setPosition(100, 80);
        QTRY_COMPARE_WITH_TIMEOUT(window.windowHandle()->position(), QPoint(100, 80), 5000);
        QTest::qWait(300);
        QCOMPARE(window.windowHandle()->position(), QPoint(100, 80));
    }
};

int main(int argc, char* argv[]) {
    const QByteArray display = qgetenv("ZQ_WM_DISPLAY");
    if (display.isEmpty() || display == "unavailable") {
        fprintf(stderr,
                "no window manager to test under: run the tests through scripts/run-tests.sh "
                "(make test), or `source scripts/window-manager.sh; start_window_manager` "
                "before ctest%s\n",
                display.isEmpty() ? "" : " (it could not start: see its warning above the run)");
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    FrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "frame_test.moc"
