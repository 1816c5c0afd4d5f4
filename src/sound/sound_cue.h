#pragma once
// The sound cue that ends a run with a Zelv win, and the player of the wave
// sounds embedded in the program. Wave sounds are found by number: resource
// n is the Qt resource ":/sound/<n>.wav" (101 is the cue, from
// resources/cue.wav).
//
// Playback runs beside the caller's event loop: a call starts the sound and
// returns, and the caller hears of its end through a callback, so the window
// repaints and takes the input it accepts meanwhile (End, the menus); the
// caller decides which. Nothing waits inside these calls.

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace zq::sound {

// A wave sound as the output plays it: uncompressed PCM.
struct Wave {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    QByteArray samples;     // only the samples that are present in the file

    int DurationMs() const;
};

// Reads a whole RIFF/WAVE file. False when the bytes are not one, or hold
// a format other than 8- or 16-bit PCM.
bool ParseWave(const QByteArray& bytes, Wave* wave);

// The length of a RIFF/WAVE file's sound in milliseconds, from its "fmt "
// and "data" chunks; -1 when the bytes are not such a file.
int WaveDurationMs(const QByteArray& wave);

// The path of wave resource `resource`: ":/sound/<resource>.wav".
QString WaveResourcePath(int resource);

// The machine's sound output.
class Output {
  public:
    virtual ~Output() = default;
    // Whether a sound can be played now. Asked afresh at every cue, so that
    // an audio server or device that comes and goes is followed.
    virtual bool HasDevice() = 0;
    // Starts playing `wave`; false when it cannot be played (no device, a
    // format the device refuses). `finished` is called later, on this
    // thread, once the last sample has been played or playback has failed.
    virtual bool Start(const Wave& wave, std::function<void()> finished) = 0;
    // Stops a sound that is still playing; `finished` is then not called.
    virtual void Stop() = 0;
    // One system beep.
    virtual void Beep();
};

// The machine's own output: PulseAudio where the program was built with it
// (each sound on a connection of its own, its end known by draining the
// stream), Qt Multimedia elsewhere.
std::unique_ptr<Output> MakeSystemOutput();

class CuePlayer {
  public:
    // How long past the sound's own length the player waits at most for
    // the output to report the end.
    static constexpr int kEndMarginMs = 1000;

    explicit CuePlayer(Output& output);
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;
    // A sound still playing stops; its `finished` is not called.
    ~CuePlayer();

    // Sound switched off: silent. No audio output device now: one system
    // beep. Otherwise PlayWaveResource(resource). Every failure of the
    // playback is silent; nothing is reported. `finished` is called once, on
    // this thread from the event loop (never before the call returns), when
    // the cue is over.
    void PlaySoundCue(int resource, bool soundOn, std::function<void()> finished);

    // Loads wave sound `resource` into WaveBuffer() and starts playing those
    // bytes; `finished` follows once they have been played (bounded by the
    // sound's length plus kEndMarginMs). A missing resource leaves
    // WaveBuffer() as it was and plays nothing; an empty or unplayable one
    // replaces it and plays nothing; `finished` then follows at once. A sound
    // that is still playing is stopped first, and its `finished` dropped.
    void PlayWaveResource(int resource, std::function<void()> finished);

    // Stops the sound now; its `finished` is not called.
    void Stop();
    bool Playing() const { return static_cast<bool>(finished_); }

    // The bytes of the last sound loaded (the whole RIFF file), empty until
    // the first one. Replaced at every load; kept until the next one.
    const QByteArray& WaveBuffer() const { return waveBuffer_; }

  private:
    // Calls `finished` from the event loop, after the bound or at once.
    void Await(std::function<void()> finished, int boundMs);
    void Finish();

    Output& output_;
    QByteArray waveBuffer_;
    std::function<void()> finished_;  // set while a cue is under way
    QTimer bound_;                    // the end of the wait for the output
    unsigned generation_ = 0;         // of the sound now playing
};

}  // namespace zq::sound
