// The program: one instance only, the version text, the main window.
#include <QApplication>
#include <QLockFile>

#include "app/app_setup.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    // A second instance ends at once: no window, no message.
    QLockFile instanceLock(zq::app::InstanceLockPath());
    if (!zq::app::AcquireInstanceLock(instanceLock)) return 0;

    zq::app::SetUpApplication();
    zq::app::MainWindow window(zq::app::ProgramVersionText());
    window.show();
    return app.exec();
}
