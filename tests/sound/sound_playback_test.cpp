// The sound cue played for real, into the null sink of the private
// PulseAudio server that scripts/audio-server.sh starts for the tests. The
// sink's monitor is recorded while the cue plays, and the recording tells
// whether the sound came out and how long it lasted.

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <vector>

#include "cue_run.h"
#include "sound/sound_cue.h"

namespace {

constexpr int kRecordRate = 44100;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records the null sink's monitor, mono 16-bit at 44.1 kHz, into a file
// until Stop().
class MonitorRecorder {
  public:
    bool Start(QString* why) {
        path_ = dir_.filePath(QStringLiteral("monitor.raw"));
        process_.setStandardOutputFile(path_);
        process_.start(QStringLiteral("parec"),
                       {QStringLiteral("-d"), QStringLiteral("null.monitor"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        if (!process_.waitForStarted(5000)) {
            *why = QStringLiteral("parec did not start: ") + process_.errorString();
            return false;
        }
        // Recording has begun once the server lists the stream.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                  QStringLiteral("source-outputs")});
            pactl.waitForFinished(2000);
            if (!pactl.readAllStandardOutput().trimmed().isEmpty()) return true;
            QTest::qWait(50);
        }
        *why = QStringLiteral("parec never connected to null.monitor");
        return false;
    }

    std::vector<std::int16_t> Stop() {
        QTest::qWait(300);  // let the last of the sound reach the file
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        const QByteArray raw = ReadFile(path_);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(raw.size() / 2));
        std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
        return samples;
    }

  private:
    QTemporaryDir dir_;
    QString path_;
    QProcess process_;
};

// How much of a recording is sound: 10 ms windows whose RMS is above about
// -50 dBFS count as sound.
struct Loudness {
    double soundSeconds = 0;  // total of the loud windows
    double spanSeconds = 0;   // from the first loud window to the end of the last
};
Loudness Measure(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kWindow = kRecordRate / 100;
    constexpr double kLoud = 100.0;
    Loudness result;
    long first = -1, last = -1, loud = 0;
    for (std::size_t w = 0; (w + 1) * kWindow <= samples.size(); ++w) {
        double sum = 0;
        for (std::size_t i = w * kWindow; i < (w + 1) * kWindow; ++i)
            sum += double(samples[i]) * samples[i];
        if (std::sqrt(sum / kWindow) > kLoud) {
            if (first < 0) first = static_cast<long>(w);
            last = static_cast<long>(w);
            ++loud;
        }
    }
    result.soundSeconds = loud / 100.0;
    if (first >= 0) result.spanSeconds = (last - first + 1) / 100.0;
    return result;
}

// A widget that counts its paints: proof that the window repaints while the
// cue holds the run.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), paints % 2 ? Qt::yellow : Qt::darkYellow);
    }
};

}  // namespace

class SoundPlaybackTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QByteArray state = qgetenv("ZQ_AUDIO_SERVER");
        QVERIFY2(zq::sound::MakeSystemOutput()->HasDevice(),
                 state == "unavailable"
                     ? "no audio output: scripts/audio-server.sh could not start PulseAudio "
                       "(see its warning above the test run)"
                     : "no audio output: run the tests through scripts/run-tests.sh (make test), "
                       "or `source scripts/audio-server.sh; start_audio_server` before ctest");
    }
    void init() {
        output_ = std::make_unique<zq::test::TestOutput>();
        player_ = std::make_unique<zq::sound::CuePlayer>(*output_);
    }

    // A run that ends with a Zelv win, Sound checked: about 3 s of the cue
    // comes out of the sink, the run waits for it with its inputs locked,
    // the window repaints meanwhile, and then the inputs are unlocked.
    void zelvWinPlaysTheCueBeforeTheUnlock() {
        PaintCounter window;
        window.resize(64, 64);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
        repaint.start(50);

        zq::test::CueRun run(*player_);
        int paintsWhenCueAsked = -1;
        run.platform.onCue = [&] { paintsWhenCueAsked = window.paints; };
        MonitorRecorder recorder;
        QString why;
        QVERIFY2(recorder.Start(&why), qPrintable(why));
        run.Run(zq::test::ZelvWinDraws());
        const int paintsDuringCue = window.paints - paintsWhenCueAsked;
        const Loudness heard = Measure(recorder.Stop());

        QVERIFY2(run.platform.problems.isEmpty(), qPrintable(run.platform.problems.join("; ")));
        QVERIFY(run.engine.wonThisRun());
        QCOMPARE(run.platform.cues, 1);
        QCOMPARE(output_->beeps, 0);
        QCOMPARE(player_->WaveBuffer(), ReadFile(QStringLiteral(ZQ_RESOURCES_DIR "/cue.wav")));
        qInfo("cue: %.2f s of sound over %.2f s; the cue held the run %lld ms; %d paints meanwhile",
              heard.soundSeconds, heard.spanSeconds, run.platform.CueMs(), paintsDuringCue);
        QVERIFY2(heard.spanSeconds >= 2.7 && heard.spanSeconds <= 3.4,
                 qPrintable(QStringLiteral("sound lasted %1 s").arg(heard.spanSeconds)));
        QVERIFY2(heard.soundSeconds >= 2.6,
                 qPrintable(QStringLiteral("only %1 s of sound").arg(heard.soundSeconds)));
        // The run waited for the whole sound, with the inputs still locked,
        // and no longer than the sound and 0.3 s.
        QVERIFY2(
            run.platform.CueMs() >= 2950 && run.platform.CueMs() <= 2999 + 300,
            qPrintable(QStringLiteral("the cue returned after %1 ms").arg(run.platform.CueMs())));
        QVERIFY(!run.platform.inputsEnabledWhenCueReturned);
        QVERIFY(run.engine.form().Command1.enabled);
        QVERIFY(run.engine.form().Combo2.enabled);
        QVERIFY(run.engine.form().Check1.enabled);
        QVERIFY2(paintsDuringCue >= 10,
                 qPrintable(QStringLiteral("%1 paints while the cue played").arg(paintsDuringCue)));
    }

    // Cases in which nothing may come out of the sink, and the run does not
    // wait.
    void silentCases_data() {
        QTest::addColumn<int>("what");
        QTest::newRow("Zelv win with Sound clear") << 0;
        QTest::newRow("run without a Zelv win, Sound checked") << 1;
        QTest::newRow("a sound the player cannot play") << 2;
    }
    void silentCases() {
        QFETCH(int, what);
        zq::test::CueRun run(*player_);
        MonitorRecorder recorder;
        QString why;
        QVERIFY2(recorder.Start(&why), qPrintable(why));
        QElapsedTimer clock;
        clock.start();
        if (what == 0) {
            run.engine.sound_Click();  // Sound clear
            run.Run(zq::test::ZelvWinDraws());
            QVERIFY(run.engine.wonThisRun());
            QCOMPARE(run.platform.cues, 1);
            QVERIFY(run.platform.CueMs() < 300);
        } else if (what == 1) {
            run.Run(zq::test::FallDraws());
            QVERIFY(!run.engine.wonThisRun());
            QCOMPARE(run.platform.cues, 0);
        } else {
            zq::test::PlayAndWait(*player_, 102, true);
        }
        const qint64 elapsed = clock.elapsed();
        const Loudness heard = Measure(recorder.Stop());
        QVERIFY2(run.platform.problems.isEmpty(), qPrintable(run.platform.problems.join("; ")));
        QCOMPARE(heard.soundSeconds, 0.0);
        QCOMPARE(output_->beeps, 0);
        QVERIFY2(elapsed < 2500, qPrintable(QStringLiteral("held %1 ms").arg(elapsed)));
        QVERIFY(run.engine.form().Command1.enabled);
    }

    // The program ending while the cue plays stops the player: the sound
    // stops at once and nobody is told of an end that did not come.
    void theProgramsEndCutsTheCueShort() {
        MonitorRecorder recorder;
        QString why;
        QVERIFY2(recorder.Start(&why), qPrintable(why));
        bool finished = false;
        player_->PlaySoundCue(101, true, [&] { finished = true; });
        QVERIFY(player_->Playing());
        QTest::qWait(1000);
        player_->Stop();
        QVERIFY(!player_->Playing());
        QTest::qWait(500);
        const Loudness heard = Measure(recorder.Stop());
        qInfo("stopped 1000 ms into the cue: %.2f s of sound", heard.soundSeconds);
        QVERIFY(!finished);
        QVERIFY2(heard.spanSeconds <= 1.3,
                 qPrintable(QStringLiteral("sound lasted %1 s").arg(heard.spanSeconds)));
    }

    // The audio server goes away mid-session: the next cue is the beep,
    // and does not wait. It comes back: the next cue is heard again.
    void theCueFollowsTheAudioServerAwayAndBack() {
        const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!dir.isEmpty());
        QProcess kill;
        kill.start(QStringLiteral("pulseaudio"), {QStringLiteral("-k")});
        QVERIFY(kill.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!zq::sound::MakeSystemOutput()->HasDevice(), 5000);
        QElapsedTimer clock;
        clock.start();
        zq::test::PlayAndWait(*player_, 101, true);
        qInfo("server gone: the cue beeped %d time(s) in %lld ms", output_->beeps, clock.elapsed());
        QCOMPARE(output_->beeps, 1);
        QVERIFY(clock.elapsed() < 500);

        QProcess start;
        start.start(QStringLiteral("bash"),
                    {QStringLiteral(ZQ_SOURCE_DIR "/scripts/audio-server.sh"),
                     QStringLiteral("daemon"), dir});
        QVERIFY(start.waitForFinished(10000));
        QCOMPARE(start.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(zq::sound::MakeSystemOutput()->HasDevice(), 5000);
        MonitorRecorder recorder;
        QString why;
        QVERIFY2(recorder.Start(&why), qPrintable(why));
        clock.restart();
        zq::test::PlayAndWait(*player_, 101, true);
        const qint64 held = clock.elapsed();
        const Loudness heard = Measure(recorder.Stop());
        qInfo("server back: %.2f s of sound, the cue held %lld ms", heard.soundSeconds, held);
        QCOMPARE(output_->beeps, 1);
        QVERIFY2(held <= 2999 + 300, qPrintable(QStringLiteral("held %1 ms").arg(held)));
        QVERIFY2(heard.soundSeconds >= 2.6,
                 qPrintable(QStringLiteral("only %1 s of sound").arg(heard.soundSeconds)));
    }

  private:
    std::unique_ptr<zq::test::TestOutput> output_;
    std::unique_ptr<zq::sound::CuePlayer> player_;
};

QTEST_MAIN(SoundPlaybackTest)
#include "sound_playback_test.moc"
