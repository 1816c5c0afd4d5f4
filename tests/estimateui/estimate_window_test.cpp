// ツール > 設定判別 with real widgets: typing counts moves the bars, the main
// window's runs feed the record without changing the main window, and the
// guessing game hides the setting lists and gives them back.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/app_setup.h"
#include "app/main_window.h"
#include "app/program_services.h"
#include "estimateui/counting_window.h"
#include "estimateui/estimate_window.h"
#include "input_cases.h"
#include "records/session.h"
#include "records/store.h"

using zq::app::MainWindow;

namespace {
// The program's own draws, without its sound: a run here needs no cue.
class QuietServices : public zq::app::ProgramServices {
  public:
    void PlaySoundCue(int, bool, std::function<void()> finished) override {
        QTimer::singleShot(0, std::move(finished));
    }
};
}  // namespace
using zq::estimateui::EstimateWindow;

namespace {

// Clicks OK in the next message box once it shows, keeping its text.
void AnswerNextBox(QString* text) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        *text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
    QTimer::singleShot(0, *attempt);
}

// Answers the next name dialog once it shows: keeps the name it offered,
// then types `name` and presses OK (or cancels when `name` is null).
void AnswerNameDialog(QString* offered, const QString& name) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [=] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        *offered = dialog->textValue();
        if (name.isNull()) {
            dialog->reject();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        edit->selectAll();
        edit->insert(name);  // Japanese text, as an input method gives it
        QTest::keyClick(edit, Qt::Key_Return);
    };
    QTimer::singleShot(0, *attempt);
}

class EstimateWindowTest : public QObject {
    Q_OBJECT

  private:
    QuietServices services_;
    std::unique_ptr<MainWindow> main_;
    QPointer<EstimateWindow> estimator_;

