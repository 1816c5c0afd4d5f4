// ツール > 記録 (カウンター) with real widgets on real files in a temporary
// folder: taps by their buttons' accessible names, units in one more tap,
// refusals, a double click counted once, undo back to the start, the typed
// spin count, sessions kept across reopening, delete and its undo, combining,
// the phone's export imported (and a bad file refused whole), and counting
// that goes on when the file cannot be written.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/app_setup.h"
#include "estimateui/counting_window.h"
#include "estimateui/posterior_view.h"
#include "records/json_format.h"

using zq::estimateui::CountingWindow;
namespace records = zq::records;

namespace {

// Answers the next modal box by clicking the button with `caption` (or the
// standard button `standard`), as soon as it is shown.
void AnswerNextBox(const QString& caption, QMessageBox::StandardButton standard = {},
                   QString* seenText = nullptr) {
    // The function sits behind a shared pointer so the lambda, which copies that pointer, can
    // queue another copy of itself while it waits for the box.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        // This runs from the event loop that the box's own exec starts. Until a message box is the
        // active modal widget, it tries again every 10 ms.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        if (seenText) *seenText = box->text();
        // A standard button, when given and present in the box, wins. Otherwise the first button
        // whose text equals `caption` is clicked.
        QAbstractButton* target = standard ? box->button(standard) : nullptr;
        for (QAbstractButton* b : box->buttons())
            if (!target && b->text() == caption) target = b;
        // If no button matches, the run stops at once rather than hanging on a modal box that
        // nobody will close.
        if (!target) qFatal("no button %s in the box", qPrintable(caption));
        target->click();
    };
    // The zero delay queues the first attempt, so nothing happens until the caller's next action
    // opens the box and enters its loop. Callers therefore call this before the click that opens
    // the box.
    QTimer::singleShot(0, *attempt);
}

// Each test slot gets a fresh temporary folder and a fresh window from init(), and cleanup()
// removes both.
class CountingWindowTest : public QObject {
    Q_OBJECT

  private:
    // The folder outlives the window: cleanup() resets the window first.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<CountingWindow> window_;
    // This is the clock the window reads. Only the test moves it, mostly through Tap().
    std::int64_t now_ = 1'797'182'535'000;

