#include "readme.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace zq::app {

QString FindReadme(const QString& programDir) {
    const QDir dir(programDir);
    for (const QString& relative :
         {QStringLiteral("readme.txt"), QStringLiteral(ZQ_README_FROM_BINDIR "/readme.txt")}) {
        const QFileInfo file(dir.filePath(relative));
        if (file.isFile()) return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

bool OpenReadme(const QString& programDir) {
    const QString readme = FindReadme(programDir);
    if (readme.isEmpty()) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The freedesktop opener, started directly so that its working directory
    // is the program's folder whatever the platform plugin.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {readme}, programDir);
#else
    // The shell's default action starts in the current directory: make it
    // the program's folder for the length of the call.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(programDir);
    const bool started = QDesktopServices::openUrl(QUrl::fromLocalFile(readme));
    QDir::setCurrent(previous);
    return started;
#endif
}

}  // namespace zq::app