    template <class T = QWidget>
    T* E(const char* name) {
        auto* w = estimator_->findChild<T*>(name);
        if (!w) qFatal("no widget %s in the estimator", name);
        return w;
    }
    template <class T = QWidget>
    T* M(const char* name) {
        auto* w = qobject_cast<T*>(main_->ControlWidget(name));
        if (!w) qFatal("no widget %s in the main window", name);
        return w;
    }
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = E<QLineEdit>(field);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    int Bar(const char* name) { return E<QProgressBar>(name)->value(); }
    // The field's widget name from the typed-input table's key.
    static QString WidgetName(zq::estimate::FieldId f) {
        using K = zq::estimate::FieldId::Kind;
        const std::string key = zq::estimate::testing::FieldKey(f);
        switch (f.kind) {
            case K::Count:
                return QString::fromStdString(key);
            case K::Units:
                return QStringLiteral("units") + QString::fromStdString(key.substr(1));
            case K::PriorMain:
                return QStringLiteral("priorMain%1").arg(f.index + 1);
            case K::PriorSub:
                break;
        }
        return QStringLiteral("priorSub%1").arg(f.index + 1);
    }
    QString MainText(const char* name) {
        QWidget* w = main_->ControlWidget(name);
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
        qFatal("no text in %s", name);
    }
    qulonglong Count(const char* field) { return E<QLineEdit>(field)->text().toULongLong(); }
    // The sessions in the sessions' file, read afresh.
    std::vector<zq::records::Session> StoredSessions() {
        auto opened = zq::records::Store::Open(MainWindow::SessionsFile().toStdString(), 0);
        std::vector<zq::records::Session> out;
        const auto rows = opened.store ? opened.store->List() : std::nullopt;
        if (!rows) return out;
        for (const zq::records::SessionSummary& row : *rows)
            if (auto s = opened.store->Load(row.id)) out.push_back(std::move(*s));
        return out;
    }
    // Saves with the name dialog answered; the name it offered.
    QString SaveAs(const QString& name) {
        QString offered;
        AnswerNameDialog(&offered, name);
        E<QPushButton>("saveSession")->click();
        return offered;
    }
    // The stored session gives back the window's counts, and so its posterior.
    void CheckSessionMatchesWindow(const zq::records::Session& s) {
        QCOMPARE(s.spinMode, zq::records::SpinMode::Typed);
        QCOMPARE(s.events.front().kind, zq::records::EventKind::Spins);
        QVERIFY(!zq::records::FirstBadEvent(s));
        for (const zq::records::Event& e : s.events) QCOMPARE(e.at, s.events.front().at);
        const zq::estimate::Observation o = zq::records::ObservationOf(s);
        for (const char* field : {"spins", "big", "reg", "replay", "cherry", "miss", "wins"}) {
            const std::uint64_t got = std::string(field) == "spins"    ? o.spins
                                      : std::string(field) == "big"    ? o.big
                                      : std::string(field) == "reg"    ? o.reg
                                      : std::string(field) == "replay" ? o.replay
                                      : std::string(field) == "cherry" ? o.cherry
                                      : std::string(field) == "miss"   ? o.miss
                                                                       : o.wins;
            QVERIFY2(got == Count(field), field);
        }
        for (std::size_t r = 0; r < o.unitsByRow.size(); ++r)
            QCOMPARE(qulonglong(o.unitsByRow[r]),
                     Count(qPrintable(QStringLiteral("units%1").arg(zq::kAddOnUnits[r]))));
        zq::estimate::Prior prior;  // the window's prior is left at its evens
        const zq::estimate::Posterior p = zq::estimate::ComputePosterior(o, prior);
        QVERIFY(estimator_->Shown());
        QVERIFY(p.main == estimator_->Shown()->main);
        QVERIFY(p.sub == estimator_->Shown()->sub);
    }
    // Start, and the run goes on from the event loop until it has ended.
    void Start() {
        QTest::mouseClick(M<QPushButton>("Command1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!main_->Engine().Running(), 15000);
    }

  private slots:
    void initTestCase() {
        zq::app::SetUpApplication();
        // The drafts' file in a folder of the tests' own, emptied before each.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init() {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(MainWindow::SessionsFile() + QLatin1String(suffix));
        OpenAll();
    }

    void OpenAll() {
        main_ = std::make_unique<MainWindow>(zq::app::ProgramVersionText(), services_);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QAction* item = main_->findChild<QAction*>("estimate");
        QVERIFY2(item, "ツール has no 設定判別 item");
        item->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<EstimateWindow*>(w)) estimator_ = e;
        QVERIFY(estimator_);
        QVERIFY(estimator_->isVisible());
        QVERIFY(!estimator_->isModal());
    }

    void cleanup() {
        main_.reset();
        QVERIFY(!estimator_);  // closed with the main window
    }

    void choosingTheItemAgainBringsTheSameWindow() {
        main_->findChild<QAction*>("estimate")->trigger();
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += qobject_cast<EstimateWindow*>(w) && w->isVisible() ? 1 : 0;
        QCOMPARE(open, 1);
    }

    void withoutDataTheBarsShowThePrior() {
        for (int i = 1; i <= 6; ++i) {
            QCOMPARE(Bar(qPrintable(QStringLiteral("mainBar%1").arg(i))), 167);
            QCOMPARE(Bar(qPrintable(QStringLiteral("subBar%1").arg(i))), 167);
        }
        Type("priorMain6", "3");  // 3 of 8
        QCOMPARE(Bar("mainBar6"), 375);
        QCOMPARE(Bar("mainBar1"), 125);
    }

    void typingCountsMovesTheBars() {
        // One spin, a BIG: 188 of 933 BIG values belong to setting 6.
        Type("spins", "1");
        Type("big", "1");
        QCOMPARE(Bar("mainBar6"), 202);  // 201.5 per mille, rounded
        QCOMPARE(Bar("mainBar1"), 160);
        QCOMPARE(E<QProgressBar>("mainBar6")->format(), QStringLiteral("20.2%"));
        // A miss that won 2 units rules sub setting 6 out.
        Type("spins", "2");
        Type("miss", "1");
        Type("wins", "1");
        Type("units2", "1");
        QCOMPARE(Bar("subBar6"), 0);
        QCOMPARE(Bar("subBar5"), 387);  // 155 * 48 of 19240
        QCOMPARE(E<QTableWidget>("pairs")->item(5, 5)->text(), QStringLiteral("0.0%"));
        QVERIFY(E<QLabel>("top")->text().contains(QStringLiteral("サブ基板 設定５")));
        QVERIFY(E<QLabel>("error")->text().isEmpty());
        estimator_->FinishPending();
        QVERIFY(E<QLabel>("needed")->text().contains(QStringLiteral("1000万回転を超える")));
    }

    // The typed-input table the command and the page run too: the same
    // verdict, the message about the first problem, only its fields marked.
    void theTypedInputTableGivesTheLibrarysVerdicts() {
        namespace est = zq::estimate;
        for (const est::testing::InputCase& c : est::testing::LoadInputCases()) {
            const QByteArray name = QByteArray::fromStdString(c.name);
            const est::InputTexts texts = est::testing::TextsOf(c);
            // Units typed while recorded, then the box set as the case has it.
            E<QCheckBox>("unitsRecorded")->setChecked(true);
            for (const est::FieldId& f : est::testing::AllFields()) {
                QLineEdit* edit = E<QLineEdit>(qPrintable(WidgetName(f)));
                const auto it = c.texts.find(est::testing::FieldKey(f));
                const QString text = it != c.texts.end() ? QString::fromStdString(it->second)
                                     : f.kind == est::FieldId::Kind::PriorMain ||
                                             f.kind == est::FieldId::Kind::PriorSub
                                         ? QStringLiteral("1")
                                         : QStringLiteral("0");
                if (edit->text() == text) continue;
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                // Full-width text arrives as an input method commits it.
                bool ascii = true;
                for (QChar ch : text) ascii = ascii && ch.unicode() < 0x80;
                if (ascii) {
                    QTest::keyClicks(edit, text);
                } else {
                    QInputMethodEvent commit;
                    commit.setCommitString(text);
                    QApplication::sendEvent(edit, &commit);
                }
                QVERIFY2(edit->text() == text, name);
            }
            if (!c.recorded) QTest::mouseClick(E<QCheckBox>("unitsRecorded"), Qt::LeftButton);
            QCOMPARE(E<QCheckBox>("unitsRecorded")->isChecked(), c.recorded);
            const est::ReadResult read = est::ReadInput(texts);
            const QString error = E<QLabel>("error")->text();
            if (c.reason == "ok") {
                QVERIFY2(error.isEmpty(), name + ": " + error.toUtf8());
                QVERIFY2(estimator_->Shown(), name);
                continue;
            }
            QCOMPARE(error, QString::fromStdString(est::JapaneseMessage(read.problems.front())));
            QVERIFY2(!estimator_->Shown(), name);
            for (const est::FieldId& f : est::testing::AllFields()) {
                const bool marked =
                    std::count(c.marked.begin(), c.marked.end(), est::testing::FieldKey(f)) > 0;
                QVERIFY2(E<QLineEdit>(qPrintable(WidgetName(f)))->styleSheet().isEmpty() != marked,
                         name + ": " + QByteArray::fromStdString(est::testing::FieldKey(f)));
            }
        }
    }

    // Counts no setting fits are said to, in red beside the answer; no data
    // and ties name no winner; weights near the largest double still give
    // probabilities.
    void theAnswerSaysWhenItHasNothingToGoOn() {
        QCOMPARE(E<QLabel>("top")->text(),
                 QStringLiteral("最有力: メイン基板 データなし  サブ基板 データなし"));
        // Nothing to go on: no pair of the map is painted as the likely one.
        const auto* pairs = E<QTableWidget>("pairs");
        for (int m = 0; m < pairs->rowCount(); ++m)
            for (int s = 0; s < pairs->columnCount(); ++s)
                QCOMPARE(pairs->item(m, s)->background().color(), QColor(Qt::white));
        const std::pair<const char*, const char*> slip[] = {
            {"spins", "20000"}, {"big", "60"},   {"reg", "28"}, {"replay", "2740"},
            {"cherry", "312"},  {"miss", "840"}, {"wins", "30"}};
        for (const auto& [field, text] : slip) Type(field, QString::fromLatin1(text));
        QCOMPARE(
            E<QLabel>("fit")->text(),
            QStringLiteral("どの設定とも合いません: ハズレが多すぎます — 入力を確かめてください"));
        QVERIFY(!E<QLabel>("fit")->styleSheet().isEmpty());
        Type("miss", "84");
        QVERIFY(E<QLabel>("fit")->text().startsWith(QStringLiteral("当てはまり: p = ")));
        // One replay in one spin: every setting has the same replay odds.
        for (const char* field : {"spins", "replay"}) Type(field, "1");
        for (const char* field : {"big", "reg", "cherry", "miss", "wins"}) Type(field, "0");
        QVERIFY2(E<QLabel>("top")->text().contains(
                     QStringLiteral("メイン基板 同率 設定１・２・３・４・５・６ (各 16.7%)")),
                 qPrintable(E<QLabel>("top")->text()));
        Type("priorMain1", "1e308");
        Type("priorMain2", "1e308");
        QVERIFY(E<QLabel>("error")->text().isEmpty());
        QCOMPARE(Bar("mainBar1"), 500);
        QCOMPARE(Bar("mainBar3"), 0);
    }

    void badInputNamesTheFieldAndClearsTheAnswer() {
        Type("spins", "1");
        Type("big", "2");
        QVERIFY(E<QLabel>("error")->text().contains(QStringLiteral("回転数")));
        QVERIFY(!estimator_->Shown());
        Type("big", "x");
        QVERIFY(E<QLabel>("error")->text().contains(QStringLiteral("「BIG」")));
        QVERIFY(!E<QLineEdit>("big")->styleSheet().isEmpty());
        Type("big", "0");
        Type("wins", "1");
        QVERIFY(E<QLabel>("error")->text().contains(QStringLiteral("ゼル当選")));
        Type("wins", "0");
        QVERIFY(E<QLabel>("error")->text().isEmpty());
        QVERIFY(estimator_->Shown());
    }

    void theMainWindowsRunsFeedTheRecordRunByRun() {
        QCheckBox* use = E<QCheckBox>("useRuns");
        use->click();
        QVERIFY(E<QLineEdit>("spins")->isReadOnly());
        qulonglong spins = 0, big = 0, reg = 0, replay = 0, cherry = 0, miss = 0, wins = 0,
                   units = 0;
        for (int run = 0; run < 5; ++run) {
            const QString before = MainText("Label31");
            Start();
            QVERIFY(!main_->Engine().Running());
            // The main window shows what it always shows after a run.
            QCOMPARE(MainText("Label30"), QString::number(run + 1));
            spins += MainText("Label2").toULongLong();
            big += MainText("Label23").toULongLong();
            reg += MainText("Label24").toULongLong();
            replay += MainText("Label25").toULongLong();
            cherry += MainText("Label26").toULongLong();
            miss += MainText("Label27").toULongLong();
            wins += MainText("Label31").toULongLong() - before.toULongLong();
            units += MainText("Label39").toULongLong();
            QCOMPARE(Count("spins"), spins);
            QCOMPARE(Count("big"), big);
            QCOMPARE(Count("reg"), reg);
            QCOMPARE(Count("replay"), replay);
            QCOMPARE(Count("cherry"), cherry);
            QCOMPARE(Count("miss"), miss);
            QCOMPARE(Count("wins"), wins);
            qulonglong recorded = 0;
            for (int u : {1, 2, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25, 29})
                recorded += u * Count(qPrintable(QStringLiteral("units%1").arg(u)));
            QCOMPARE(recorded, units);
            QVERIFY(estimator_->Shown());
        }
        // Reset starts the record again; unticking gives the inputs back.
        E<QPushButton>("reset")->click();
        QCOMPARE(Count("spins"), 0ull);
        use->click();
        QVERIFY(!E<QLineEdit>("spins")->isReadOnly());
    }

    void theGuessingGameHidesTheListsAndGivesThemBack() {
        auto* combo1 = M<QComboBox>("Combo1");
        combo1->setFocus();
        QTest::keyClick(combo1, Qt::Key_Down);
        QTest::keyClick(combo1, Qt::Key_Down);
        QCOMPARE(MainText("Combo1"), QStringLiteral("設定３"));
        const QString reg = MainText("Text4");
        E<QPushButton>("demo")->click();
        for (const char* list : {"Combo1", "Combo2"}) {
            QCOMPARE(MainText(list), QStringLiteral("？"));
            QVERIFY(!M(list)->isEnabled());
        }
        // The odds displays would give the settings away.
        for (const char* display : {"Text7", "Text4", "Text13", "Text19"})
            QCOMPARE(MainText(display), QStringLiteral("？"));
        QVERIFY(E<QCheckBox>("useRuns")->isChecked());
        QVERIFY(!main_->findChild<QAction*>("batch")->isEnabled());  // it shows the settings
        Start();
        QVERIFY(!M("Combo1")->isEnabled());  // still locked after the run
        QVERIFY(M("Command1")->isEnabled());
        QVERIFY(Count("spins") > 0);
        QCOMPARE(E<QPushButton>("demo")->text(), QStringLiteral("答えを見る"));
        E<QPushButton>("demo")->click();
        QVERIFY(
            E<QLabel>("demoStatus")->text().startsWith(QStringLiteral("正解: メイン基板 設定")));
        QCOMPARE(MainText("Combo1"), QStringLiteral("設定３"));
        QCOMPARE(MainText("Combo2"), QStringLiteral("設定１"));
        QCOMPARE(MainText("Text4"), reg);
        QVERIFY(M("Combo1")->isEnabled());
        QVERIFY(M("Combo2")->isEnabled());
        QCOMPARE(M<QComboBox>("Combo2")->itemText(5), QStringLiteral("設定６"));
        QVERIFY(main_->findChild<QAction*>("batch")->isEnabled());
    }

    // Nothing a player or a screen reader can reach tells the secret: the
    // comparison and the batch (which open on the chosen settings) are
    // disabled, and no widget of the main window says a figure that
    // follows from the settings through the accessibility tree.
    void theGamesSecretCannotBeReadFromTheWindow() {
        E<QPushButton>("demo")->click();
        for (const char* item : {"batch", "compare"})
            QVERIFY2(!main_->findChild<QAction*>(item)->isEnabled(), item);
        // The model's figures of the secret pair: odds, threshold, 1-in-x.
        const zq::Form1& f = main_->Engine().form();
        QStringList secret;
        for (const zq::TextField* t :
             {&f.Text10, &f.Text8, &f.Text9, &f.Text15, &f.Text7, &f.Text4, &f.Text13, &f.Text19})
            secret << QString::fromStdString(t->Text());
        QStringList heard;
        for (QWidget* w : main_->centralWidget()->findChildren<QWidget*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QStringList says = {a->text(QAccessible::Name), a->text(QAccessible::Value),
                                a->text(QAccessible::Description)};
            if (QAccessibleTextInterface* text = a->textInterface())
                says << text->text(0, text->characterCount());
            if (QAccessibleValueInterface* value = a->valueInterface())
                says << value->currentValue().toString();
            for (int i = 0; i < a->childCount(); ++i)
                if (QAccessibleInterface* child = a->child(i))
                    says << child->text(QAccessible::Name) << child->text(QAccessible::Value);
            for (const QString& s : says)
                if (secret.contains(s)) heard << w->objectName() + "=" + s;
        }
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(", ")));
        // The answer gives everything back.
        E<QPushButton>("demo")->click();
        for (const char* item : {"batch", "compare"})
            QVERIFY2(main_->findChild<QAction*>(item)->isEnabled(), item);
        QCOMPARE(main_->ControlWidget("Text15")->property("text").toString(),
                 QString::fromStdString(f.Text15.Text()));
    }

    void closingTheEstimatorEndsTheGame() {
        E<QPushButton>("demo")->click();
        QCOMPARE(MainText("Combo2"), QStringLiteral("？"));
        QString answer;
        AnswerNextBox(&answer);
        estimator_->close();
        QVERIFY(answer.startsWith(QStringLiteral("正解: メイン基板 設定")));
        QCOMPARE(MainText("Combo2"), QStringLiteral("設定１"));
        QVERIFY(M("Combo2")->isEnabled());
        QTRY_VERIFY(!estimator_);  // deleted once closed
        // Runs go on without an estimator to tell.
        Start();
        QCOMPARE(MainText("Label30"), QStringLiteral("1"));
        main_->findChild<QAction*>("estimate")->trigger();  // a fresh one for cleanup
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<EstimateWindow*>(w)) estimator_ = e;
    }

    void enterInAFieldPressesNoButton() {
        E<QCheckBox>("useRuns")->click();
        Start();
        const qulonglong spins = Count("spins");
        QVERIFY(spins > 0);
        for (const char* field : {"spins", "units3", "priorMain2"}) {
            E(field)->setFocus();
            QTest::keyClick(E(field), Qt::Key_Return);
            QTest::keyClick(E(field), Qt::Key_Enter);
        }
        QVERIFY(estimator_->isVisible());
        QCOMPARE(Count("spins"), spins);  // the record is still there
    }

    void tickingTheRecordKeepsTheTypedCounts() {
        Type("spins", "1000");
        Type("big", "5");
        Type("units3", "2");
        Start();  // a run for the record
        E<QCheckBox>("useRuns")->click();
        QVERIFY(Count("spins") != 1000);
        E<QCheckBox>("useRuns")->click();
        QCOMPARE(Count("spins"), 1000ull);
        QCOMPARE(Count("big"), 5ull);
        QCOMPARE(Count("units3"), 2ull);
    }

    void escapeKeepsTheInputAsADraft() {
        Type("spins", "1234");
        Type("miss", "7");
        Type("priorSub6", "3");
        E<QCheckBox>("useRuns")->click();  // the typed counts are what is kept
        QTest::keyClick(estimator_, Qt::Key_Escape);
        QVERIFY(!estimator_ || !estimator_->isVisible());
        // The program ends and starts again: the input is back.
        main_.reset();
        OpenAll();
        QCOMPARE(Count("spins"), 1234ull);
        QCOMPARE(Count("miss"), 7ull);
        QCOMPARE(E<QLineEdit>("priorSub6")->text(), QStringLiteral("3"));
        QVERIFY(E<QLabel>("draftNote")->isVisible());
    }

    void escapeDuringTheGameShowsTheAnswer() {
        E<QPushButton>("demo")->click();
        QString answer;
        AnswerNextBox(&answer);
        QTest::keyClick(estimator_, Qt::Key_Escape);
        QVERIFY(answer.startsWith(QStringLiteral("正解: メイン基板 設定")));
        QCOMPARE(MainText("Combo2"), QStringLiteral("設定１"));
        // Chosen again from the menu, the window is back in view.
        main_->findChild<QAction*>("estimate")->trigger();
        QVERIFY(estimator_->isVisible());
    }

    void aSettingChangeStartsANewRecordAndSaysSo() {
        E<QCheckBox>("useRuns")->click();
        Start();
        Start();
        QVERIFY(E<QLabel>("recordNote")->text().isEmpty());
        auto* combo1 = M<QComboBox>("Combo1");
        combo1->setFocus();
        QTest::keyClick(combo1, Qt::Key_Down);
        QCOMPARE(MainText("Combo1"), QStringLiteral("設定２"));
        Start();
        QVERIFY(E<QLabel>("recordNote")->text().contains(QStringLiteral("設定が変わった")));
        QCOMPARE(Count("spins"), MainText("Label2").toULongLong());  // this run alone
        QVERIFY(E<QCheckBox>("useRuns")->text().contains(QStringLiteral("(1 回分)")));
    }

    void typedCountsAreSavedAsASession() {
        // The counting window open beside: its list shows the new session.
        main_->findChild<QAction*>("counting")->trigger();
        QListWidget* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<zq::estimateui::CountingWindow*>(w))
                list = c->findChild<QListWidget*>("sessionList");
        QVERIFY(list);
        const int before = list->count();
        const std::pair<const char*, const char*> typed[] = {
            {"spins", "2000"}, {"big", "6"},  {"reg", "4"},    {"replay", "250"}, {"cherry", "30"},
            {"miss", "300"},   {"wins", "5"}, {"units3", "2"}, {"units1", "1"}};
        for (const auto& [field, text] : typed) Type(field, text);
        const QString offered = SaveAs(QStringLiteral("<b>台 12 番"));
        QVERIFY2(offered.startsWith(QStringLiteral("設定判別 20")), qPrintable(offered));
        QVERIFY(E<QLabel>("saveNote")
                    ->text()
                    .contains(QStringLiteral("「<b>台 12 番」を記録として保存しました")));
        QCOMPARE(E<QLabel>("saveNote")->textFormat(), Qt::PlainText);  // the name as typed
        const auto sessions = StoredSessions();
        QCOMPARE(sessions.size(), std::size_t{1});
        QCOMPARE(sessions[0].name, std::string("<b>台 12 番"));
        CheckSessionMatchesWindow(sessions[0]);
        // 1 spins event, 590 roles, 5 wins: 3連 twice, 1連 once, two without units.
        QCOMPARE(sessions[0].events.size(), std::size_t{1 + 590 + 5});
        int noUnits = 0;
        for (const auto& e : sessions[0].events)
            noUnits += e.kind == zq::records::EventKind::Win && e.units == 0;
        QCOMPARE(noUnits, 2);
        QCOMPARE(list->count(), before + 1);
        QVERIFY(list->item(0)->text().contains(QStringLiteral("<b>台 12 番")));

        // Units not recorded: every win is stored without them.
        E<QCheckBox>("unitsRecorded")->click();
        SaveAs(QStringLiteral("連数なし"));
        const auto again = StoredSessions();
        QCOMPARE(again.size(), std::size_t{2});
        for (const auto& s : again)
            if (s.name == "連数なし") {
                const zq::estimate::Observation o = zq::records::ObservationOf(s);
                QCOMPARE(o.wins, 5ull);
                QVERIFY(!o.unitsRecorded);
                QVERIFY(zq::estimate::ComputePosterior(o, {}).main == estimator_->Shown()->main);
            }
    }

    void theMainWindowsRecordIsSavedWithoutTellingTheGamesSecret() {
        E<QCheckBox>("useRuns")->click();
        Start();
        Start();
        QString offered = SaveAs(QStringLiteral("メイン画面の 2 回"));
        QVERIFY2(offered.contains(QStringLiteral("メイン") + MainText("Combo1")) &&
                     offered.contains(QStringLiteral("サブ") + MainText("Combo2")),
                 qPrintable(offered));
        auto sessions = StoredSessions();
        QCOMPARE(sessions.size(), std::size_t{1});
        CheckSessionMatchesWindow(sessions[0]);

        // During the game neither the name offered nor the notes tell the settings.
        E<QPushButton>("demo")->click();
        Start();
        offered = SaveAs(QString());  // cancelled: nothing stored
        QCOMPARE(StoredSessions().size(), std::size_t{1});
        QVERIFY2(!offered.contains(QStringLiteral("設定")), qPrintable(offered));
        offered = SaveAs(QStringLiteral("当ててみよう"));
        QVERIFY2(!offered.contains(QStringLiteral("設定")), qPrintable(offered));
        sessions = StoredSessions();
        QCOMPARE(sessions.size(), std::size_t{2});
        for (const auto& s : sessions)
            if (s.name == "当ててみよう") {
                for (const char* digit : {"１", "２", "３", "４", "５", "６"})
                    QVERIFY(!QString::fromStdString(s.notes).contains(QStringLiteral("設定") +
                                                                      QString::fromUtf8(digit)));
                CheckSessionMatchesWindow(s);
            }
        E<QPushButton>("demo")->click();  // the answer, so that closing asks nothing
    }

    void savingIsRefusedWithTheReason() {
        // Counts that do not add up: said, nothing asked, nothing stored.
        Type("spins", "10");
        Type("big", "20");
        E<QPushButton>("saveSession")->click();
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(E<QLabel>("saveNote")->text().startsWith(QStringLiteral("入力に誤りがある")));
        QVERIFY(StoredSessions().empty());

        // A sessions' file that cannot be opened: the counts are not saved, and it says so.
        main_.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(MainWindow::SessionsFile() + QLatin1String(suffix));
        QVERIFY(QDir().mkpath(MainWindow::SessionsFile()));  // a folder where the file goes
        OpenAll();
        Type("spins", "100");
        Type("miss", "3");
        E<QPushButton>("saveSession")->click();
        QVERIFY(!QApplication::activeModalWidget());
        const QString note = E<QLabel>("saveNote")->text();
        QVERIFY2(note.contains(QStringLiteral("回数は保存されていません")), qPrintable(note));
        main_.reset();
        QVERIFY(QDir().rmdir(MainWindow::SessionsFile()));
    }

    void everyFieldHasItsOwnNameAndItsLabel() {
        QStringList names;
        for (QLineEdit* e : estimator_->findChildren<QLineEdit*>()) {
            QVERIFY2(!e->accessibleName().isEmpty(), qPrintable(e->objectName()));
            names << e->accessibleName();
        }
        QCOMPARE(names.size(), 7 + 14 + 12);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const char* name : {"回転数", "BIG 回数", "ゼル当選 回数", "1連", "29連",
                                 "メイン設定３の重み", "サブ設定６の重み"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
        int buddies = 0;
        for (QLabel* l : estimator_->findChildren<QLabel*>()) buddies += l->buddy() != nullptr;
        QCOMPARE(buddies, 7 + 14 + 2);
        Type("big", "3");
        QVERIFY(E<QProgressBar>("mainBar6")->accessibleName().endsWith(QStringLiteral("%")));
        // Tab goes across the prior's rows, and over the heat map in one stop.
        auto next = [](QWidget* w) {
            do w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus));
            return w;
        };
        QCOMPARE(next(E("priorMain1")), E("priorMain2"));
        QCOMPARE(next(E("priorMain6")), E("priorSub1"));
        QVERIFY(!E<QTableWidget>("pairs")->tabKeyNavigation());
    }
};

}  // namespace

QTEST_MAIN(EstimateWindowTest)
#include "estimate_window_test.moc"