    // The store sits in a "data" subfolder that the test never makes itself.
    QString StorePath() const { return dir_->filePath("data/sessions.sqlite"); }
    void OpenWindow(const QString& path) {
        // The clock lambda reads now_ on each call, so the window sees time pass only when a test
        // changes now_.
        window_ = std::make_unique<CountingWindow>(path, nullptr, [this] { return now_; });
        window_->show();
        // The window must be exposed before simulated mouse clicks reach its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    template <class T = QWidget>
    T* W(const char* name) {
        // Widgets are found by object name. A missing one stops the run instead of failing later
        // on a null pointer.
        auto* w = window_->findChild<T*>(name);
        if (!w) qFatal("no widget %s in the counting window", name);
        return w;
    }
    // The button a screen reader announces as `name`.
    QPushButton* Named(const QString& name) {
        QPushButton* found = nullptr;
        // A name shared by two buttons is fatal, so each lookup also checks that accessible names
        // are unique.
        for (QPushButton* b : window_->findChildren<QPushButton*>())
            if (b->accessibleName() == name) {
                if (found) qFatal("two buttons named %s", qPrintable(name));
                found = b;
            }
        if (!found) qFatal("no button named %s", qPrintable(name));
        return found;
    }
    // A tap a second after the one before.
    void Tap(const QString& name) {
        // Each tap is one second after the last, which keeps it outside the double-click guard;
        // aDoubleClickCountsOnce shows what same-instant clicks do.
        now_ += 1000;
        QTest::mouseClick(Named(name), Qt::LeftButton);
    }
    QString Message() { return W<QLabel>("message")->text(); }
    std::size_t Events() {
        // With no open session, for example after a delete, the count is zero instead of
        // dereferencing a null counter.
        return window_->counter() ? window_->counter()->session().events.size() : 0;
    }
    // Callers must have a session open here, because counter() is dereferenced without a check.
    zq::estimate::Observation Obs() { return window_->counter()->Observation(); }
    void SelectAll() { W<QListWidget>("sessionList")->selectAll(); }
    void SelectRow(int row) {
        auto* list = W<QListWidget>("sessionList");
        // Clearing first makes the row the only selected one, even right after SelectAll().
        list->clearSelection();
        list->setCurrentRow(row);
    }

  private slots:
    void initTestCase() { zq::app::SetUpApplication(); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        OpenWindow(StorePath());
    }
    void cleanup() {
        // The window goes first, so it lets go of the store before the folder is removed.
        window_.reset();
        dir_.reset();
    }

    void buttonsAreNamedForWhatTheyCount() {
        for (const char* name :
             {"BIG", "REG", "リプレイ", "チェリー", "ハズレ", "15枚", "ゼル当選", "取り消し"})
            QVERIFY(Named(QString::fromUtf8(name))->isVisible());
        QVERIFY(window_->StatusText().contains(QStringLiteral("保存されています")));
    }

    void tapsCountWithUnitsInOneMoreTapAndSurviveReopening() {
        // BIG, ハズレ and ゼル当選 are tapped, then 3連 completes the win. A second ハズレ and ゼル当選 are
        // closed by 記録しない. Then 15枚 and チェリー follow.
        Tap("BIG");
        Tap("ハズレ");
        Tap("ゼル当選");
        // The units row opens; the role buttons wait.
        QVERIFY(W("unitsRow")->isEnabled());
        // While a win's units are pending, the role buttons are disabled, so no other tap can come
        // in before them.
        QVERIFY(!Named("ハズレ")->isEnabled());
        Tap("3連");
        Tap("ハズレ");
        Tap("ゼル当選");
        Tap("記録しない");
        Tap("15枚");
        Tap("チェリー");
        QCOMPARE(Events(), std::size_t(7));  // the two wins are one event each
        // The list's line of the open session counts along.
        QVERIFY(W<QListWidget>("sessionList")->currentItem());
        QVERIFY(W<QListWidget>("sessionList")
                    ->currentItem()
                    ->text()
                    .contains(QStringLiteral("(7 タップ)")));
        const zq::estimate::Observation o = Obs();
        // Five role taps (BIG, two ハズレ, 15枚, チェリー) make the 5 spins. The two wins add none.
        QCOMPARE(o.spins, 5u);
        QCOMPARE(o.miss, 2u);
        QCOMPARE(o.wins, 2u);
        QCOMPARE(o.unitsByRow[2], 1u);  // 3 units, the third row
        // The posterior on screen is the estimator's.
        const auto p = zq::estimate::ComputePosterior(o, {});
        // Bars show per mille: a probability of 0.1667 is shown as 167.
        QCOMPARE(W<QProgressBar>("mainBar1")->value(), int(std::lround(p.main[0] * 1000)));
        QVERIFY(W<QProgressBar>("subBar5")->accessibleName().contains(
            zq::estimateui::PercentText(p.sub[4])));
        QVERIFY(W<QLabel>("best")->text().startsWith(QStringLiteral("最有力")));
        // These are kept so the reopened window can be compared against them.
        const auto before = window_->counter()->session();
        const QString best = W<QLabel>("best")->text();

        // Closed and opened again: the session is in the list, whole.
        window_.reset();
        OpenWindow(StorePath());
        auto* list = W<QListWidget>("sessionList");
        QCOMPARE(list->count(), 1);
        QVERIFY(list->item(0)->text().contains(QStringLiteral("7 タップ")));
        // A listed session is not counted into until it is selected and opened.
        SelectRow(0);
        QTest::mouseClick(W<QPushButton>("openSession"), Qt::LeftButton);
        QVERIFY(window_->counter());
        QCOMPARE(window_->counter()->session().events, before.events);
        QCOMPARE(W<QLabel>("best")->text(), best);
    }

    void aTieNamesNoWinner() {
        Tap("リプレイ");  // the same odds under every setting
        QCOMPARE(W<QLabel>("best")->text(), QStringLiteral("最有力: メイン 差なし × サブ 差なし"));
        Tap("BIG");  // setting 6 has more BIG
        QVERIFY(W<QLabel>("best")->text().startsWith(QStringLiteral("最有力: メイン 設定６")));
    }

    void impossibleTapsAreRefusedInJapanese() {
        // A win is refused while no miss has been tapped yet, and the units row stays closed.
        Tap("ゼル当選");  // no miss yet
        QCOMPARE(Events(), std::size_t(0));
        QCOMPARE(Message(),
                 QString::fromStdString(records::RefusalJa(records::TapRefusal::WinWithoutMiss)));
        QVERIFY(!W("unitsRow")->isEnabled());
        Tap("ハズレ");
        Tap("ゼル当選");
        Tap("1連");
        // After one miss and its one win, another win is refused, and the message points to ハズレ.
        Tap("ゼル当選");  // one miss, one win already
        QCOMPARE(Events(), std::size_t(2));
        QVERIFY(Message().contains(QStringLiteral("ハズレ")));
    }

    void aDoubleClickCountsOnce() {
        // The double click and the two click() calls all happen at the same now_, so together they
        // add a single event.
        QTest::mouseDClick(Named("ハズレ"), Qt::LeftButton);
        // Two clicks at the same instant, as a double click gives them.
        Named("ハズレ")->click();
        Named("ハズレ")->click();
        QCOMPARE(Events(), std::size_t(1));
        QVERIFY(Message().contains(QStringLiteral("ダブルクリック")));
        // A second double click on ゼル当選 lands on the units row's place:
        // still one win, its units still to choose.
        now_ += 1000;
        QTest::mouseClick(Named("ゼル当選"), Qt::LeftButton);
        QTest::mouseClick(Named("1連"), Qt::LeftButton);
        QVERIFY(W("unitsRow")->isEnabled());
        QCOMPARE(Events(), std::size_t(1));
        // A click exactly kRepeatGuardMs later is taken, which sets the guard's boundary: the
        // units are recorded and the win becomes the second event.
        now_ += CountingWindow::kRepeatGuardMs;
        QTest::mouseClick(Named("1連"), Qt::LeftButton);
        QCOMPARE(Events(), std::size_t(2));
    }

    void undoGoesBackToTheStart() {
        // Four events result, because 5連 completes the ゼル当選 tap rather than adding a fifth event.
        for (const char* name : {"BIG", "ハズレ", "ゼル当選", "5連", "チェリー"}) Tap(name);
        QCOMPARE(Events(), std::size_t(4));
        // `left` is unsigned, so the loop breaks at zero before the decrement could wrap it.
        for (std::size_t left = 3;; --left) {
            Tap("取り消し");
            QCOMPARE(Events(), left);
            if (left == 0) break;
        }
        // Undo with nothing left only shows a message, and the summary returns to its empty text.
        Tap("取り消し");
        QCOMPARE(Message(), QStringLiteral("取り消すタップがありません。"));
        QCOMPARE(W<QLabel>("best")->text(), QStringLiteral("まだ記録がありません"));
        // The file agrees.
        window_.reset();
        OpenWindow(StorePath());
        QVERIFY(
            W<QListWidget>("sessionList")->item(0)->text().contains(QStringLiteral("0 タップ")));
        // Undo during the units choice closes the choice only.
        Tap("ハズレ");
        Tap("ゼル当選");
        Tap("取り消し");
        QVERIFY(!W("unitsRow")->isEnabled());
        QCOMPARE(Events(), std::size_t(1));
    }

    void typedSpinsComeFromTheMachinesDisplay() {
        QTest::mouseClick(W<QPushButton>("newSession"), Qt::LeftButton);
        QTest::mouseClick(W<QRadioButton>("modeTyped"), Qt::LeftButton);
        QVERIFY(W("typedSpins")->isVisible());
        // The 15枚 button is hidden in typed mode, because spins come from the typed count instead.
        QVERIFY(!Named("15枚")->isVisible());
        // With zero spins typed, any role would outnumber the spins, so the tap is refused.
        Tap("BIG");  // no spin count yet
        QCOMPARE(Events(), std::size_t(0));
        QCOMPARE(Message(),
                 QString::fromStdString(records::RefusalJa(records::TapRefusal::RolesAboveSpins)));
        // Full-width digits and comma are accepted: "１，２０" is read as 120 spins.
        W<QLineEdit>("typedSpins")->setText(QStringLiteral("１，２０"));  // full width
        QTest::mouseClick(W<QPushButton>("recordSpins"), Qt::LeftButton);
        Tap("BIG");
        Tap("ハズレ");
        QCOMPARE(Obs().spins, 120u);
        QCOMPARE(Obs().big, 1u);
        // The mode cannot change under taps.
        QVERIFY(!W<QRadioButton>("modeTaps")->isEnabled());
        QCOMPARE(window_->counter()->session().spinMode, records::SpinMode::Typed);
    }

    void deleteAsksAndCanBeUndone() {
        Tap("ハズレ");
        W<QLineEdit>("sessionName")->setText(QStringLiteral("駅前 5番台"));
        // setText() does not emit editingFinished, so the test emits it to make the window take
        // the name.
        emit W<QLineEdit>("sessionName")->editingFinished();
        const auto session = window_->counter()->session();
        QCOMPARE(session.name, std::string("駅前 5番台"));
        SelectRow(0);
        // Answering No leaves the session in the list.
        AnswerNextBox({}, QMessageBox::No);
        QTest::mouseClick(W<QPushButton>("deleteSession"), Qt::LeftButton);
        QCOMPARE(W<QListWidget>("sessionList")->count(), 1);
        QString asked;
        // The question's text is kept to check that it names the session.
        AnswerNextBox({}, QMessageBox::Yes, &asked);
        QTest::mouseClick(W<QPushButton>("deleteSession"), Qt::LeftButton);
        QVERIFY(asked.contains(QStringLiteral("駅前 5番台")));
        QCOMPARE(W<QListWidget>("sessionList")->count(), 0);
        QVERIFY(!window_->counter());
        // Undo brings the deleted session back to the list, and the reopened store then returns it
        // equal, name included.
        QTest::mouseClick(W<QPushButton>("undoDelete"), Qt::LeftButton);
        QCOMPARE(W<QListWidget>("sessionList")->count(), 1);
        window_.reset();
        OpenWindow(StorePath());
        SelectRow(0);
        QTest::mouseClick(W<QPushButton>("openSession"), Qt::LeftButton);
        QCOMPARE(window_->counter()->session(), session);
    }

    void sessionsOfOneMachineAndDayCombine() {
        // Each pass makes a session with one name: BIG, ハズレ and a win, with 2連 the first time and
        // no units the second.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(W<QPushButton>("newSession"), Qt::LeftButton);
            W<QLineEdit>("sessionName")->setText(QStringLiteral("駅前 7番台"));
            emit W<QLineEdit>("sessionName")->editingFinished();
            Tap("BIG");
            Tap("ハズレ");
            Tap("ゼル当選");
            Tap(i ? "記録しない" : "2連");
        }
        SelectAll();
        QTest::mouseClick(W<QPushButton>("combine"), Qt::LeftButton);
        auto* dialog = window_->findChild<QDialog*>("combinedView");
        QVERIFY(dialog);
        // The expected sum: 4 spins (BIG and ハズレ twice), 2 BIG, 2 misses, 2 wins, and one 2連 in
        // the second units row.
        zq::estimate::Observation sum;
        sum.spins = 4;
        sum.big = 2;
        sum.miss = 2;
        sum.wins = 2;
        sum.unitsRecorded = true;
        sum.unitsByRow[1] = 1;
        const auto p = zq::estimate::ComputePosterior(sum, {});
        QCOMPARE(dialog->findChild<QProgressBar*>("subBar2")->value(),
                 int(std::lround(p.sub[1] * 1000)));
        dialog->close();
        // Another machine does not combine.
        QTest::mouseClick(W<QPushButton>("newSession"), Qt::LeftButton);
        W<QLineEdit>("sessionName")->setText(QStringLiteral("駅前 8番台"));
        emit W<QLineEdit>("sessionName")->editingFinished();
        SelectAll();
        QTest::mouseClick(W<QPushButton>("combine"), Qt::LeftButton);
        QVERIFY(Message().contains(QStringLiteral("同じ台")));
    }

