// The sound cue where no audio server can be reached (the test's
// environment points PulseAudio at a socket that does not exist): the
// switched-off cue, the beep instead of the wave, the sounds that cannot be
// played, and the embedded cue's bytes.

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QtTest>

#include "cue_run.h"
#include "sound/sound_cue.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kCueFile = QStringLiteral(ZQ_RESOURCES_DIR "/cue.wav");

}  // namespace

class SoundCueTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(QMediaDevices::audioOutputs().isEmpty(),
                 "this test expects no audio server: its environment points PULSE_SERVER "
                 "at a socket that does not exist");
        QVERIFY2(!ReadFile(kCueFile).isEmpty(), "resources/cue.wav is missing");
    }

    void init() {
        output_ = std::make_unique<zq::test::TestOutput>();
        player_ = std::make_unique<zq::sound::CuePlayer>(*output_);
    }

    // The cue as embedded in the program is resources/cue.wav, unchanged,
    // and resource 101 is that sound.
    void embeddedCueIsTheCueFile() {
        QCOMPARE(zq::sound::WaveResourcePath(101), QStringLiteral(":/sound/101.wav"));
        QCOMPARE(ReadFile(zq::sound::WaveResourcePath(101)), ReadFile(kCueFile));
        QCOMPARE(zq::sound::WaveDurationMs(ReadFile(kCueFile)),
                 2999);  // 33,070 samples at 11,025 Hz
    }

    void waveDuration_data() {
        QTest::addColumn<QByteArray>("wave");
        QTest::addColumn<int>("ms");
        const QByteArray cue = ReadFile(kCueFile);
        QTest::newRow("the cue") << cue << 2999;
        // Only the samples that are there count, whatever the header claims.
        QTest::newRow("the cue cut after its data chunk's header") << cue.left(58) << 0;
        QTest::newRow("the cue cut one second into its data") << cue.left(58 + 11025) << 1000;
        QTest::newRow("no data chunk") << cue.left(50) << -1;
        QTest::newRow("not RIFF") << QByteArray("RIFX") + cue.mid(4) << -1;
        QTest::newRow("empty") << QByteArray() << -1;
        QTest::newRow("text") << QByteArray("not a sound at all") << -1;
    }
    void waveDuration() {
        QFETCH(QByteArray, wave);
        QFETCH(int, ms);
        QCOMPARE(zq::sound::WaveDurationMs(wave), ms);
    }

    // Sound switched off: nothing at all, not even the question whether
    // there is a device, and the last sound stays in the buffer.
    void soundOffIsSilent() {
        const QByteArray before = player_->WaveBuffer();
        QElapsedTimer clock;
        clock.start();
        zq::test::PlayAndWait(*player_, 101, false);
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(output_->beeps, 0);
        QCOMPARE(output_->deviceQueries, 0);
        QCOMPARE(player_->WaveBuffer(), before);
    }

    // No audio output device: one beep instead of the wave, which is not
    // even loaded.
    void noDeviceBeepsOnce() {
        const QByteArray before = player_->WaveBuffer();
        zq::test::PlayAndWait(*player_, 101, true);
        QCOMPARE(output_->deviceQueries, 1);
        QCOMPARE(output_->beeps, 1);
        QCOMPARE(player_->WaveBuffer(), before);
    }

    // A whole run that ends with a Zelv win, Sound checked, on a machine
    // with no audio server: the beep, and the run ends as usual.
    void zelvWinWithoutAudioServerBeepsAndEnds() {
        zq::test::CueRun run(*player_);
        run.Run(zq::test::ZelvWinDraws());
        QVERIFY2(run.platform.problems.isEmpty(), qPrintable(run.platform.problems.join("; ")));
        QVERIFY(run.engine.wonThisRun());
        QCOMPARE(run.platform.cues, 1);
        QCOMPARE(output_->beeps, 1);
        QVERIFY2(run.platform.CueMs() < 1000, "the beep must not wait like the wave");
        QCOMPARE(run.engine.form().Label30.Caption(), std::string("1"));
        QCOMPARE(run.engine.form().Label32.Caption(), std::string("1.00"));
        QVERIFY(run.engine.form().Command1.enabled);
        QVERIFY(run.engine.form().Combo1.enabled);
        QVERIFY(run.engine.form().Check3.enabled);
        QVERIFY(!run.engine.Running());
    }

    // Sounds that cannot be played, with a device reported: silence, no
    // beep, a prompt return. A missing sound loads nothing; an empty or
    // broken one still becomes the content of the buffer.
    void unplayableSoundsAreSilent_data() {
        QTest::addColumn<int>("resource");
        QTest::addColumn<bool>("replacesBuffer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << 999 << false << QByteArray();
        QTest::newRow("empty") << 103 << true << QByteArray();
        QTest::newRow("not a wave file")
            << 102 << true << ReadFile(QStringLiteral(":/sound/102.wav"));
        QTest::newRow("a format the player rejects")
            << 104 << true << ReadFile(QStringLiteral(":/sound/104.wav"));
    }
    void unplayableSoundsAreSilent() {
        QFETCH(int, resource);
        QFETCH(bool, replacesBuffer);
        QFETCH(QByteArray, bytes);
        output_->forcedDevice = true;
        // Make the buffer hold something known: the broken sound first.
        player_->PlayWaveResource(102, nullptr);
        QTRY_VERIFY(!player_->Playing());
        const QByteArray held = player_->WaveBuffer();
        QVERIFY(!held.isEmpty());

        QElapsedTimer clock;
        clock.start();
        zq::test::PlayAndWait(*player_, resource, true);
        QVERIFY2(clock.elapsed() < 2500, "a sound that cannot be played must not be waited for");
        QCOMPARE(output_->beeps, 0);
        QCOMPARE(player_->WaveBuffer(), replacesBuffer ? bytes : held);
    }

    // A device is reported but no audio server answers: the sound cannot
    // start, and the cue returns at once, silent, without a beep.
    void aDeviceThatCannotPlayIsSilent() {
        output_->forcedDevice = true;
        QElapsedTimer clock;
        clock.start();
        zq::test::PlayAndWait(*player_, 101, true);
        QVERIFY2(clock.elapsed() < 500,
                 qPrintable(QStringLiteral("held %1 ms").arg(clock.elapsed())));
        QCOMPARE(output_->beeps, 0);
        QCOMPARE(player_->WaveBuffer().size(), 33220);
    }

    // An output that starts the sound but never reports its end: the cue
    // gives up after the sound's length and the margin instead of holding
    // the run for ever, and stops the output.
    void anOutputThatNeverFinishesDoesNotHangTheRun() {
        struct Silent : zq::sound::Output {
            bool HasDevice() override { return true; }
            bool Start(const zq::sound::Wave&, std::function<void()>) override { return true; }
            void Stop() override { ++stops; }
            int stops = 0;
        } silent;
        zq::sound::CuePlayer player(silent);
        QElapsedTimer clock;
        clock.start();
        zq::test::PlayAndWait(player, 101, true);
        const qint64 held = clock.elapsed();
        QVERIFY2(held >= 2999 + zq::sound::CuePlayer::kEndMarginMs - 50 &&
                     held < 2999 + zq::sound::CuePlayer::kEndMarginMs + 1000,
                 qPrintable(QStringLiteral("held %1 ms").arg(held)));
        QCOMPARE(silent.stops, 1);
    }

    // The wave as the output gets it: the format of the file and exactly
    // its samples.
    void theCueIsReadAsItsFileSays() {
        zq::sound::Wave wave;
        const QByteArray cue = ReadFile(kCueFile);
        QVERIFY(zq::sound::ParseWave(cue, &wave));
        QCOMPARE(wave.sampleRate, 11025);
        QCOMPARE(wave.channels, 1);
        QCOMPARE(wave.bitsPerSample, 8);
        QCOMPARE(wave.samples, cue.mid(58, 33070));
        QCOMPARE(wave.DurationMs(), 2999);
        QVERIFY(!zq::sound::ParseWave(ReadFile(QStringLiteral(":/sound/102.wav")), &wave));
        QVERIFY(!zq::sound::ParseWave(ReadFile(QStringLiteral(":/sound/104.wav")), &wave));
    }

  private:
    std::unique_ptr<zq::test::TestOutput> output_;
    std::unique_ptr<zq::sound::CuePlayer> player_;
};

QTEST_MAIN(SoundCueTest)
#include "sound_cue_test.moc"
