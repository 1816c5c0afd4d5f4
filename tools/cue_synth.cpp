#include "cue_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string_view>

#include "le_bytes.h"

namespace zq::tools {

namespace {

// Note frequencies (Hz), equal temperament from A4 = 440.
constexpr double kG4 = 392.00, kC5 = 523.25, kE5 = 659.26, kG5 = 783.99;
constexpr double kC6 = 1046.50, kE6 = 1318.51, kG6 = 1567.98, kC7 = 2093.00;

// One struck bell-like note: a few partials, each dying away at its own
// pace, with a 4 ms attack so the strike does not click.
struct Strike {
    double start;  // seconds
    double freq;   // Hz
    double level;  // relative loudness
    double decay;  // seconds for the fundamental to fall to 1/e
};

constexpr Strike kScore[] = {
    // A quick rising arpeggio...
    {0.00, kG4, 0.55, 0.30},
    {0.10, kC5, 0.60, 0.30},
    {0.20, kE5, 0.65, 0.30},
    {0.30, kG5, 0.70, 0.35},
    // ...that lands on a full C major chord which rings out...
    {0.44, kC5, 0.55, 1.40},
    {0.44, kE5, 0.45, 1.30},
    {0.44, kG5, 0.45, 1.20},
    {0.44, kC6, 0.70, 1.10},
    // ...with a sparkle on top.
    {1.05, kE6, 0.30, 0.50},
    {1.17, kG6, 0.28, 0.50},
    {1.29, kC7, 0.26, 0.60},
    {1.60, kC6, 0.30, 0.90},
};

struct Partial {
    double ratio, level, decayScale;
};
constexpr Partial kPartials[] = {
    {1.0, 1.00, 1.0},
    {2.0, 0.32, 0.55},
    {3.0, 0.12, 0.35},
    {4.2, 0.05, 0.20},  // a touch of bell inharmonicity
};

constexpr double kAttack = 0.004;                          // seconds
constexpr double kFadeOut = 0.22;                          // seconds of fade at the very end
constexpr double kHighestPartial = 0.45 * kCueSampleRate;  // Hz

double StrikeAt(const Strike& s, double t) {
    const double age = t - s.start;
    if (age < 0) return 0;
    const double attack = std::min(1.0, age / kAttack);
    double sum = 0;
    for (const Partial& p : kPartials) {
        // Partials near or above half the sample rate would fold back as
        // off-key whistles: leave them out.
        if (s.freq * p.ratio > kHighestPartial) continue;
        sum += p.level * std::exp(-age / (s.decay * p.decayScale)) *
               std::sin(2 * std::numbers::pi * s.freq * p.ratio * age);
    }
    return s.level * attack * sum;
}

void Put(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}
// An INFO sub-chunk: the text with its terminating zero, padded to even.
void PutInfo(std::vector<std::uint8_t>& out, std::string_view id, std::string_view text) {
    Put(out, id);
    Put32(out, static_cast<std::uint32_t>(text.size() + 1));
    Put(out, text);
    out.push_back(0);
    if ((text.size() + 1) % 2 != 0) out.push_back(0);
}

constexpr std::string_view kName = "Zelvona Quindo win chime";
constexpr std::string_view kSoftware = "Zelvona Quindo Simulator make_cue 1.0";

}  // namespace

std::vector<std::uint8_t> CueSamples() {
    std::vector<double> mix(kCueSamples);
    const double length = static_cast<double>(kCueSamples) / kCueSampleRate;
    for (std::size_t i = 0; i < kCueSamples; ++i) {
        const double t = static_cast<double>(i) / kCueSampleRate;
        double v = 0;
        for (const Strike& s : kScore) v += StrikeAt(s, t);
        const double left = length - t;
        if (left < kFadeOut) v *= left / kFadeOut;
        mix[i] = v;
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    // The loudest moment reaches 90 % of full scale.
    const double gain = 0.90 * 127.0 / peak;
    std::vector<std::uint8_t> samples(kCueSamples);
    for (std::size_t i = 0; i < kCueSamples; ++i) {
        const double s = std::clamp(std::round(128.0 + gain * mix[i]), 0.0, 255.0);
        samples[i] = static_cast<std::uint8_t>(s);
    }
    return samples;
}

std::vector<std::uint8_t> MakeCueWave() {
    const std::vector<std::uint8_t> samples = CueSamples();
    std::vector<std::uint8_t> out;
    out.reserve(kCueFileSize);
    Put(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(kCueFileSize - 8));
    Put(out, "WAVE");
    // Format: PCM, mono, 11,025 samples and bytes a second, 1-byte blocks,
    // 8 bits, and an (empty) extra part, so 18 bytes.
    Put(out, "fmt ");
    Put32(out, 18);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, kCueSampleRate);
    Put32(out, kCueSampleRate);
    Put16(out, 1);
    Put16(out, 8);
    Put16(out, 0);
    Put(out, "fact");
    Put32(out, 4);
    Put32(out, static_cast<std::uint32_t>(kCueSamples));
    Put(out, "data");
    Put32(out, static_cast<std::uint32_t>(samples.size()));
    out.insert(out.end(), samples.begin(), samples.end());
    if (samples.size() % 2 != 0) out.push_back(0);
    // LIST/INFO: the sound's name and the software that made it.
    std::vector<std::uint8_t> info;
    Put(info, "INFO");
    PutInfo(info, "INAM", kName);
    PutInfo(info, "ISFT", kSoftware);
    Put(out, "LIST");
    Put32(out, static_cast<std::uint32_t>(info.size()));
    out.insert(out.end(), info.begin(), info.end());
    if (out.size() != kCueFileSize) throw std::logic_error("cue file has the wrong length");
    return out;
}

}  // namespace zq::tools
