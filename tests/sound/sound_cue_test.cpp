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

int g_beeps = 0;
int g_deviceQueries = 0;
void CountBeep() {
    ++g_beeps;
}
int CountRealDevices() {
    ++g_deviceQueries;
    return zq::DefaultSoundServices().outputDeviceCount();
}
int OneDevice() {
    ++g_deviceQueries;
    return 1;
}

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
        g_beeps = 0;
        g_deviceQueries = 0;
        previous_ = zq::SetSoundServices({&CountRealDevices, &CountBeep});
    }
    void cleanup() { zq::SetSoundServices(previous_); }

    // The cue as embedded in the program is resources/cue.wav, unchanged,
    // and resource 101 is that sound.
    void embeddedCueIsTheCueFile() {
        QCOMPARE(zq::WaveResourcePath(101), QStringLiteral(":/sound/101.wav"));
        QCOMPARE(ReadFile(zq::WaveResourcePath(101)), ReadFile(kCueFile));
        QCOMPARE(zq::WaveDurationMs(ReadFile(kCueFile)), 2999);  // 33,070 samples at 11,025 Hz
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
        QCOMPARE(zq::WaveDurationMs(wave), ms);
    }

    // Sound switched off: nothing at all, not even the question whether
    // there is a device, and the last sound stays in the buffer.
    void soundOffIsSilent() {
        const QByteArray before = zq::WaveBuffer();
        QElapsedTimer clock;
        clock.start();
        zq::PlaySoundCue(101, false);
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(g_beeps, 0);
        QCOMPARE(g_deviceQueries, 0);
        QCOMPARE(zq::WaveBuffer(), before);
    }

    // No audio output device: one beep instead of the wave, which is not
    // even loaded.
    void noDeviceBeepsOnce() {
        const QByteArray before = zq::WaveBuffer();
        zq::PlaySoundCue(101, true);
        QCOMPARE(g_deviceQueries, 1);
        QCOMPARE(g_beeps, 1);
        QCOMPARE(zq::WaveBuffer(), before);
    }

    // A whole run that ends with a Zelv win, Sound checked, on a machine
    // with no audio server: the beep, and the run ends as usual.
    void zelvWinWithoutAudioServerBeepsAndEnds() {
        zq::test::CueRun run;
        run.Run(zq::test::ZelvWinDraws());
        QVERIFY2(run.platform.problems.isEmpty(), qPrintable(run.platform.problems.join("; ")));
        QVERIFY(run.engine.wonThisRun());
        QCOMPARE(run.platform.cues, 1);
        QCOMPARE(g_beeps, 1);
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
        zq::SetSoundServices({&OneDevice, &CountBeep});
        // Make the buffer hold something known: the broken sound first.
        zq::PlayWaveResource(102);
        const QByteArray held = zq::WaveBuffer();
        QVERIFY(!held.isEmpty());

        QElapsedTimer clock;
        clock.start();
        zq::PlaySoundCue(resource, true);
        QVERIFY2(clock.elapsed() < 2500, "a sound that cannot be played must not be waited for");
        QCOMPARE(g_beeps, 0);
        QCOMPARE(zq::WaveBuffer(), replacesBuffer ? bytes : held);
    }

    // A device is reported but the player cannot reach it (no audio server
    // answers), so it never reports the end: the cue gives up after the
    // sound's length and a margin instead of holding the run for ever.
    void aPlayerThatNeverFinishesDoesNotHangTheRun() {
        zq::SetSoundServices({&OneDevice, &CountBeep});
        QElapsedTimer clock;
        clock.start();
        zq::PlaySoundCue(101, true);
        QVERIFY2(clock.elapsed() < 8000, "the wait for the player has no bound");
        QCOMPARE(g_beeps, 0);
        QCOMPARE(zq::WaveBuffer().size(), 33220);
    }

  private:
    zq::SoundServices previous_{};
};

QTEST_MAIN(SoundCueTest)
#include "sound_cue_test.moc"
