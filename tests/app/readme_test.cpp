// ReadMe: which readme.txt the program finds (beside it, else the installed
// one relative to it, never a built-in absolute path), and the opener
// started in the program's folder with that file, from the real menu item.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "app/readme.h"

namespace {

bool WriteText(const QString& path, const QByteArray& text, bool executable = false) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
    return true;
}

class ReadmeTest : public QObject {
    Q_OBJECT

    QTemporaryDir openerDir_;
    QString Record() const { return openerDir_.filePath("opened.txt"); }

    // Waits for the stand-in opener's record: its working directory, then
    // its arguments, one a line.
    QStringList WaitForRecord() const {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QFile file(Record());
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.endsWith("END\n")) return text.split('\n', Qt::SkipEmptyParts);
            }
            QTest::qWait(20);
        }
        return {};
    }

  private slots:
    void initTestCase() {
        QVERIFY(openerDir_.isValid());
        // A stand-in for the desktop's opener, first on PATH: it writes down
        // where it was started and with what.
        const QByteArray script =
            "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; echo END; } > '" +
            Record().toUtf8() + ".part' && mv '" + Record().toUtf8() + ".part' '" +
            Record().toUtf8() + "'\n";
        QVERIFY(WriteText(openerDir_.filePath("xdg-open"), script, true));
        qputenv("PATH", openerDir_.path().toUtf8() + ":" + qgetenv("PATH"));
        zq::app::SetUpApplication();
    }

    void init() { QFile::remove(Record()); }

    void findsTheReadme_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("found");
        QTest::newRow("beside the program, as in a build tree or a Windows folder")
            << true << false << "bin/readme.txt";
        QTest::newRow("installed, relative to the program")
            << false << true << "share/doc/zqsim/readme.txt";
        QTest::newRow("both: the one beside the program wins") << true << true << "bin/readme.txt";
        QTest::newRow("neither: nothing") << false << false << "";
    }
    void findsTheReadme() {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir prefix(root.path());
        QVERIFY(prefix.mkpath("bin"));
        if (beside) QVERIFY(WriteText(prefix.filePath("bin/readme.txt"), "beside"));
        if (installed)
            QVERIFY(WriteText(prefix.filePath("share/doc/zqsim/readme.txt"), "installed"));
        // A folder named readme.txt is not a readme.
        if (!beside) QVERIFY(prefix.mkpath("bin/readme.txt"));
        const QString want = found.isEmpty() ? QString() : prefix.filePath(found);
        QCOMPARE(zq::app::FindReadme(prefix.filePath("bin")), want);
    }

    // The menu item, clicked in the real window started from another folder:
    // the opener runs in the program's folder and gets the readme beside it.
    void theMenuItemOpensTheReadmeInTheProgramsFolder() {
        const QString programDir = QCoreApplication::applicationDirPath();
        QVERIFY2(QFile::exists(programDir + "/readme.txt"),
                 "the build puts readme.txt beside this test");
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        // The program's services, without its end: the test goes on.
        struct Services : zq::app::ProgramServices {
            void Exit() override {}
        } services;
        zq::app::MainWindow window(zq::app::ProgramVersionText(), services);
        window.show();
        window.MenuAction("readme")->trigger();

        const QStringList record = WaitForRecord();
        QCOMPARE(record.size(), 3);
        QCOMPARE(QFileInfo(record[0]).canonicalFilePath(),
                 QFileInfo(programDir).canonicalFilePath());
        QCOMPARE(QFileInfo(record[1]).canonicalFilePath(),
                 QFileInfo(programDir + "/readme.txt").canonicalFilePath());
        // The program's own working directory is left as it was.
        QCOMPARE(QDir::currentPath(), QDir(elsewhere.path()).path());
        QVERIFY(window.isVisible());
    }

    void noReadmeStartsNoOpener() {
        QTemporaryDir empty;
        QVERIFY(!zq::app::OpenReadme(empty.path()));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Record()));
    }
};

}  // namespace

QTEST_MAIN(ReadmeTest)
#include "readme_test.moc"
