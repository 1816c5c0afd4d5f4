#include "program_services.h"

#include <QCoreApplication>

namespace zq::app {

ProgramServices::ProgramServices()
    : random_(zq::EntropySeed()), output_(zq::sound::MakeSystemOutput()), cue_(*output_) {}

void ProgramServices::PlaySoundCue(int resource, bool soundOn) {
    cue_.PlaySoundCue(resource, soundOn);
}

void ProgramServices::Exit() {
    // Every event loop ends, the cue's too: main() returns.
    QCoreApplication::exit(0);
}

}  // namespace zq::app
