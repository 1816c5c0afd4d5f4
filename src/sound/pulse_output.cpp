// The sound output through PulseAudio's simple API (also served by
// PipeWire). Each sound gets a connection of its own, so an audio server
// that went away and came back is found again at the next cue, and a
// missing one is known at once. A thread writes the samples and drains the
// stream: the drain returns when the server has played the last sample,
// which is the moment the cue has finished. Until shortly before that the
// thread sleeps in short steps, so that a stop takes effect at once.

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "sound_cue.h"

namespace zq::sound {

namespace {

constexpr const char* kClientName = "zqsim";
// The server's buffer holds this much ahead of what is heard: enough that a
// busy machine does not starve the stream.
constexpr int kBufferMs = 200;
// How often the thread looks at a stop request while the sound plays out,
// and how much of it is left to the drain, which cannot be stopped.
constexpr auto kLookEvery = std::chrono::milliseconds(5);
constexpr auto kDrainAtLeast = std::chrono::milliseconds(50);

pa_simple* Connect(const Wave& wave) {
    pa_sample_spec sampleFormat{};
    sampleFormat.format = wave.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<std::uint32_t>(wave.sampleRate);
    sampleFormat.channels = static_cast<std::uint8_t>(wave.channels);
    const auto bytesPerMs =
        static_cast<std::uint32_t>(pa_bytes_per_second(&sampleFormat) / 1000 + 1);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytesPerMs * kBufferMs;
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    return pa_simple_new(nullptr, kClientName, PA_STREAM_PLAYBACK, nullptr, "cue", &sampleFormat,
                         nullptr, &buffer, &error);
}

class PulseOutput : public Output {
  public:
    ~PulseOutput() override { Stop(); }

    bool HasDevice() override {
        Wave probe;
        probe.sampleRate = 11025;
        probe.channels = 1;
        probe.bitsPerSample = 8;
        pa_simple* s = Connect(probe);
        if (!s) return false;
        pa_simple_free(s);
        return true;
    }

    bool Start(const Wave& wave, std::function<void()> finished) override {
        Stop();
        pa_simple* s = Connect(wave);
        if (!s) return false;
        stop_ = false;
        const int generation = ++generation_;
        worker_ = std::thread([this, s, samples = wave.samples, finished, generation] {
            // Small writes, so that a stop is seen between two of them.
            const std::size_t chunk = 512;
            const char* p = samples.constData();
            std::size_t left = static_cast<std::size_t>(samples.size());
            int error = 0;
            bool ok = true;
            while (left > 0 && !stop_ && ok) {
                const std::size_t n = std::min(left, chunk);
                ok = pa_simple_write(s, p, n, &error) >= 0;
                p += n;
                left -= n;
            }
            // What is still to be played is waited out in short sleeps that
            // look at the stop request; the drain then returns when the
            // server has played the last sample.
            if (ok && !stop_) {
                const pa_usec_t latency = pa_simple_get_latency(s, &error);
                if (latency != static_cast<pa_usec_t>(-1)) {
                    const auto until = std::chrono::steady_clock::now() +
                                       std::chrono::microseconds(latency) - kDrainAtLeast;
                    while (!stop_ && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(kLookEvery);
                }
                if (!stop_) pa_simple_drain(s, &error);
            }
            pa_simple_free(s);
            if (stop_) return;
            // Back on the thread that started the sound, unless it has been
            // stopped (or another started) in the meantime.
            QMetaObject::invokeMethod(
                &receiver_,
                [this, finished, generation] {
                    if (generation == generation_) finished();
                },
                Qt::QueuedConnection);
        });
        return true;
    }

    void Stop() override {
        ++generation_;
        stop_ = true;
        if (worker_.joinable()) worker_.join();
    }

  private:
    QObject receiver_;  // lives on the thread that plays, receives the end
    std::thread worker_;
    std::atomic<bool> stop_{false};
    int generation_ = 0;  // touched only on the thread that plays
};

}  // namespace

std::unique_ptr<Output> MakeSystemOutput() {
    return std::make_unique<PulseOutput>();
}

}  // namespace zq::sound
