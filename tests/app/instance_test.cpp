// The program runs once per user: a second start ends at once, silently,
// and a lock left by an instance that died does not keep the next one out.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each test starts the program at ZQSIM_PATH as child processes that share one private runtime
// directory, so the lock they compete for lies in a temporary folder. cleanup kills whatever is
// still running and deletes the lock, so every test begins with no instance and no lock.
class InstanceTest : public QObject {
    Q_OBJECT

  private:
    // One directory for the whole test object, shared by every test and removed only when the
    // object is destroyed.
    QTemporaryDir runtimeDir_;
    // Owns every process launched, so the pointers Launch hands out stay valid until cleanup
    // clears the vector after killing them.
    std::vector<std::unique_ptr<QProcess>> processes_;

    QString LockPath() const { return runtimeDir_.filePath("zqsim.lock"); }

    // Returns as soon as the start is requested, without waiting for it; callers wait as they
    // need.
    QProcess* Launch() {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With XDG_RUNTIME_DIR pointing at the temporary directory, the instances started here
        // find only each other's lock.
        env.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(ZQSIM_PATH), {});
        processes_.push_back(std::move(p));
        return processes_.back().get();
    }

    // Size rather than existence: an empty file does not count as held, and QFileInfo gives 0 for
    // a file that does not exist.
    bool LockWritten() const { return QFileInfo(LockPath()).size() > 0; }

    // Starts an instance and waits until it holds the lock; nullptr if it
    // never did.
    QProcess* LaunchFirst() {
        QProcess* first = Launch();
        if (!first->waitForStarted(5000)) return nullptr;
        // Polls every 10 ms for up to 10 s. The final check is made again, so a lock written just
        // as the deadline passed still counts.
        QDeadlineTimer deadline(10000);
        while (!LockWritten() && !deadline.hasExpired()) QTest::qWait(10);
        return LockWritten() ? first : nullptr;
    }

  private slots:
    void init() {
        QVERIFY(runtimeDir_.isValid());
        // Owner-only read, write and search, set again before each test.
        QFile::setPermissions(runtimeDir_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void cleanup() {
        for (auto& p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        processes_.clear();
        // A killed instance leaves its lock behind, so it is removed here.
        QFile::remove(LockPath());
    }

    void secondInstanceEndsAtOnceWithoutAWordWhileTheFirstRunsOn() {
        QProcess* first = LaunchFirst();
        QVERIFY(first);
        QProcess* second = Launch();
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        QCOMPARE(second->readAllStandardError(), QByteArray());
        // Gives the first instance time to react to the second one's start before checking that it
        // is still alive.
        QTest::qWait(200);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void aLongRunningFirstInstanceStillKeepsTheSecondOut() {
        // The lock of a live instance is never stale, however old it is.
        QProcess* first = LaunchFirst();
        QVERIFY(first);
        QFile lock(LockPath());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        // Backdates the lock by two days, so an instance that judged a lock stale by its age alone
        // would take it over and keep running.
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                 QFileDevice::FileModificationTime));
        lock.close();
        QProcess* second = Launch();
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void anEmptyLockLeftByAnInstanceKilledWhileTakingItDoesNotBlock() {
        QFile lock(LockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QProcess* next = Launch();
        QVERIFY(next->waitForStarted(5000));
        // If the process is still running after 1.5 s, it did not take the empty lock as a live
        // instance's.
        QVERIFY(!next->waitForFinished(1500));
        QVERIFY(LockWritten());
    }

    void aLockLeftByAKilledInstanceDoesNotBlockTheNextStart() {
        QProcess* first = LaunchFirst();
        QVERIFY(first);
        first->kill();  // SIGKILL: the lock file stays behind
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFile::exists(LockPath()));
        QProcess* next = Launch();
        QVERIFY(next->waitForStarted(5000));
        const bool finished = next->waitForFinished(1500);
        // On failure, the new instance's error output is shown as the message.
        QVERIFY2(!finished, next->readAllStandardError().constData());
        QCOMPARE(next->state(), QProcess::Running);
    }
};

}  // namespace

QTEST_GUILESS_MAIN(InstanceTest)
#include "instance_test.moc"
