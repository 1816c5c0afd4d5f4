// Not a test: a tour of the main window for looking at it. Shows the window
// on the display in DISPLAY (Xvfb with a window manager, for instance) and
// saves screenshots of the whole screen into the folder given:
//   1-average.png   after three runs whose average is above 100 spins
//   2-cue.png       while the cue of a winning run plays
//   3-cherries.png  with a history of 500 cherry entries
//   4-widest.png    with the widest figures in every counter
// The scale and the desktop style come from the environment
// (QT_SCALE_FACTOR, QT_STYLE_OVERRIDE).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "support/engine_support.h"

namespace {

using namespace zq::test;

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class TourServices : public zq::app::Services {
  public:
    float Uniform() override {
        if (draws.empty()) return SpinValue(kFifteenSpin);
        const float u = draws.front();
        draws.pop_front();
        return u;
    }
    void PlaySoundCue(int, bool, std::function<void()> finished) override {
        QTimer::singleShot(500, [this] {
            if (duringCue) duringCue();
        });
        QTimer::singleShot(700, std::move(finished));
    }
    void Exit() override {}

    std::deque<float> draws;
    std::function<void()> duringCue;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    zq::app::SetUpApplication();
    TourServices services;
    zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
    window.show();
    Settle(1500);
    const auto shoot = [&](const char* name) {
        Settle(300);
        window.screen()->grabWindow(0).save(folder.filePath(QString::fromUtf8(name)));
    };
    auto* start = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    // Start, and the run goes on from the event loop until it has ended.
    const auto run = [&] {
        start->click();
        while (window.Engine().Running()) Settle(5);
    };

    // Runs of 120, 150 and 101 spins, each ended by a fall: 123.67 on average.
    for (int spins : {120, 150, 101}) {
        services.draws.assign(static_cast<std::size_t>(spins - 1), SpinValue(kFifteenSpin));
        services.draws.insert(services.draws.end(), {SpinValue(kReplaySpin), LotteryDraw(1)});
        run();
    }
    shoot("1-average.png");

    // A run that ends with a Zelv win (転落するまで続行 cleared).
    window.Engine().form().Check3.value = 0;
    window.Refresh();
    services.draws = {SpinValue(kFifteenSpin), SpinValue(kMissSpin), LotteryDraw(1),
                      AddOnDraw(1000)};
    services.duringCue = [&] { shoot("2-cue.png"); };
    run();
    services.duringCue = nullptr;
    window.Engine().form().Check3.value = 1;

    // 999 cherries, then a fall, with 500 entries of history.
    window.Engine().form().Combo3.SetIndex(5);
    window.Refresh();
    services.draws.clear();
    for (int i = 0; i < 999; ++i)
        services.draws.insert(services.draws.end(), {SpinValue(kCherrySpin), LotteryDraw(256)});
    services.draws.insert(services.draws.end(), {SpinValue(kReplaySpin), LotteryDraw(1)});
    run();
    shoot("3-cherries.png");

    // The widest figures the counters are made for.
    zq::Form1& f = window.Engine().form();
    for (zq::Label* counter : {&f.Label2, &f.Label30, &f.Label31, &f.Label42, &f.Label39,
                               &f.Label23, &f.Label24, &f.Label25, &f.Label26, &f.Label27})
        counter->SetNumber(9999999);
    f.Label32.SetCaption("99999.99");
    f.Label41.SetCaption("99999.99連");
    window.Refresh();
    shoot("4-widest.png");
    return 0;
}
