#pragma once
// The window program's own services: draws from xoshiro256++ seeded from
// the system's entropy, the sound cue on the machine's audio output, and
// the end of the application's event loops.

#include <memory>

#include "engine/random.h"
#include "qt_platform.h"
#include "sound/sound_cue.h"

namespace zq::app {

class ProgramServices : public Services {
  public:
    ProgramServices();
    float Uniform() override { return random_.Uniform24(); }
    void PlaySoundCue(int resource, bool soundOn, std::function<void()> finished) override;
    void Exit() override;

  private:
    zq::Xoshiro256pp random_;
    std::unique_ptr<zq::sound::Output> output_;
    zq::sound::CuePlayer cue_;
};

}  // namespace zq::app
