// The main window with real widgets: its start-up state, layout, tab order,
// the input lock during a run, Stop, the pause boxes, the about window, End
// and the menus. Runs are scripted: the test chooses every draw. A run goes
// on from the event loop after Start; the tests wait for its end.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <deque>
#include <functional>
#include <memory>

#include "app/about_window.h"
#include "app/app_setup.h"
#include "app/figure_label.h"
#include "app/lamp_widget.h"
#include "app/main_window.h"
#include "app/readme.h"
#include "app/twips.h"
#include "batchui/batch_dialog.h"
#include "support/engine_support.h"
#include "zq_version.h"

using zq::app::MainWindow;

namespace {

// Draws for setting 1 of both boards: the uniform values that give a spin
// value, a lottery draw and an add-on draw.
constexpr auto& Spin = zq::test::SpinValue;
// Tests queue these values in draws_ in the order the engine asks for them, e.g. a miss spin, then
// its lottery, then its add-on.
constexpr auto& Lottery = zq::test::LotteryDraw;
constexpr auto& AddOn = zq::test::AddOnDraw;
using zq::test::kCherrySpin;
using zq::test::kFifteenSpin;
using zq::test::kMissSpin;
using zq::test::kReplaySpin;

// The pixels of a widget's picture that hold ink: those that differ
// clearly from the picture's most common colour (its background).
QImage InkOf(QWidget* w) {
    // Converted to RGB32 so that pixel() gives plain QRgb values whatever format the grab came in.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    // The background is the most frequent colour. On a tie, the first colour the hash visits is
    // kept, because only a strictly greater count replaces it.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    // One bit per pixel. The grab's device pixel ratio is carried over so that InkRect can map
    // back to logical coordinates.
    QImage ink(image.size(), QImage::Format_Mono);
    ink.setDevicePixelRatio(image.devicePixelRatio());
    ink.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel is ink when the summed channel differences exceed 120 out of a possible 765.
            // Against white, a grey of 200 on each channel gives 3 × 55 = 165 (ink), while a faint
            // edge of 230 gives 75 (not ink).
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) >
                120)
                ink.setPixel(x, y, 1);
        }
    return ink;
}

// The columns of a widget's picture that hold ink.
std::vector<bool> InkColumns(QWidget* w) {
    const QImage ink = InkOf(w);
    // One entry per device-pixel column of the grab.
    std::vector<bool> columns(static_cast<std::size_t>(ink.width()), false);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.pixelIndex(x, y)) columns[static_cast<std::size_t>(x)] = true;
    return columns;
}

// The rectangle of a widget's picture that holds ink, in its parent's
// coordinates (empty when nothing is drawn).
QRect InkRect(QWidget* w) {
    const QImage ink = InkOf(w);
    QRect inked;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (ink.pixelIndex(x, y)) inked |= QRect(x, y, 1, 1);
    if (inked.isEmpty()) return QRect();
    // The picture is in device pixels.
    const qreal ratio = ink.devicePixelRatio();
    // The top-left is rounded down and the bottom-right rounded up, so the logical rectangle
    // covers every inked device pixel. At ratio 2, device columns 3..8 become logical 1..4.
    const QRect logical(QPoint(qFloor(inked.left() / ratio), qFloor(inked.top() / ratio)),
                        QPoint(qCeil(inked.right() / ratio), qCeil(inked.bottom() / ratio)));
    // Moved into the parent's coordinates so that the ink of sibling controls can be compared
    // directly.
    return logical.translated(w->pos());
}

// The seven controls a run disables and that Stop or the run's end enables again, matched by
// object name.
const char* const kLockedInputs[] = {"Command1", "Combo1", "Combo2", "Combo3",
                                     "Check1",   "Check2", "Check3"};
// Controls that keep values for the engine but must never be shown or take focus.
const char* const kHiddenStorage[] = {"Label13", "Label36", "Text10", "Text8",  "Text11", "Text12",
                                      "Text9",   "Text16",  "Text17", "Text18", "Text15"};

// The window's services in a test: every draw chosen (then 15-coin spins
// for ever: a run goes on until stopped), the cues and the program's end
// counted. A cue plays for cueMs while the event loop runs, as the real one
// does, and calls duringCue halfway through; the program's end stops it.
class TestServices : public zq::app::Services {
  public:
    // Hands out the queued draws front first. Once the queue is empty, every spin is a 15-coin
    // spin, so a run with no other end goes on until Stop or the watchdog ends it.
    float Uniform() override {
        if (draws.empty()) return Spin(kFifteenSpin);
        const float u = draws.front();
        draws.pop_front();
        return u;
    }
    // Every cue is recorded, including those asked for with the sound off.
    void PlaySoundCue(int resource, bool soundOn, std::function<void()> finished) override {
        cues.emplace_back(resource, soundOn);
        // Every timer of a cue is parented to this scope object, so replacing cueScope deletes the
        // pending timers and the cue's finished never fires.
        QObject* scope = cueScope.get();
        // Even a zero-length cue reports its end from the event loop and never before the call
        // returns, as CuePlayer does.
        if (cueMs <= 0) {
            QTimer::singleShot(0, scope, std::move(finished));
            return;
        }
        QTimer::singleShot(cueMs / 2, scope, [this] {
            if (duringCue) duringCue();
        });
        QTimer::singleShot(cueMs, scope, [this, finished = std::move(finished)] {
            // Once the program has been told to end, a cue never reports its end; this guards in
            // addition to the deleted scope.
            if (exits == 0) finished();
        });
    }
    void Exit() override {
        ++exits;
        // Replacing the scope deletes the old object, and with it every pending timer of the cue.
        cueScope = std::make_unique<QObject>();  // the sound stops
    }

