// The sound output through Qt Multimedia, where the program is built
// without PulseAudio. The samples are pushed into an audio sink as it takes
// them, and the sound has finished when the sink has processed all of
// them. The default device is asked for at every sound.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include "sound_cue.h"

namespace zq::sound {

namespace {

constexpr int kPushEveryMs = 5;

class QtOutput : public Output {
  public:
    bool HasDevice() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    bool Start(const Wave& wave, std::function<void()> finished) override {
        Stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(wave.sampleRate);
        format.setChannelCount(wave.channels);
        format.setSampleFormat(wave.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) return false;
        sink_ = std::make_unique<QAudioSink>(device, format);
        QIODevice* io = sink_->start();
        if (!io) {
            sink_.reset();
            return false;
        }
        samples_ = wave.samples;
        written_ = 0;
        const qint64 duration = static_cast<qint64>(wave.DurationMs()) * 1000;
        timer_ = std::make_unique<QTimer>();
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, io, duration, finished] {
            if (written_ < samples_.size()) {
                const qint64 n = std::min<qint64>(sink_->bytesFree(), samples_.size() - written_);
                if (n > 0)
                    written_ += std::max<qint64>(0, io->write(samples_.constData() + written_, n));
            }
            if (sink_->processedUSecs() >= duration || sink_->error() != QAudio::NoError) {
                timer_->stop();  // the rest is undone by Stop()
                finished();
            }
        });
        timer_->start(kPushEveryMs);
        return true;
    }

    void Stop() override {
        if (timer_) timer_->stop();
        timer_.reset();
        if (sink_) sink_->stop();
        sink_.reset();
    }

  private:
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QTimer> timer_;
    QByteArray samples_;
    qint64 written_ = 0;
};

}  // namespace

std::unique_ptr<Output> MakeSystemOutput() {
    return std::make_unique<QtOutput>();
}

}  // namespace zq::sound
