#include "program_services.h"

#include <QCoreApplication>

namespace zq::app {

ProgramServices::ProgramServices()
    : random_(zq::EntropySeed()), output_(zq::sound::MakeSystemOutput()), cue_(*output_) {}

void ProgramServices::PlaySoundCue(int resource, bool soundOn, std::function<void()> finished) {
    cue_.PlaySoundCue(resource, soundOn, std::move(finished));
}

void ProgramServices::Exit() {
    // The sound stops with the program; main() returns.
    cue_.Stop();
    QCoreApplication::exit(0);
}

}  // namespace zq::app