    void thePhonesExportImportsAndNeverOverwritesUnasked() {
        // The fixture folder comes from the build as the ZQ_RECORDS_FIXTURES macro.
        const QString phone = QStringLiteral(ZQ_RECORDS_FIXTURES "/example.json");
        QVERIFY(window_->ImportFile(phone));
        auto* list = W<QListWidget>("sessionList");
        QCOMPARE(list->count(), 1);
        SelectRow(0);
        QTest::mouseClick(W<QPushButton>("openSession"), Qt::LeftButton);
        QFile f(phone);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file is also parsed directly, so the opened session can be compared with what the
        // reader gives.
        const auto read = records::ReadSessions(bytes.toStdString());
        QCOMPARE(window_->counter()->session(), read.sessions[0]);
        const auto p = zq::estimate::ComputePosterior(records::ObservationOf(read.sessions[0]), {});
        const auto shown = zq::estimate::ComputePosterior(Obs(), {});
        // The sub posteriors must agree to within 1e-9.
        for (int i = 0; i < 6; ++i) QVERIFY(std::abs(p.sub[i] - shown.sub[i]) < 1e-9);

        // Tapped on here, then the same file again: asked, and kept.
        Tap("チェリー");
        QString asked;
        AnswerNextBox(QStringLiteral("読み込まない"), {}, &asked);
        QVERIFY(window_->ImportFile(phone));
        QVERIFY(asked.contains(QStringLiteral("駅前ホール 123番台")));
        // Declining keeps the local copy: the file's 5 events plus the チェリー tap.
        QCOMPARE(Events(), std::size_t(6));
        // As a second session: both there.
        AnswerNextBox(QStringLiteral("別の記録として読み込む"));
        QVERIFY(window_->ImportFile(phone));
        QCOMPARE(list->count(), 2);
        // Replaced, when the player says so.
        AnswerNextBox(QStringLiteral("置き換える"));
        QVERIFY(window_->ImportFile(phone));
        // Replacing drops the local tap and leaves the file's 5 events.
        QCOMPARE(Events(), std::size_t(5));

        // And out again: the export reads back as the same sessions.
        SelectAll();
        const QString out = dir_->filePath("out.json");
        // Only the file's session is exported, by id, and it must read back equal to what was
        // imported.
        QVERIFY(window_->ExportTo(out, {QString::fromStdString(read.sessions[0].id)}));
        QFile back(out);
        QVERIFY(back.open(QIODevice::ReadOnly));
        const auto again = records::ReadSessions(back.readAll().toStdString());
        QVERIFY(!again.error);
        QCOMPARE(again.sessions, read.sessions);
    }

