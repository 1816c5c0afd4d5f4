// The program: one instance only, the version text, the main window.
#include <QApplication>
#include <QLockFile>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "sound/sound_cue.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    // A second instance ends at once: no window, no message.
    QLockFile instanceLock(zq::app::InstanceLockPath());
    if (!zq::app::AcquireInstanceLock(instanceLock)) return 0;

    zq::app::SetUpApplication();
    zq::app::MainWindow window(zq::app::ProgramVersionText());
    // The cue at the end of a run with a Zelv win.
    window.platform().soundCue = [](int resource, bool soundOn) {
        zq::PlaySoundCue(resource, soundOn);
    };
    window.show();
    return app.exec();
}
