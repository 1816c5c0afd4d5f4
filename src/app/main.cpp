// The program: one instance only, the version text, the main window.
#include <QApplication>
#include <QLockFile>
#include <cstdio>
#include <cstring>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "zq_version.h"

namespace {

// --help and --version answer on the terminal without a window or a
// display, for the user and for the manual page generator. Every other
// argument is left to Qt (-platform, -style, ...).
bool AnswerInfoOption(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zqsim (Zelvona Quindo Simulator) %s\n%s\n", zq::version::kText,
                        zq::version::kCopyright);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf(
                "Usage: zqsim [--help] [--version]\n"
                "Simulate, spin by spin, stays of a pachislot machine in its high-probability\n"
                "state, in a window with a Japanese user interface.\n"
                "\n"
                "The window holds every setting; nothing is read from or written to files,\n"
                "and only one copy runs at a time per user.\n"
                "\n"
                "Options:\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n"
                "\n"
                "Standard Qt options such as -platform and -style are accepted.\n"
                "See also zqsim-batch(1) for many stays at once and zqsim-estimate(1) for\n"
                "the setting estimate, both from a terminal.\n");
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (AnswerInfoOption(argc, argv)) return 0;
    QApplication app(argc, argv);

    // A second instance ends at once: no window, no message.
    QLockFile instanceLock(zq::app::InstanceLockPath());
    if (!zq::app::AcquireInstanceLock(instanceLock)) return 0;

    zq::app::SetUpApplication();
    zq::app::ProgramServices services;
    zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
    window.show();
    return app.exec();
}