    void aBadFileIsRefusedWhole() {
        const QString bad = dir_->filePath("bad.json");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first session is fine, the second has units no column grants.
        f.write(R"({"format":"zqsim-sessions","version":1,"exported":"","sessions":[
          {"id":"00000000000000000000000000000001","name":"a","date":"2026-12-13",
           "spinMode":"taps","notes":"","events":[]},
          {"id":"00000000000000000000000000000002","name":"b","date":"2026-12-13",
           "spinMode":"taps","notes":"","events":[{"at":1,"kind":"miss"},
           {"at":2,"kind":"win","units":4}]}]})");
        f.close();
        QString shown;
        AnswerNextBox({}, QMessageBox::Ok, &shown);
        // The import fails as a whole: the message names session 2, tap 2, and the list stays
        // empty although session 1 was valid.
        QVERIFY(!window_->ImportFile(bad));
        QVERIFY(shown.contains(QStringLiteral("セッション 2 のタップ 2")));
        QVERIFY(shown.contains(QStringLiteral("何も取り込んでいません")));
        QCOMPARE(W<QListWidget>("sessionList")->count(), 0);
        // Ten megabytes of junk: refused unread.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10 * 1024 * 1024, 'x'));
        f.close();
        AnswerNextBox({}, QMessageBox::Ok, &shown);
        QVERIFY(!window_->ImportFile(bad));
        QVERIFY(shown.contains(QStringLiteral("大きすぎます")));
    }

    void aFileThatCannotBeWrittenStillCountsAndOffersExport() {
        // The data folder's place is taken by a plain file: nothing can be made there.
        QFile blocker(dir_->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        window_.reset();
        OpenWindow(dir_->filePath("blocked/sessions.sqlite"));
        QVERIFY(window_->StatusText().contains(QStringLiteral("保存されていません")));
        // Counting goes on in memory: a miss and a win with 7連 make 2 events.
        Tap("ハズレ");
        Tap("ゼル当選");
        Tap("7連");
        QCOMPARE(Obs().wins, 1u);
        QVERIFY(W("exportUnsaved")->isVisible());
        const QString out = dir_->filePath("rescued.json");
        // The rescue export writes those 2 events, read back from the file.
        QVERIFY(window_->ExportTo(out, {QString::fromStdString(window_->counter()->session().id)}));
        QFile back(out);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(records::ReadSessions(back.readAll().toStdString()).sessions.at(0).events.size(),
                 std::size_t(2));
        // Another session, then back: the unsaved taps are still there.
        const std::string first = window_->counter()->session().id;
        QTest::mouseClick(W<QPushButton>("newSession"), Qt::LeftButton);
        Tap("BIG");
        auto* list = W<QListWidget>("sessionList");
        QCOMPARE(list->count(), 2);
        // The row is found by the id stored under Qt::UserRole rather than by its position.
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString().toStdString() == first)
                SelectRow(row);
        QTest::mouseClick(W<QPushButton>("openSession"), Qt::LeftButton);
        QCOMPARE(window_->counter()->session().id, first);
        QCOMPARE(Events(), std::size_t(2));
        // Closing asks first.
        AnswerNextBox({}, QMessageBox::Cancel);
        QVERIFY(!window_->close());
        AnswerNextBox({}, QMessageBox::Discard);
        QVERIFY(window_->close());
    }

    void aCorruptedFileIsMovedAsideWithAMessage() {
        // The window is closed before the store file is overwritten with bytes that are not a
        // database.
        window_.reset();
        QFile junk(StorePath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database");
        junk.close();
        OpenWindow(StorePath());
        QVERIFY(window_->StatusText().contains(QStringLiteral("壊れていた")));
        // Exactly one moved-aside copy, named sessions.sqlite.corrupt-*, is left in the data
        // folder.
        const QStringList kept =
            QDir(dir_->filePath("data")).entryList({"sessions.sqlite.corrupt-*"});
        QCOMPARE(kept.size(), 1);
        Tap("BIG");
        // After the move, a new store works: the tap is saved.
        QVERIFY(window_->counter()->Saving());
    }
};

}  // namespace

// QTEST_MAIN builds the application and runs the private slots, with init() and cleanup() around
// each one.
QTEST_MAIN(CountingWindowTest)
#include "counting_window_test.moc"
