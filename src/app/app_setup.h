#pragma once
// Start-up helpers of the window program: the single-instance lock, the
// version text, fonts, translations and the program icon.

#include <QIcon>
#include <QLockFile>
#include <QString>
#include <string>

namespace zq::app {

// The installed Japanese font that the application uses by default and to
// which the layout's font names resolve.
inline constexpr const char* kJapaneseFontFamily = "IPAPGothic";

// "major.minor" of the program, from the build's project version.
std::string ProgramVersionText();

// The lock file that marks a running instance, in the user's runtime
// directory.
QString InstanceLockPath();

// Takes the instance lock without waiting. True: this is the only instance.
// False: another live instance holds it. A lock left by an instance that
// died is taken over; a lock file that cannot be made at all (no runtime
// directory) lets the program run rather than keep it from starting.
bool AcquireInstanceLock(QLockFile& lock);

// Sets the application's style (Fusion with its own light palette, whatever
// the desktop's style and theme), its fonts (the default font and the substitutions for
// the layout's font names), loads Qt's Japanese translation for the standard
// dialog buttons and sets the program icon. Call once, after the
// QApplication exists.
void SetUpApplication();

// The program icon (32 x 32); null when the program was built without it.
QIcon ProgramIcon();

}  // namespace zq::app
