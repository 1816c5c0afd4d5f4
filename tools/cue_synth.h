#pragma once
// The sound cue that ends a run with a Zelv win: a short rising chime that
// opens into a ringing major chord, synthesised here from sine partials, so
// that the tool makes the same bytes on every run. No recorded sample is used.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::tools {

inline constexpr int kCueSampleRate = 11025;        // samples a second, mono, 8-bit unsigned
inline constexpr std::size_t kCueSamples = 33070;   // a little under 3.0 s
inline constexpr std::size_t kCueFileSize = 33220;  // the whole RIFF file

// The samples of the cue: unsigned 8-bit, 128 is silence.
std::vector<std::uint8_t> CueSamples();

// The complete RIFF/WAVE file: "fmt " (18 bytes, PCM), "fact", "data" and a
// LIST/INFO chunk with the sound's name and the software that made it, in
// that order, kCueFileSize bytes.
std::vector<std::uint8_t> MakeCueWave();

}  // namespace zq::tools
