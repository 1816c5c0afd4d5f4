#include "sound_cue.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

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

namespace zq::sound {

namespace {

std::uint32_t Read32(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Read16(const QByteArray& b, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// The chunks of a RIFF/WAVE file that matter here.
struct Chunks {
    qsizetype format = -1;  // offset of the "fmt " chunk's data, -1 if none
    std::uint32_t formatSize = 0;
    qsizetype data = -1;  // offset of the samples, -1 if none
    qsizetype dataBytes = 0;
};

bool FindChunks(const QByteArray& wave, Chunks* chunks) {
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") return false;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const std::uint32_t size = Read32(wave, at + 4);
        if (id == "fmt " && size >= 16 && at + 8 + 16 <= wave.size()) {
            chunks->format = at + 8;
            chunks->formatSize = size;
        } else if (id == "data") {
            // A header may claim more than the file holds: only what is
            // there can be played.
            chunks->data = at + 8;
            chunks->dataBytes = std::min<qsizetype>(size, wave.size() - (at + 8));
        }
        at += 8 + static_cast<qsizetype>(size) + (size & 1);
    }
    return chunks->format >= 0 && chunks->data >= 0;
}

}  // namespace

int Wave::DurationMs() const {
    const std::int64_t bytesPerSecond =
        static_cast<std::int64_t>(sampleRate) * channels * (bitsPerSample / 8);
    if (bytesPerSecond <= 0) return -1;
    // At most a day, so that a wait's bound stays within range.
    return static_cast<int>(
        std::min<std::int64_t>(samples.size() * 1000 / bytesPerSecond, 86'400'000));
}

bool ParseWave(const QByteArray& bytes, Wave* wave) {
    Chunks c;
    if (!FindChunks(bytes, &c)) return false;
    const int tag = Read16(bytes, c.format);
    const int channels = Read16(bytes, c.format + 2);
    const auto rate = Read32(bytes, c.format + 4);
    const int bits = Read16(bytes, c.format + 14);
    if (tag != 1 || channels < 1 || channels > 2 || rate < 1000 || rate > 192000 ||
        (bits != 8 && bits != 16))
        return false;
    wave->sampleRate = static_cast<int>(rate);
    wave->channels = channels;
    wave->bitsPerSample = bits;
    // Whole sample frames only.
    const qsizetype frame = channels * (bits / 8);
    wave->samples = bytes.mid(c.data, c.dataBytes - c.dataBytes % frame);
    return true;
}

int WaveDurationMs(const QByteArray& wave) {
    Chunks c;
    if (!FindChunks(wave, &c)) return -1;
    const std::uint32_t byteRate = Read32(wave, c.format + 8);
    if (byteRate == 0) return -1;
    return static_cast<int>(std::min<std::int64_t>(c.dataBytes * 1000 / byteRate, 86'400'000));
}

QString WaveResourcePath(int resource) {
    return QStringLiteral(":/sound/%1.wav").arg(resource);
}

void Output::Beep() {
    QApplication::beep();
}

CuePlayer::CuePlayer(Output& output) : output_(output) {
    bound_.setSingleShot(true);
    bound_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&bound_, &QTimer::timeout, [this] { Finish(); });
}

CuePlayer::~CuePlayer() {
    Stop();
}

void CuePlayer::PlaySoundCue(int resource, bool soundOn, std::function<void()> finished) {
    if (!soundOn) return Await(std::move(finished), 0);
    if (!output_.HasDevice()) {
        Stop();
        output_.Beep();
        return Await(std::move(finished), 0);
    }
    PlayWaveResource(resource, std::move(finished));
}

void CuePlayer::PlayWaveResource(int resource, std::function<void()> finished) {
    Stop();
    InitSoundResources();
    QFile file(WaveResourcePath(resource));
    if (!file.open(QIODevice::ReadOnly))  // no such sound: nothing loaded
        return Await(std::move(finished), 0);
    waveBuffer_ = file.readAll();
    Wave wave;
    if (!ParseWave(waveBuffer_, &wave) || wave.samples.isEmpty())
        return Await(std::move(finished), 0);
    const unsigned generation = ++generation_;
    // The output reports the end from the event loop; a report for a sound
    // that has since been replaced or stopped is ignored.
    if (!output_.Start(wave, [this, generation] {
            if (generation == generation_) Finish();
        }))
        return Await(std::move(finished), 0);
    // The output may fail to report the end (a device that vanished): the
    // wait is bounded.
    Await(std::move(finished), wave.DurationMs() + kEndMarginMs);
}

void CuePlayer::Await(std::function<void()> finished, int boundMs) {
    finished_ = finished ? std::move(finished) : [] {};
    bound_.start(boundMs);
}

void CuePlayer::Finish() {
    if (!finished_) return;
    bound_.stop();
    ++generation_;
    output_.Stop();
    auto finished = std::move(finished_);
    finished_ = nullptr;
    finished();
}

void CuePlayer::Stop() {
    if (!finished_) return;
    bound_.stop();
    ++generation_;
    output_.Stop();
    finished_ = nullptr;
}

}  // namespace zq::sound
