#pragma once
// The sound cue that ends a run with a Zelv win, and the player of the wave
// sounds embedded in the program. Wave sounds are found by number: resource
// n is the Qt resource ":/sound/<n>.wav" (101 is the cue, from
// resources/cue.wav).
//
// Playback is synchronous: the calls return when the sound has finished.
// While it plays, the window keeps repainting and timers run, but user input
// (clicks, keys) is held back and handled only after the sound.

#include <QByteArray>

namespace zq {

// Sound switched off: returns at once, silent. No audio output device:
// one system beep. Otherwise PlayWaveResource(resource). Every failure of
// the playback is silent; nothing is reported.
void PlaySoundCue(int resource, bool soundOn);

// Loads wave sound `resource` into WaveBuffer() and plays those bytes, then
// returns once they have been played (bounded by the sound's length plus a
// margin, since a player without a working device may never report the
// end). A missing resource leaves WaveBuffer() as it was and plays nothing;
// an empty or unplayable one replaces it and plays nothing.
void PlayWaveResource(int resource);

// The bytes of the last sound loaded (the whole RIFF file), empty until the
// first one. Replaced at every load; kept until the next one.
const QByteArray& WaveBuffer();

// The path of wave resource `resource`: ":/sound/<resource>.wav".
QString WaveResourcePath(int resource);

// The length of a RIFF/WAVE file's sound in milliseconds, from its "fmt "
// and "data" chunks; -1 when the bytes are not such a file.
int WaveDurationMs(const QByteArray& wave);

// What the cue asks of the platform besides the player. The program uses
// the defaults; tests put in their own to count beeps or to pretend that
// there is no output device.
struct SoundServices {
    int (*outputDeviceCount)();  // number of audio output devices
    void (*beep)();              // one system beep
};
SoundServices DefaultSoundServices();
// Installs `services` and returns the ones they replace.
SoundServices SetSoundServices(SoundServices services);

}  // namespace zq
