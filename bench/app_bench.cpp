// Spins per second of a run in the real main window, against the same run in
// the engine without a window, and the time from a click on Stop arriving to
// the run having ended. Runs offscreen unless a display is set.
//
// The runs are made endless by setting the three fall lottery thresholds to
// 0 in the window's model, so each run lasts until the benchmark presses
// Stop. Stop is posted from a second thread, as a click arrives from the
// window system: the latency includes the wait for the run's next turn of
// the event loop.
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "engine/engine.h"
#include "engine/random.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRunLength = std::chrono::milliseconds(400);
constexpr int kRuns = 15;

void MakeRunsEndless(zq::Form1& form) {
    form.Text16.SetText("0");
    form.Text17.SetText("0");
    form.Text18.SetText("0");
    form.Check3.value = 1;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The engine alone: slices of 256 spins with a look at the clock between
// them, and Stop after a fixed time.
class HeadlessPlatform : public zq::Platform {
  public:
    float Uniform() override { return rng.Uniform24(); }
    zq::Xoshiro256pp rng{zq::EntropySeed()};
};

double HeadlessSpinsPerSecond(int combo3Index) {
    HeadlessPlatform platform;
    zq::Engine engine(platform, "bench");
    engine.Form_Load();
    engine.form().Combo3.SetIndex(combo3Index);
    MakeRunsEndless(engine.form());
    double spins = 0, seconds = 0;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        const auto stopAt = start + kRunLength;
        engine.Command1_Click();
        while (engine.Advance(256) == zq::Halt::Slice)
            if (Clock::now() >= stopAt) engine.Command2_Click();
        seconds += Seconds(Clock::now() - start);
        spins += engine.spinCount();
    }
    return spins / seconds;
}

// The window's services here: the program's draws, no sound.
class BenchServices : public zq::app::ProgramServices {
  public:
    void PlaySoundCue(int, bool, std::function<void()> finished) override {
        QTimer::singleShot(0, std::move(finished));
    }
};

struct WindowFigures {
    double spinsPerSecond;
    double stopMedianMs;
    double stopMaxMs;
};

WindowFigures WindowRuns(zq::app::MainWindow& window, int combo3Index) {
    window.Engine().form().Combo3.SetIndex(combo3Index);
    MakeRunsEndless(window.Engine().form());
    window.Refresh();
    auto* start = qobject_cast<QPushButton*>(window.ControlWidget("Command1"));
    auto* stop = qobject_cast<QPushButton*>(window.ControlWidget("Command2"));
    double spins = 0, seconds = 0;
    std::vector<double> latencies;
    for (int i = 0; i < kRuns; ++i) {
        Clock::time_point stopPosted;
        std::thread user([&] {
            std::this_thread::sleep_for(kRunLength);
            stopPosted = Clock::now();
            QMetaObject::invokeMethod(stop, "click", Qt::QueuedConnection);
        });
        const auto begin = Clock::now();
        start->click();  // the run goes on from the event loop
        while (window.Engine().Running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto end = Clock::now();
        user.join();
        seconds += Seconds(end - begin);
        spins += window.Engine().spinCount();
        latencies.push_back(Seconds(end - stopPosted) * 1000);
    }
    std::sort(latencies.begin(), latencies.end());
    return {spins / seconds, latencies[latencies.size() / 2], latencies.back()};
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zq::app::SetUpApplication();
    BenchServices services;
    zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
    window.show();

    std::printf("platform: %s, %d runs of %lld ms each, no fall (runs end by Stop)\n",
                qPrintable(QGuiApplication::platformName()), kRuns,
                static_cast<long long>(kRunLength.count()));
    std::printf("%-14s %16s %16s %8s %14s %12s\n", "history", "headless spin/s", "window spin/s",
                "ratio", "Stop median ms", "Stop max ms");
    int status = 0;
    QTimer::singleShot(0, [&] {
        const struct {
            const char* name;
            int index;
        } cases[] = {{"off (表示なし)", 0}, {"50 (50回)", 2}, {"500 (500回)", 5}};
        for (const auto& c : cases) {
            const double headless = HeadlessSpinsPerSecond(c.index);
            const WindowFigures w = WindowRuns(window, c.index);
            std::printf("%-14s %16.0f %16.0f %8.2f %14.2f %12.2f\n", c.name, headless,
                        w.spinsPerSecond, w.spinsPerSecond / headless, w.stopMedianMs, w.stopMaxMs);
        }
        std::fflush(stdout);
        QCoreApplication::exit(status);
    });
    return app.exec();
}