    std::deque<float> draws;
    std::vector<std::pair<int, bool>> cues;
    int exits = 0;
    int cueMs = 0;
    std::function<void()> duringCue;
    std::unique_ptr<QObject> cueScope = std::make_unique<QObject>();  // owns a cue's timers
};

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    // Declared before window_, so the window, which is built on these services, is destroyed
    // first.
    TestServices services_;
    std::unique_ptr<MainWindow> window_;
    // Aliases into the fake services, so tests set draws and read cues and exits by short names.
    std::deque<float>& draws_ = services_.draws;
    std::vector<std::pair<int, bool>>& cues_ = services_.cues;
    int& exits_ = services_.exits;
    // Stops a run that would otherwise never end, so that a fault fails the
    // test instead of hanging it.
    QTimer watchdog_;
    // Set when the watchdog had to end a run; cleanup fails the test when it is set.
    bool watchdogStopped_ = false;

    // Finds a control by its form name through ControlWidget and casts it. A missing control, or
    // one of another kind, aborts the whole test program with qFatal rather than failing a single
    // test.
    template <class T = QWidget>
    T* W(const char* name) {
        auto* w = qobject_cast<T*>(window_->ControlWidget(name));
        if (!w) qFatal("no widget %s of that kind", name);
        return w;
    }
    // Gives a label's or line edit's text, a list's current item or a plain text box's contents.
    // Any other kind of control is fatal.
    QString Text(const char* name) {
        QWidget* w = window_->ControlWidget(name);
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
        qFatal("no text in %s", name);
    }
    zq::Engine& Engine() { return window_->Engine(); }
    // The title, from the version numbers of the build.
    static QString ExpectedTitle() {
        return QStringLiteral("Zelvona Quindo Simulator Ver%1.%2")
            .arg(zq::version::kMajor)
            .arg(zq::version::kMinor);
    }

    // Runs fn at the first turn of the event loop inside the run that the
    // caller starts next.
    void DuringRun(std::function<void()> fn) {
        // Queued before Start is clicked, so it runs at the first turn of the event loop after the
        // run has begun. A QFAIL here returns only from the lambda, but the failure is still
        // recorded.
        QTimer::singleShot(0, this, [this, fn] {
            if (!Engine().Running()) QFAIL("expected to be inside a run");
            fn();
        });
    }
    // Runs fn with the modal window once one is open.
    void WhenModal(std::function<void(QWidget*)> fn) {
        // A pause box or the about window runs its own nested event loop, which the test cannot
        // step into. This timer polls every 2 ms, runs fn once on the first visible modal it
        // finds, and then deletes itself.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [timer, fn] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            fn(modal);
        });
        timer->start(2);
    }
    static void ClickOk(QWidget* modal) {
        // On failure, QVERIFY returns from ClickOk without clicking, and the watchdog later closes
        // the box.
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        box->button(QMessageBox::Ok)->click();
    }
    // The run goes on from the event loop: waits until it has ended.
    void WaitForTheRunsEnd() { QTRY_VERIFY_WITH_TIMEOUT(!Engine().Running(), 15000); }
    // A real mouse click, so the button's enabled state and the click handling are exercised. The
    // call waits up to 15 s for the run to end.
    void Start() {
        QTest::mouseClick(W<QPushButton>("Command1"), Qt::LeftButton);
        WaitForTheRunsEnd();
    }
    // Every visible modal top-level window, including any that is not the active one.
    QList<QWidget*> VisibleModals() {
        QList<QWidget*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal()) open << w;
        return open;
    }

  private slots:
    void initTestCase() { zq::app::SetUpApplication(); }

    // A fresh window and reset fake services for each test. The new cueScope drops any cue timer
    // left pending by the previous test.
    void init() {
        draws_.clear();
        cues_.clear();
        exits_ = 0;
        services_.cueMs = 0;
        services_.duringCue = nullptr;
        services_.cueScope = std::make_unique<QObject>();
        window_ = std::make_unique<MainWindow>(zq::app::ProgramVersionText(), services_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        watchdogStopped_ = false;
        watchdog_.setSingleShot(true);
        // Each test gets 3 s. If a run is still going at that point, every modal is closed, since
        // each holds a nested loop, and the engine is told to end. Start's wait then returns, and
        // cleanup fails the test.
        watchdog_.callOnTimeout(this, [this] {
            if (!window_ || !Engine().Running()) return;
            watchdogStopped_ = true;
            for (QWidget* w : VisibleModals()) w->close();
            Engine().SetEnding();
        });
        watchdog_.start(3000);
    }

    void cleanup() {
        watchdog_.stop();
        // callOnTimeout adds a connection on every init, so it is removed here; otherwise the
        // connections would pile up from test to test.
        watchdog_.disconnect();
        QVERIFY2(!watchdogStopped_, "a run did not end by itself");
        // Leftover boxes are closed before the window they belong to is destroyed.
        for (QWidget* w : VisibleModals()) w->close();
        window_.reset();
    }

    // ------------------------------------------------------------- start-up

    void startUpShowsTheDefaultsAndFocusesStart() {
        QCOMPARE(window_->windowTitle(), ExpectedTitle());
        // The window stands at the top-left corner of its screen.
        QCOMPARE(window_->pos(), window_->screen()->geometry().topLeft());
        QCOMPARE(Text("Combo1"), QStringLiteral("設定１"));
        QCOMPARE(Text("Combo2"), QStringLiteral("設定１"));
        QCOMPARE(Text("Combo3"), QStringLiteral("50回"));
        QVERIFY(W<QCheckBox>("Check3")->isChecked());
        QVERIFY(!W<QCheckBox>("Check1")->isChecked());
        QVERIFY(!W<QCheckBox>("Check2")->isChecked());
        QVERIFY(W("Label22")->isVisible());
        QVERIFY(!W("Label11")->isVisible());
        QCOMPARE(static_cast<zq::app::LampWidget*>(W("Shape1"))->FillColor(), 0x004080u);
        QVERIFY(window_->MenuAction("sound")->isChecked());
        for (const char* counter : {"Label2", "Label30", "Label31", "Label39", "Label42", "Label23",
                                    "Label24", "Label25", "Label26", "Label27"})
            QCOMPARE(Text(counter), QStringLiteral("0"));
        QCOMPARE(Text("Label32"), QStringLiteral("0.00"));
        QCOMPARE(Text("Label41"), QStringLiteral("0.00連"));
        QCOMPARE(Text("Label17"), QStringLiteral("上乗せなし"));
        // Setting 1's odds, as 1-in-x figures.
        QCOMPARE(Text("Text7"), QStringLiteral("439.839"));
        QCOMPARE(Text("Text19"), QStringLiteral("4.655"));
        QCOMPARE(Text("Text20"), QStringLiteral("その他"));
        // Start has the focus when the window opens.
        QCOMPARE(window_->focusWidget(), W("Command1"));
    }

    void windowHasAFixedSizeAndNoMaximiseButton() {
        const Qt::WindowFlags flags = window_->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QCOMPARE(window_->centralWidget()->size(), QSize(548, 384));
    }

    // The layout holds together: what two visible controls of one container
    // draw never overlaps (the logo stands in front of the lamp on purpose;
    // their boxes may touch where the layout lets them), every control lies
    // inside its container (a frame's below its caption), and every caption
    // fits its control.
    void controlsStandApartInsideTheirFramesWithTheirCaptionsWhole() {
        QStringList faults;
        // Only a widget that ControlWidget returns under its own name counts, so the inner parts
        // of composite widgets are skipped.
        const auto named = [&](QWidget* w) {
            return window_->ControlWidget(w->objectName().toStdString()) == w;
        };
        QList<QWidget*> containers = {window_->centralWidget()};
        for (auto* frame : window_->centralWidget()->findChildren<QGroupBox*>())
            containers << frame;
        for (QWidget* container : containers) {
            QList<QWidget*> children;
            for (auto* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (named(w) && !w->isHidden()) children << w;
            // For a group box, the usable area starts on the row below its caption, as its style
            // lays the caption out.
            QRect room = container->rect();
            if (auto* frame = qobject_cast<QGroupBox*>(container)) {
                QStyleOptionGroupBox option;
                option.initFrom(frame);
                option.text = frame->title();
                option.subControls = QStyle::SC_GroupBoxLabel;
                const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                   QStyle::SC_GroupBoxLabel, frame);
                room.setTop(label.bottom() + 1);
            }
            for (int i = 0; i < children.size(); ++i) {
                QWidget* a = children[i];
                if (!room.contains(a->geometry()))
                    faults << QStringLiteral("%1 outside %2")
                                  .arg(a->objectName(), container->objectName());
                for (int j = i + 1; j < children.size(); ++j) {
                    QWidget* b = children[j];
                    const QString pair = a->objectName() + "+" + b->objectName();
                    if (pair.contains("Shape1") &&
                        (pair.contains("Label16") || pair.contains("Label37")))
                        continue;
                    // The drawn ink is compared, not the geometries, so two controls whose boxes
                    // overlap still pass as long as what they draw does not.
                    if (InkRect(a).intersects(InkRect(b))) faults << pair + " overlap";
                }
            }
        }
        for (QWidget* w : window_->centralWidget()->findChildren<QWidget*>()) {
            if (!named(w) || w->isHidden()) continue;
            QString text;
            // The space for a caption is the width minus a label's margin on both sides, or minus
            // the indicator for a check box. For example, a 60 px label with a margin of 2 leaves
            // 56 px.
            int room = w->width();
            if (auto* l = qobject_cast<QLabel*>(w)) {
                text = l->text();
                room -= 2 * l->margin();
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                text = b->text();
                room -= qobject_cast<QCheckBox*>(w)
                            ? w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)
                            : 0;
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                text = g->title();
            }
            if (text.isEmpty()) continue;
            const int needed = w->fontMetrics().boundingRect(text).width();
            if (needed > room)
                faults << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                              .arg(w->objectName(), text)
                              .arg(needed)
                              .arg(room);
        }
        // Every fault is collected first, so one failure reports them all at once.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void captionsUseTheJapaneseFontAtTheirSizes() {
        // The layout's font name resolves to the installed Japanese font.
        const QString japanese = QString::fromUtf8(zq::app::kJapaneseFontFamily);
        // QFontInfo gives the family actually resolved, not the one asked for.
        QCOMPARE(QFontInfo(W("Label22")->font()).family(), japanese);
        QCOMPARE(QFontInfo(W("Label10")->font()).family(), japanese);
        QCOMPARE(W("Label22")->font().pixelSize(), 24);
        QCOMPARE(W("Label39")->font().pixelSize(), 29);
        QCOMPARE(W("Label16")->font().pixelSize(), 11);
        QCOMPARE(W("Label22")->palette().color(QPalette::WindowText), QColor(128, 255, 128));
        QCOMPARE(W("Label11")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // The logo stands in front of the lamp.
        QWidget* client = window_->centralWidget();
        // The control found at the logo's centre is the logo itself, so the logo is stacked above
        // the lamp.
        QCOMPARE(client->childAt(W("Label16")->geometry().center()), W("Label16"));
        QVERIFY(W<QLabel>("Label32")->alignment() & Qt::AlignRight);
        QVERIFY(W<QLabel>("Label9")->alignment() & Qt::AlignHCenter);
    }

    void standardDialogButtonsSpeakJapanese() {
        QMessageBox box(QMessageBox::Question, "t", "t", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }

    void menusCarryTheirCaptionsAndAccessKeys() {
        QStringList menus;
        for (QAction* a : window_->menuBar()->actions()) menus << a->text();
        // The & in each caption marks its access key.
        QCOMPARE(menus, QStringList({"ﾌｧｲﾙ(&F)", "設定(&C)", "ツール(&T)", "ﾍﾙﾌﾟ(&H)"}));
        QCOMPARE(window_->MenuAction("end")->text(), QStringLiteral("終了(&X)"));
        QCOMPARE(window_->MenuAction("sound")->text(), QStringLiteral("Sound(&S)"));
        QCOMPARE(window_->MenuAction("readme")->text(), QStringLiteral("ReadMeを開く(&R)"));
        QCOMPARE(window_->MenuAction("version")->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
        // The menu items carry access keys only; none has a shortcut.
        for (const char* item : {"end", "sound", "readme", "version"})
            QVERIFY(window_->MenuAction(item)->shortcut().isEmpty());
    }

    // ---------------------------------------------------- keyboard and focus

    void tabGoesThroughTheInputsInOrderAndNeverReachesHiddenFields() {
        // Key clicks move the focus only in the active window.
        QApplication::setActiveWindow(window_.get());
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        W("Command1")->setFocus();
        QStringList seen;
        // Ten Tabs from Start pass through the nine other inputs and come back round to Command1.
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, QStringList({"Command2", "Command4", "Check1", "Check2", "Combo1", "Combo2",
                                    "Check3", "Text14", "Combo3", "Command1"}));
    }

    void hiddenStorageIsNeverShownNorFocusable() {
        // A run ended by Stop: the stored fields stay hidden throughout.
        DuringRun([&] { W<QPushButton>("Command2")->click(); });
        Start();
        for (const char* name : kHiddenStorage) {
            QWidget* w = window_->ControlWidget(name);
            QVERIFY2(w, name);
            QVERIFY2(w->isHidden(), name);
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
        }
    }

    void readOnlyBoxesTakeNoTypingAndListsTakeNoText() {
        // Typing, Backspace and Delete all leave these boxes' text as it was.
        for (const char* name : {"Text7", "Text19", "Text14"}) {
            const QString before = Text(name);
            QWidget* w = W(name);
            w->setFocus();
            QTest::keyClicks(w, "123abc");
            QTest::keyClick(w, Qt::Key_Backspace);
            QTest::keyClick(w, Qt::Key_Delete);
            QCOMPARE(Text(name), before);
        }
        for (const char* name : {"Combo1", "Combo2", "Combo3"}) {
            // A list that cannot be edited has no line edit to type into.
            QVERIFY(!W<QComboBox>(name)->isEditable());
            QCOMPARE(W<QComboBox>(name)->lineEdit(), nullptr);
        }
    }

    // ------------------------------------------------------------------- runs

    void aRunLocksExactlyTheSevenInputsAndStopUnlocksThemAtOnce() {
        bool checked = false;
        DuringRun([&] {
            for (QWidget* w : window_->centralWidget()->findChildren<QWidget*>()) {
                if (window_->ControlWidget(w->objectName().toStdString()) != w) continue;
                // Every named control must be enabled exactly when it is not one of the seven
                // locked inputs.
                const bool locked = std::find_if(std::begin(kLockedInputs), std::end(kLockedInputs),
                                                 [&](const char* n) {
                                                     return w->objectName() == n;
                                                 }) != std::end(kLockedInputs);
                QVERIFY2(w->isEnabled() != locked, qPrintable(w->objectName()));
            }
            for (const char* item : {"end", "sound", "readme", "version"})
                QVERIFY(window_->MenuAction(item)->isEnabled());
            QTest::mouseClick(W<QPushButton>("Command2"), Qt::LeftButton);
            // Unlocked before the run has seen the stop request.
            QVERIFY(Engine().Running());
            for (const char* name : kLockedInputs) QVERIFY2(W(name)->isEnabled(), name);
            checked = true;
        });
        Start();
        QVERIFY(checked);
        QVERIFY(!Engine().Running());
        for (const char* name : kLockedInputs) QVERIFY2(W(name)->isEnabled(), name);
        // Once the run has ended, the focus returns to Start.
        QCOMPARE(window_->focusWidget(), W("Command1"));
    }

    void stopEndsTheRunAtTheNextSpinAndTheWindowShowsItsFigures() {
        QString spinsAtStop;
        DuringRun([&] {
            // By the first turn of the event loop, the run has already completed at least one
            // spin.
            QVERIFY(Engine().spinCount() > 0);
            W<QPushButton>("Command2")->click();
            // A spin yields before it draws: the spin in progress is still
            // completed and counted, then the run ends.
            spinsAtStop = QString::number(Engine().spinCount() + 1);
        });
        Start();
        // If Stop is seen at spin N, Label2 shows N, Label30 shows 1, and Label32 shows N with two
        // decimals.
        QCOMPARE(Text("Label2"), spinsAtStop);
        QCOMPARE(Text("Label30"), QStringLiteral("1"));
        QCOMPARE(Text("Label32"), spinsAtStop + ".00");
        QVERIFY(Text("Text14").startsWith(spinsAtStop + ":15枚\n"));
        // 49 line breaks make 50 lines, one for each entry the list keeps.
        QCOMPARE(Text("Text14").count('\n'), 49);  // "50回": 50 lines
        // A run ended by Stop plays no cue.
        QVERIFY(cues_.empty());
    }

    void aSettingChosenWhileTheRunIsEndingIsRefusedAndTheListSnapsBack() {
        DuringRun([&] {
            W<QPushButton>("Command2")->click();  // unlocks; the run is still ending
            auto* combo = W<QComboBox>("Combo1");
            // The change of index and the activated signal are made by hand, as a user's choice
            // would make them.
            combo->setCurrentIndex(5);
            emit combo->activated(5);
            QCOMPARE(combo->currentIndex(), 0);
            // The refused choice also leaves the engine's hidden field at setting 1's value.
            QCOMPARE(Engine().form().Text10.Text(), std::string("149"));
        });
        Start();
        QCOMPARE(Text("Label30"), QStringLiteral("1"));
    }

    void pauseBoxesHoldTheRunUntilAnswered() {
        // Ticks both pause boxes with real clicks; the form's values follow.
        QTest::mouseClick(W<QCheckBox>("Check1"), Qt::LeftButton);
        QTest::mouseClick(W<QCheckBox>("Check2"), Qt::LeftButton);
        QCOMPARE(Engine().form().Check1.value, 1);
        QCOMPARE(Engine().form().Check2.value, 1);
        // A miss whose Zelv lottery is won (add-on 300: 3 units), then a
        // replay whose fall lottery is won.
        draws_ = {Spin(kMissSpin), Lottery(1), AddOn(300), Spin(kReplaySpin), Lottery(1)};
        QStringList texts;
        // After the first box, the handler arms itself again through WhenModal so that it also
        // answers the second. A std::function captured by reference lets it name itself.
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("DODURUD"));
            QCOMPARE(box->icon(), QMessageBox::Information);
            QCOMPARE(box->buttons().size(), 1);
            QVERIFY(box->button(QMessageBox::Ok));
            texts << box->text();
            // The window shows the spin that led to the pause.
            QCOMPARE(Text("Label2"), QString::number(texts.size()));
            // Start stays disabled while a pause box holds the run.
            QVERIFY(!W("Command1")->isEnabled());
            ClickOk(box);
            if (texts.size() < 2) WhenModal(answer);
        };
        WhenModal(answer);
        Start();
        QCOMPARE(texts, QStringList({"ゼル抽選です", "リプレイの転落抽選です"}));
        QCOMPARE(Text("Label31"), QStringLiteral("1"));
        QCOMPARE(Text("Label39"), QStringLiteral("3"));
        QCOMPARE(Text("Label41"), QStringLiteral("3.00連"));
        QCOMPARE(Text("Label17"), QStringLiteral("上乗せなし"));
        QCOMPARE(static_cast<zq::app::LampWidget*>(W("Shape1"))->FillColor(), 0x00FFFFu);
        QVERIFY(W("Label11")->isVisible());
        QVERIFY(!W("Label22")->isVisible());
        QCOMPARE(Text("Label32"), QStringLiteral("2.00"));
        // The history lists the newest entry first.
        QCOMPARE(Text("Text14"), QStringLiteral("2:リプ\n1:ハズレ"));
        // A single cue, resource 101, asked for with the sound on.
        QCOMPARE(cues_, (std::vector<std::pair<int, bool>>{{101, true}}));
    }

    void theSoundCueFollowsTheSoundMenuItem() {
        // The menu item and the engine's sound flag move together.
        window_->MenuAction("sound")->trigger();
        QVERIFY(!window_->MenuAction("sound")->isChecked());
        QVERIFY(!Engine().form().sound.checked);
        W<QCheckBox>("Check3")->click();  // the win ends the run
        draws_ = {Spin(kMissSpin), Lottery(1), AddOn(1)};
        Start();
        // The cue is still asked for, but with the sound off; the services decide to stay silent.
        QCOMPARE(cues_, (std::vector<std::pair<int, bool>>{{101, false}}));
        window_->MenuAction("sound")->trigger();
        QVERIFY(window_->MenuAction("sound")->isChecked());
        QVERIFY(Engine().form().sound.checked);
    }

    void anErrorDuringARunShowsOneBoxAndUnlocksTheInputs() {
        Engine().form().Label13.SetCaption("x");  // the spin range is no number
        int boxes = 0;
        QString text;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            ++boxes;
            QCOMPARE(box->icon(), QMessageBox::Critical);
            text = box->text();
            for (const char* name : kLockedInputs) QVERIFY2(W(name)->isEnabled(), name);
            ClickOk(box);
        });
        Start();
        // The box opens only after the run has ended, so the count is retried.
        QTRY_COMPARE(boxes, 1);  // the box comes after the run's end
        // The error text names the control whose value could not be read.
        QVERIFY2(text.contains("Label13"), qPrintable(text));
        QVERIFY(!Engine().Running());
        for (const char* name : kLockedInputs) QVERIFY2(W(name)->isEnabled(), name);
        QVERIFY(VisibleModals().isEmpty());
    }

    // ------------------------------------------------------------ the cue

    // While the cue of a winning run plays, the window shows that run: its
    // counts, average, wins, streak, lamp and indicators; Start and the six
    // locked inputs stay disabled until the cue has finished.
    void theWindowShowsTheEndedRunWhileItsCuePlays() {
        W<QCheckBox>("Check3")->click();  // the win ends the run
        // A 15-coin spin, then a miss whose Zelv lottery is won with an add-on of 300: the run
        // ends on its second spin.
        draws_ = {Spin(kFifteenSpin), Spin(kMissSpin), Lottery(1), AddOn(300)};
        services_.cueMs = 300;
        QStringList seen;
        bool checked = false;
        // Runs 150 ms into the 300 ms cue.
        services_.duringCue = [&] {
            for (const char* name : {"Label2", "Label30", "Label31", "Label32", "Label39",
                                     "Label41", "Label27", "Label42"})
                seen << Text(name);
            QVERIFY(!W("Label22")->isVisible());
            QVERIFY(!W("Label11")->isVisible());
            QCOMPARE(static_cast<zq::app::LampWidget*>(W("Shape1"))->FillColor(), 0x00FFFFu);
            QVERIFY(Text("Text14").startsWith(QStringLiteral("2:ハズレ")));
            // During the cue only Stop and End stay usable among the buttons; the locked inputs
            // and Start stay disabled.
            for (const char* name : kLockedInputs) QVERIFY2(!W(name)->isEnabled(), name);
            QVERIFY(W("Command2")->isEnabled());
            QVERIFY(W("Command4")->isEnabled());
            checked = true;
        };
        Start();
        QVERIFY(checked);
        // The run's figures as shown halfway through the cue, in the order listed above.
        QCOMPARE(seen, QStringList({"2", "1", "1", "2.00", "3", "3.00連", "1", "1"}));
        for (const char* name : kLockedInputs) QVERIFY2(W(name)->isEnabled(), name);
        QCOMPARE(QApplication::focusWidget(), W("Command1"));
    }

    // Input given while the cue plays is dropped, not replayed afterwards:
    // clicks and Enter on Start, Stop (which would unlock the inputs), a
    // setting chosen.
    void inputDuringTheCueIsDropped() {
        W<QCheckBox>("Check3")->click();
        draws_ = {Spin(kMissSpin), Lottery(1), AddOn(300)};
        services_.cueMs = 300;
        services_.duringCue = [&] {
            // Two clicks and Enter on Start, a click on Stop, and a click on the first list, all
            // made while the inputs are locked.
            QTest::mouseClick(W<QPushButton>("Command1"), Qt::LeftButton);
            QTest::mouseClick(W<QPushButton>("Command1"), Qt::LeftButton);
            QTest::keyClick(window_.get(), Qt::Key_Return);
            QTest::mouseClick(W<QPushButton>("Command2"), Qt::LeftButton);
            for (const char* name : kLockedInputs) QVERIFY2(!W(name)->isEnabled(), name);
            QTest::mouseClick(W<QComboBox>("Combo1"), Qt::LeftButton);
        };
        Start();
        QTest::qWait(50);
        // Checked 50 ms after the cue: no second run started (one run, one spin) and no setting
        // changed.
        QCOMPARE(Text("Label30"), QStringLiteral("1"));
        QCOMPARE(Text("Label2"), QStringLiteral("1"));
        QCOMPARE(Text("Combo1"), QStringLiteral("設定１"));
        // Only the winning run's cue was asked for.
        QCOMPARE(cues_.size(), std::size_t{1});
        QVERIFY(VisibleModals().isEmpty());
    }

    // End, 終了 or the close box during the cue ends the program at once.
    void endingTheProgramDuringTheCue_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("End button") << "End";
        QTest::newRow("終了 menu item") << "menu";
        QTest::newRow("close box") << "close";
    }
    void endingTheProgramDuringTheCue() {
        QFETCH(QString, how);
        W<QCheckBox>("Check3")->click();
        draws_ = {Spin(kMissSpin), Lottery(1), AddOn(300)};
        // A 2 s cue, ended by the program's end 1 s in, at its halfway point.
        services_.cueMs = 2000;
        services_.duringCue = [&] {
            if (how == "menu")
                window_->MenuAction("end")->trigger();
            else if (how == "close")
                window_->close();
            else
                QTest::mouseClick(W<QPushButton>("Command4"), Qt::LeftButton);
        };
        QElapsedTimer clock;
        clock.start();
        Start();
        QCOMPARE(exits_, 1);
        // Start returned within 1.3 s, well before the 2 s cue would have ended, so the end did
        // not wait for the sound.
        QVERIFY2(clock.elapsed() < 1000 + 300,
                 qPrintable(QStringLiteral("ended after %1 ms").arg(clock.elapsed())));
        // Ending the program hides the window.
        QVERIFY(!window_->isVisible());
    }

    // -------------------------------------------------------- about window

    void theAboutWindowHoldsARunUntilOk() {
        bool shown = false;
        DuringRun([&] {
            WhenModal([&](QWidget* modal) {
                QCOMPARE(modal->objectName(), QStringLiteral("Form2"));
                QCOMPARE(modal->windowTitle(),
                         QStringLiteral("Zelvona Quindo Simulator のﾊﾞｰｼﾞｮﾝ情報"));
                QCOMPARE(modal->findChild<QLabel*>("Label1")->text(), ExpectedTitle());
                // The about window's fixed client size.
                QCOMPARE(modal->size(), QSize(308, 61));
                // The place is computed from both frame sizes and the screen's origin, not from
                // where the main window stands.
                QCOMPARE(modal->pos(),
                         zq::app::AboutWindow::PlaceFor(window_->frameGeometry().size(),
                                                        modal->frameGeometry().size(),
                                                        window_->screen()->geometry().topLeft()));
                auto* ok = modal->findChild<QPushButton*>("Command1");
                QCOMPARE(ok->text(), QStringLiteral("&OK"));
                // The OK button takes the focus once the window is shown.
                QTRY_COMPARE(QApplication::focusWidget(), ok);
                const double spins = Engine().spinCount();
                // No spin in 30 ms while the about window is open: the window holds the run.
                QTest::qWait(30);
                QCOMPARE(Engine().spinCount(), spins);  // held
                shown = true;
                ok->click();
                // The run goes on after OK; stop it a little later.
                QTimer::singleShot(20, this, [&] {
                    QVERIFY(Engine().spinCount() > spins);
                    W<QPushButton>("Command2")->click();
                });
            });
            window_->MenuAction("version")->trigger();
        });
        Start();
        QVERIFY(shown);
        QVERIFY(!Engine().Running());
    }

    void theAboutWindowIsPlacedAboveTheMainWindowsCentre() {
        // 8220 x 6540 twips outside, about window 4620 x 1365: left 1800,
        // top 3270 - 682.5 - 1000 = 1587.5 twips.
        QCOMPARE(zq::app::AboutWindow::PlaceFor(QSize(548, 436), QSize(308, 91), QPoint(0, 0)),
                 QPoint(120, 106));
        // The screen's origin is added, the main window's own place is not.
        QCOMPARE(zq::app::AboutWindow::PlaceFor(QSize(548, 436), QSize(308, 91), QPoint(1920, 0)),
                 QPoint(2040, 106));
    }

    void theAboutWindowOpensAtTheSamePlaceAfterTheMainWindowMoved() {
        QPoint first, second;
        WhenModal([&](QWidget* modal) {
            first = modal->pos();
            modal->findChild<QPushButton*>("Command1")->click();
        });
        window_->MenuAction("version")->trigger();
        QTRY_VERIFY(VisibleModals().isEmpty() && !first.isNull());
        // The main window moves by (200, 150). PlaceFor does not depend on the main window's
        // position, so the second about window must open where the first one did.
        window_->move(window_->pos() + QPoint(200, 150));
        WhenModal([&](QWidget* modal) {
            second = modal->pos();
            modal->findChild<QPushButton*>("Command1")->click();
        });
        window_->MenuAction("version")->trigger();
        QTRY_VERIFY(VisibleModals().isEmpty() && !second.isNull());
        QVERIFY(!first.isNull() || !second.isNull());
        QCOMPARE(second, first);
    }

    // ------------------------------------------------------------------- End

    void endingTheProgramMidRun_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("End button") << "End";
        QTest::newRow("終了 menu item") << "menu";
        QTest::newRow("close box") << "close";
        QTest::newRow("End while a pause box is open") << "pause";
        QTest::newRow("End while the about window is open") << "about";
    }
    void endingTheProgramMidRun() {
        QFETCH(QString, how);
        const auto end = [&] {
            if (how == "menu")
                window_->MenuAction("end")->trigger();
            else if (how == "close")
                window_->close();
            else
                W<QPushButton>("Command4")->click();
        };
        if (how == "pause") {
            // Ticking Check2 makes the second spin open a pause box, and End is given from inside
            // that box's nested loop.
            W<QCheckBox>("Check2")->click();
            draws_ = {Spin(kFifteenSpin), Spin(kMissSpin)};
            WhenModal([&](QWidget*) { end(); });
        } else if (how == "about") {
            // The about window is opened mid-run, and End is given while it holds the run.
            DuringRun([&] {
                WhenModal([&](QWidget*) { end(); });
                window_->MenuAction("version")->trigger();
            });
        } else {
            DuringRun(end);
        }
        Start();  // returns once the run has stopped
        QCOMPARE(exits_, 1);
        QVERIFY(!Engine().Running());
        QVERIFY(!window_->isVisible());
        QVERIFY(VisibleModals().isEmpty());
        // No end-of-run steps: no average, no unlock, no sound.
        QCOMPARE(Text("Label32"), QStringLiteral("0.00"));
        // Start stays disabled: the inputs are not unlocked when the program ends.
        QVERIFY(!W("Command1")->isEnabled());
        QVERIFY(cues_.empty());
    }

    // ------------------------------------------------------------------ menus

    void readmeWithoutReadmeTxtStaysSilent() {
        // A precondition of the test: no ReadMe lies beside the test program.
        QVERIFY(zq::app::FindReadme(QCoreApplication::applicationDirPath()).isEmpty());
        const QString before = Text("Text7") + Text("Label30");
        // Counting top-level widgets shows that no window was opened, not even a hidden one.
        const int windows = QApplication::topLevelWidgets().size();
        window_->MenuAction("readme")->trigger();
        QTest::qWait(50);
        QVERIFY(VisibleModals().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QCOMPARE(Text("Text7") + Text("Label30"), before);
        QVERIFY(window_->isVisible());
        QCOMPARE(exits_, 0);
    }

    // A real wheel turned over a list: Qt first gives the list the focus if
    // its focus policy takes focus from the wheel, then delivers the wheel.
    void aWheelOverASettingListNotChosenChangesNothing_data() {
        QTest::addColumn<QString>("list");
        QTest::newRow("メイン基板設定") << "Combo1";
        QTest::newRow("サブ基板設定") << "Combo2";
        QTest::newRow("history length") << "Combo3";
    }
    void aWheelOverASettingListNotChosenChangesNothing() {
        QFETCH(QString, list);
        // Label30 is set to a known value beforehand; any reset or new run caused by the wheel
        // would change it.
        Engine().form().Label30.SetNumber(7);
        window_->Refresh();
        auto* combo = W<QComboBox>(qPrintable(list));
        const int before = combo->currentIndex();
        W<QPushButton>("Command1")->setFocus();
        for (int turn = 0; turn < 3; ++turn) {
            if ((combo->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
                combo->setFocus(Qt::MouseFocusReason);
            // Angle delta (0, −120) is one wheel notch toward the user, with no pixel delta. The
            // wheel is sent three times.
            QWheelEvent wheel(QPointF(10, 10), combo->mapToGlobal(QPointF(10, 10)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(combo, &wheel);
        }
        QCOMPARE(combo->currentIndex(), before);
        QCOMPARE(Text("Label30"), QStringLiteral("7"));
        QCOMPARE(Engine().form().Label30.Caption(), std::string("7"));
    }

    void enterPressesTheFocusedButton() {
        // One replay spin whose fall lottery is won: the run ends by itself after that spin.
        draws_ = {Spin(kReplaySpin), Lottery(1)};
        auto* start = W<QPushButton>("Command1");
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return);
        WaitForTheRunsEnd();
        QCOMPARE(Text("Label30"), QStringLiteral("1"));
        QCOMPARE(Text("Label2"), QStringLiteral("1"));
        // The run ended by itself: Start has the focus again.
        QCOMPARE(QApplication::focusWidget(), start);
    }

    // ------------------------------------------------------ what is shown

    // Every digit of every counter and figure shows, for the widest values
    // a user can reach: a text cut by the edge of its label leaves ink in
    // the label's outermost columns.
    void countersShowEveryDigit_data() {
        QTest::addColumn<QString>("value");
        for (const char* v : {"9999999", "8888888", "1000000", "21709"})
            QTest::newRow(v) << QString(v);
    }
    void countersShowEveryDigit() {
        QFETCH(QString, value);
        const double number = value.toDouble();
        zq::Form1& f = Engine().form();
        for (zq::Label* counter : {&f.Label2, &f.Label30, &f.Label31, &f.Label42, &f.Label39,
                                   &f.Label23, &f.Label24, &f.Label25, &f.Label26, &f.Label27})
            counter->SetNumber(number);
        // The averages: up to 99,999.99 spins and streak units.
        const QString average = QString::number(number / 100.0, 'f', 2);
        f.Label32.SetCaption(average.toStdString());
        f.Label41.SetCaption((average + QStringLiteral("連")).toStdString());
        window_->Refresh();
        for (const char* name :
             {"Label2", "Label30", "Label31", "Label42", "Label39", "Label23", "Label24", "Label25",
              "Label26", "Label27", "Label32", "Label41"}) {
            QWidget* w = W(name);
            const std::vector<bool> ink = InkColumns(w);
            const auto inked = std::count(ink.begin(), ink.end(), true);
            const QString why = QStringLiteral("%1 showing %2").arg(name, Text(name));
            QVERIFY2(inked > 0, qPrintable(why + ": nothing drawn"));
            // Ink in the first or the last column means the text reaches the label's edge, which
            // is taken as cut off.
            QVERIFY2(!ink.front() && !ink.back(), qPrintable(why + ": cut at an edge"));
        }
    }

    // The 1-in-x figures of every setting show whole: with the cursor at
    // the end the field would scroll a text that does not fit.
    void settingFiguresShowEveryDigit() {
        const char* displays[] = {"Text7", "Text4", "Text2", "Text5",  "Text13",
                                  "Text1", "Text3", "Text6", "Text19", "Text20"};
        // Both boards are set to each of the six settings in turn.
        for (int setting = 0; setting < 6; ++setting) {
            Engine().form().Combo1.SetIndex(setting);
            Engine().form().Combo2.SetIndex(setting);
            window_->Refresh();
            for (const char* name : displays) {
                auto* e = W<QLineEdit>(name);
                const QString why =
                    QStringLiteral("%1 showing %2 (設定%3)").arg(name, e->text()).arg(setting + 1);
                // The cursor is placed at the start and then at the end of the text to measure
                // where the text begins and ends. Coming back to the start must give the same x
                // again, or the field has scrolled.
                e->setCursorPosition(0);
                const int start = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                e->setCursorPosition(static_cast<int>(e->text().size()));
                const int end = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                e->setCursorPosition(0);
                QVERIFY2(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() == start,
                         qPrintable(why + ": scrolled"));
                const int needed = e->fontMetrics().horizontalAdvance(e->text());
                // The measured span must be at least the text's advance, less 1 px of rounding.
                QVERIFY2(end - start >= needed - 1, qPrintable(why + ": does not fit"));
                QVERIFY2(start >= 0 && end < e->width(), qPrintable(why + ": outside the field"));
            }
        }
    }

    // A history full of the longest entries: one entry, one line, and a
    // cherry entry of three digits (all a "500回" history holds in a run of
    // up to 999 spins) fits the box's width whole.
    void historyEntriesStayOnOneLine() {
        // The list and the engine's form are both set to "500回".
        W<QComboBox>("Combo3")->setCurrentIndex(5);
        Engine().form().Combo3.SetIndex(5);  // "500回"
        // Four-digit entries too: wider than the box, still one line each.
        for (int i = 0; i < 1499; ++i)
            draws_.insert(draws_.end(), {Spin(kCherrySpin), Lottery(256)});
        draws_.insert(draws_.end(), {Spin(kReplaySpin), Lottery(1)});
        Start();
        auto* box = W<QPlainTextEdit>("Text14");
        QCOMPARE(box->document()->blockCount(), 500);
        QCOMPARE(box->document()->findBlockByNumber(1).text(), QStringLiteral("1499:チェリー"));
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
            // Asking for the bounding rectangle forces the block to be laid out, so that
            // lineCount() is valid.
            box->document()->documentLayout()->blockBoundingRect(b);  // lays the block out
            QVERIFY2(
                b.layout()->lineCount() == 1,
                qPrintable(
                    QStringLiteral("%1: %2 lines").arg(b.text()).arg(b.layout()->lineCount())));
        }
        const int needed = box->fontMetrics().horizontalAdvance(QStringLiteral("999:チェリー"));
        // The room for text is the viewport's width minus the document margin on both sides.
        const int room =
            box->viewport()->width() - 2 * static_cast<int>(box->document()->documentMargin());
        QVERIFY2(needed <= room,
                 qPrintable(QStringLiteral("needs %1 px, has %2").arg(needed).arg(room)));
    }

    // The main window and the about window look the same under any desktop
    // style and theme: one style and its own light palette.
    void oneStyleAndItsOwnColoursWhateverTheDesktop() {
        // The desktop's requested style is only reported, never used to change what is expected.
        const QByteArray desktop = qgetenv("QT_STYLE_OVERRIDE");
        QCOMPARE(window_->style()->name(), QStringLiteral("fusion"));
        QCOMPARE(W("Combo1")->style()->name(), QStringLiteral("fusion"));
        // A fresh Fusion style gives its standard palette. QStyleFactory::create hands ownership
        // to the caller, hence the delete.
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        const QPalette light = fusion->standardPalette();
        delete fusion;
        QCOMPARE(window_->palette().color(QPalette::Window), light.color(QPalette::Window));
        QCOMPARE(W("Label10")->palette().color(QPalette::WindowText),
                 light.color(QPalette::WindowText));
        QCOMPARE(W("Text7")->palette().color(QPalette::Text), light.color(QPalette::Text));
        // An about window built directly, with its own version text, is checked for the same style
        // and palette.
        zq::app::AboutWindow about(window_.get(), "1.4");
        QCOMPARE(about.style()->name(), QStringLiteral("fusion"));
        QCOMPARE(about.palette().color(QPalette::Window), light.color(QPalette::Window));
        if (!desktop.isEmpty()) qInfo("desktop style asked for: %s", desktop.constData());
    }

    // ------------------------------------------------------ screen readers

    void inputsAndFiguresCarryTheNamesOfTheirLabels_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // The control's object name also serves as the row's name.
        const auto row = [](const char* c, const char* n) {
            QTest::newRow(c) << QString(c) << QString::fromUtf8(n);
        };
        row("Text14", "抽選履歴");
        row("Text7", "BIG 確率");
        row("Text19", "ハズレ ゼル当選率");
        row("Label23", "BIG 当選回数");
        row("Label27", "ハズレ 当選回数");
        row("Label30", "高確率回数");
        row("Label32", "平均継続回数");
        row("Command1", "Start");
        row("Check3", "転落するまで続行");
    }
    void inputsAndFiguresCarryTheNamesOfTheirLabels() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(qPrintable(control)));
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), name);
    }

    // Every input and figure has a name of its own, not its text; a list
    // (announced by its current item) is labelled by its caption instead.
    void everyFigureAndInputHasAName() {
        QStringList unnamed;
        for (QWidget* w : window_->centralWidget()->findChildren<QWidget*>()) {
            if (w->isHidden()) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            // A list is announced by its current item, so it counts as named when it has a label
            // relation rather than an accessible name.
            if (qobject_cast<QComboBox*>(w)) {
                if (a->relations(QAccessible::Label).isEmpty()) unnamed << w->objectName();
            } else if (qobject_cast<zq::app::FigureLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                       qobject_cast<QPlainTextEdit*>(w)) {
                const QString n = a->text(QAccessible::Name);
                // A name that merely repeats the shown text counts as no name.
                if (n.isEmpty() || n == Text(qPrintable(w->objectName())))
                    unnamed << w->objectName() + "=" + n;
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        // A counter says its value after its name.
        Engine().form().Label23.SetNumber(12);
        window_->Refresh();
        // The value is given in the description, separately from the name.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(W("Label23"))->text(QAccessible::Description),
            QStringLiteral("12"));
    }

    // The setting lists are found by their labels: label-for and
    // labelled-by relations.
    void settingListsAreLabelledByTheirCaptions_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("list");
        QTest::newRow("メイン基板設定") << "Label34"
                                        << "Combo1";
        QTest::newRow("サブ基板設定") << "Label35"
                                      << "Combo2";
        QTest::newRow("抽選履歴(直近)") << "Label9"
                                        << "Combo3";
    }
    void settingListsAreLabelledByTheirCaptions() {
        QFETCH(QString, label);
        QFETCH(QString, list);
        QAccessibleInterface* l = QAccessible::queryAccessibleInterface(W(qPrintable(label)));
        QAccessibleInterface* c = QAccessible::queryAccessibleInterface(W(qPrintable(list)));
        bool labelled = false;
        // At least one relation must point at the caption and carry the Label flag.
        for (const auto& [other, relation] : c->relations(QAccessible::Label))
            labelled =
                labelled || (other->object() == l->object() && (relation & QAccessible::Label));
        QVERIFY2(labelled, "the list is not labelled by its caption");
        bool labels = false;
        // The reverse direction: the caption lists the combo box among the controls it labels.
        for (const auto& [other, relation] : l->relations(QAccessible::Labelled))
            labels = labels || other->object() == c->object();
        QVERIFY2(labels, "the caption does not label the list");
    }

    // -------------------------------------------------------- keys and wheel

    // Enter pressed twice on Start (a double press, a held key): the second
    // press must not reach Stop and end the run.
    void aSecondEnterMeantForStartDoesNotStopTheRun() {
        auto* start = W<QPushButton>("Command1");
        QApplication::setActiveWindow(window_.get());
        start->setFocus();
        double spins = -1;
        bool runningLater = false;
        DuringRun([&] {
            QWidget* focus = QApplication::focusWidget();
            // The first Enter must not have moved the focus onto Stop.
            QVERIFY(focus != W("Command2"));
            QTest::keyClick(focus ? focus : window_.get(), Qt::Key_Return);
            QTest::keyClick(focus ? focus : window_.get(), Qt::Key_Enter);
            spins = Engine().spinCount();
            // Later turns of the run: it must still be spinning.
            auto* watch = new QTimer(this);
            // Polls every 5 ms until the spin count has passed the value taken after the two
            // presses, or the run has ended. It records whether the run was still going, then
            // stops it.
            connect(watch, &QTimer::timeout, this, [&, watch] {
                if (Engine().Running() && Engine().spinCount() <= spins) return;
                runningLater = Engine().Running();
                watch->deleteLater();
                W<QPushButton>("Command2")->click();
            });
            watch->start(5);
        });
        QTest::keyClick(start, Qt::Key_Return);
        WaitForTheRunsEnd();
        QVERIFY2(runningLater, "Enter stopped the run");
        QCOMPARE(QApplication::focusWidget(), start);
    }

    void theToolsMenuOpensOneBatchWindowWithTheCurrentSettings() {
        // The combo box and the engine's form are both set, so the window and the engine agree
        // before Refresh.
        W<QComboBox>("Combo1")->setCurrentIndex(2);
        Engine().form().Combo1.SetIndex(2);
        Engine().form().Combo2.SetIndex(4);
        QTest::mouseClick(W<QCheckBox>("Check3"), Qt::LeftButton);  // clear
        window_->Refresh();
        QVERIFY(!Engine().form().Check3.Checked());
        auto* batch = window_->findChild<QAction*>("batch");
        QVERIFY(batch);
        QCOMPARE(batch->text(), QStringLiteral("一括シミュレーション(&B)..."));
        batch->trigger();
        // The batch window is created as a child of the main window, so searching the window's
        // children finds it.
        QList<zq::batchui::BatchDialog*> dialogs =
            window_->findChildren<zq::batchui::BatchDialog*>();
        QCOMPARE(dialogs.size(), 1);
        zq::batchui::BatchDialog* dialog = dialogs[0];
        QVERIFY(dialog->isVisible());
        // Non-modal, so the main window stays usable beside it.
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->findChild<QComboBox*>("mainCombo")->currentIndex(), 2);
        QCOMPARE(dialog->findChild<QComboBox*>("subCombo")->currentIndex(), 4);
        QVERIFY(!dialog->findChild<QCheckBox*>("untilFallCheck")->isChecked());
        batch->trigger();  // the same window comes forward, no second one
        QCOMPARE(window_->findChildren<zq::batchui::BatchDialog*>().size(), 1);
        // The main window stays usable beside it.
        draws_ = {Spin(kReplaySpin), Lottery(1)};
        Start();
        QCOMPARE(Text("Label2"), QStringLiteral("1"));
        // 設定比較 opens the same window on its comparison tab.
        auto* compare = window_->findChild<QAction*>("compare");
        QVERIFY(compare);
        // The comparison entry reuses the one batch window instead of opening a second.
        compare->trigger();
        QCOMPARE(window_->findChildren<zq::batchui::BatchDialog*>().size(), 1);
        auto* tabs = dialog->findChild<QTabWidget*>("resultTabs");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("設定比較"));
        dialog->close();
        // The dialog leaves the window's children only some time after close, so the count is
        // retried.
        QTRY_COMPARE(window_->findChildren<zq::batchui::BatchDialog*>().size(), 0);
    }
};

}  // namespace

// QTEST_MAIN creates a QApplication, which widgets need.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
