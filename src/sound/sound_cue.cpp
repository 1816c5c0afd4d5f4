#include "sound_cue.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdint>

// Links the embedded sounds in even when this library is static: a static
// library's resource initialiser is kept only if something refers to it.
static void InitSoundResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(sound);
        return true;
    }();
    (void)registered;
}

namespace zq {

namespace {

// The longest a player may take, beyond the sound's own length, to report
// that it has finished; on a null sink the report comes up to about 1.8 s
// late, and without a device it never comes.
constexpr int kEndMarginMs = 3000;
// How long a sound may stay "loading" before its source is set again.
constexpr int kReloadMs = 250;

QByteArray& Buffer() {
    static QByteArray buffer;
    return buffer;
}

int CountOutputDevices() {
    return static_cast<int>(QMediaDevices::audioOutputs().size());
}

void SystemBeep() {
    QApplication::beep();
}

SoundServices& Services() {
    static SoundServices services = DefaultSoundServices();
    return services;
}

std::uint32_t Read32(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Plays `wave` (a whole RIFF file) and returns when it has finished, when
// the player gives up, or when the bound runs out.
void PlayWaveBytes(const QByteArray& wave) {
    // Bytes that are not a wave file are not given to the player at all.
    const int length = WaveDurationMs(wave);
    if (length < 0) return;
    // The player takes a URL, so the bytes go to a private temporary file:
    // what is played is exactly what WaveBuffer holds.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/zqsim-cue-XXXXXX.wav"));
    if (!file.open() || file.write(wave) != wave.size() || !file.flush()) return;
    file.close();

    QSoundEffect effect;
    QEventLoop loop;
    bool done = false;
    bool started = false;
    auto finish = [&] {
        done = true;
        loop.quit();
    };
    auto start = [&] {
        if (started) return;
        started = true;
        effect.play();
    };
    auto settle = [&] {
        if (effect.status() == QSoundEffect::Ready) start();
        if (effect.status() == QSoundEffect::Error) finish();
    };
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, settle);
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (started && !effect.isPlaying()) finish();
    });

    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound, &QTimer::timeout, &loop, finish);
    bound.start(length + kEndMarginMs);

    // The player loads the file on a thread of its own and now and then
    // misses the news that it has finished (Qt 6.4): a source still loading
    // after a while is set again, which finds the loaded (or failed) sound
    // at once.
    const QUrl url = QUrl::fromLocalFile(file.fileName());
    QTimer reload;
    reload.setInterval(kReloadMs);
    QObject::connect(&reload, &QTimer::timeout, &loop, [&] {
        if (started || effect.status() != QSoundEffect::Loading) {
            reload.stop();
            return;
        }
        effect.setSource(QUrl());
        effect.setSource(url);
        settle();
    });
    reload.start();

    effect.setSource(url);
    settle();
    // Repaints and timers go on while the sound plays; clicks and keys wait
    // until it has finished.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    effect.stop();
}

}  // namespace

SoundServices DefaultSoundServices() {
    return SoundServices{&CountOutputDevices, &SystemBeep};
}

SoundServices SetSoundServices(SoundServices services) {
    SoundServices previous = Services();
    Services() = services;
    return previous;
}

const QByteArray& WaveBuffer() {
    return Buffer();
}

QString WaveResourcePath(int resource) {
    return QStringLiteral(":/sound/%1.wav").arg(resource);
}

int WaveDurationMs(const QByteArray& wave) {
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") return -1;
    std::uint32_t byteRate = 0;
    std::int64_t dataBytes = -1;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const std::uint32_t size = Read32(wave, at + 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= wave.size()) {
            byteRate = Read32(wave, at + 8 + 8);
        } else if (id == "data") {
            // A header may claim more than the file holds: only what is
            // there can be played.
            dataBytes = std::min<std::int64_t>(size, wave.size() - (at + 8));
        }
        at += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    if (byteRate == 0 || dataBytes < 0) return -1;
    // At most a day, so that the wait's bound stays within range.
    return static_cast<int>(std::min<std::int64_t>(dataBytes * 1000 / byteRate, 86'400'000));
}

void PlayWaveResource(int resource) {
    InitSoundResources();
    QFile file(WaveResourcePath(resource));
    if (!file.open(QIODevice::ReadOnly)) return;  // no such sound: nothing loaded
    Buffer() = file.readAll();
    if (Buffer().isEmpty()) return;
    PlayWaveBytes(Buffer());
}

void PlaySoundCue(int resource, bool soundOn) {
    if (!soundOn) return;
    const SoundServices& services = Services();
    if (services.outputDeviceCount && services.outputDeviceCount() == 0) {
        if (services.beep) services.beep();
        return;
    }
    PlayWaveResource(resource);
}

}  // namespace zq
