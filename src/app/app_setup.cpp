#include "app_setup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTranslator>

#include "engine/engine.h"
#include "twips.h"
#include "zq_version.h"

// Resources compiled into a static library are registered by hand.
static void InitAppResources() {
    Q_INIT_RESOURCE(app);
}

namespace zq::app {

std::string ProgramVersionText() {
    return zq::MakeVersionText(version::kMajor, version::kMinor);
}

QString InstanceLockPath() {
    // The user's runtime directory where the desktop has one (cleared at
    // logout); elsewhere the user's temporary directory, so that no file is
    // left among the user's own.
    QString dir;
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
    if (dir.isEmpty()) dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("zqsim.lock"));
}

bool AcquireInstanceLock(QLockFile& lock) {
    // A lock is never stale by age: the first instance may run for days. It
    // is stale only when the process that wrote it is gone, which QLockFile
    // checks by the process id written in it.
    lock.setStaleLockTime(0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lock.tryLock(0)) return true;
        if (lock.error() != QLockFile::LockFailedError) return true;
        qint64 pid = 0;
        QString host, app;
        if (lock.getLockInfo(&pid, &host, &app)) return false;  // a live instance holds it
        // No process id to check: an instance died between making the file
        // and writing into it, or is writing into it right now. A live
        // writer is done within microseconds.
        QThread::msleep(100);
        if (lock.getLockInfo(&pid, &host, &app)) return false;
        lock.removeStaleLockFile();
    }
    return false;
}

void SetUpApplication() {
    InitAppResources();

    // The layout is fixed in pixels: it must not take its frames, margins
    // and colours from whatever style and theme the desktop has. One style
    // and its own light palette, everywhere.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }

    const QString japanese = QString::fromUtf8(kJapaneseFontFamily);
    QFont::insertSubstitution(QString::fromUtf8(kLayoutFontFamily), japanese);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), japanese);
    QFont::insertSubstitution(QStringLiteral("MS UI Gothic"), japanese);
    // The default font of every control, so that kana and kanji never come
    // from whatever fallback font the system ranks first.
    QFont font(japanese);
    font.setPixelSize(PointsToPixels(9));
    QApplication::setFont(font);

    // Japanese texts on the standard dialog buttons, where Qt translates them.
    static QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QApplication::setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon() {
    const QString path = QStringLiteral(":/icon.png");
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace zq::app
