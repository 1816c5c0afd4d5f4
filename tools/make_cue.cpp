// Writes the sound cue, a RIFF/WAVE file synthesised from our own code.
//
//   make_cue [output file]      (default: cue.wav)

#include <cstdio>
#include <fstream>

#include "cue_synth.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "cue.wav";
    const std::vector<std::uint8_t> wave = zq::tools::MakeCueWave();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(wave.data()),
               static_cast<std::streamsize>(wave.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_cue: cannot write %s\n", path);
        return 1;
    }
    std::printf("make_cue: wrote %s (%zu bytes)\n", path, wave.size());
    return 0;
}
