// The window's widgets at their places: every control of the model made as
// its widget, placed in twips as the layout gives it, styled, bound to its
// control, named for screen readers, and the Tab order.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "app_setup.h"
#include "engine/controls.h"
#include "figure_label.h"
#include "lamp_widget.h"
#include "main_window.h"
#include "twips.h"
#include "window_bindings.h"

namespace zq::app {

namespace {

constexpr Twips kClientArea{0, 0, 8220, 5760};

// Style of a label: alignment, and a font and colour of its own.
struct LabelStyle {
    Qt::Alignment align = Qt::AlignLeft;
    double points = 0;  // 0: the window's default font
    bool hasColor = false;
    std::uint32_t color = 0;
    bool figure = false;  // a counter or figure: every digit always shown
};
constexpr LabelStyle kLeft{};
constexpr LabelStyle kRight{Qt::AlignRight};
constexpr LabelStyle kCentre{Qt::AlignHCenter};
constexpr LabelStyle kCount{Qt::AlignRight, 0, false, 0, true};
}  // namespace

void MainWindow::BuildWidgets() {
    zq::Form1& f = engine_.form();
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(ToPixels(kClientArea).size());
    setCentralWidget(client);

    const auto place = [](QWidget* w, const Twips& t) { w->setGeometry(ToPixels(t)); };

    const auto label = [&](QWidget* parent, zq::Label& model, const Twips& t,
                           const LabelStyle& style) {
        QLabel* w = style.figure ? new FigureLabel(QString::fromUtf8(model.Caption()), parent)
                                 : new QLabel(QString::fromUtf8(model.Caption()), parent);
        place(w, t);
        // Captions hang from the top of their box, as the layout draws them.
        w->setAlignment(style.align | Qt::AlignTop);
        if (style.points > 0) w->setFont(LayoutFont(style.points));
        if (style.hasColor) {
            QPalette p = w->palette();
            p.setColor(QPalette::WindowText, FromBgr(style.color));
            w->setPalette(p);
        }
        Bind(model, w, ShowCaption(model, w));
        return w;
    };
    // Read-only text boxes on the button-face background.
    const auto display = [&](QWidget* parent, zq::TextBox& model, const Twips& t,
                             Qt::Alignment align) {
        auto* w = new QLineEdit(QString::fromUtf8(model.Text()), parent);
        place(w, t);
        w->setReadOnly(true);
        w->setAlignment(align | Qt::AlignVCenter);
        // The narrow fields show every digit of a figure such as "439.839":
        // the style's inner margin is given back to the text.
        w->setTextMargins(-2, 0, -2, 0);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        w->setPalette(p);
        // They stop no Tab; a click still focuses them, to copy a figure.
        w->setFocusPolicy(Qt::ClickFocus);
        Bind(model, w, ShowText(model, w));
        return w;
    };
    const auto frame = [&](zq::Frame& model, const Twips& t) {
        auto* w = new QGroupBox(QString::fromUtf8(model.caption), client);
        place(w, t);
        Bind(model, w);
        return w;
    };
    const auto check = [&](zq::CheckBox& model, const Twips& t) {
        auto* w = new QCheckBox(QString::fromUtf8(model.caption), client);
        place(w, t);
        w->setChecked(model.value == 1);
        Bind(model, w, ShowCheck(model, w));
        // The user's click is written into the model at once.
        connect(w, &QCheckBox::clicked, this, [this, &model](bool on) {
            model.value = on ? 1 : 0;
            AfterHandler();
        });
        return w;
    };
    const auto combo = [&](zq::ComboBox& model, const Twips& t) {
        auto* w = new QComboBox(client);
        place(w, t);
        w->setEditable(false);  // a drop-down list: no typing
        for (std::string_view item : model.items) w->addItem(QString::fromUtf8(item));
        w->setCurrentIndex(-1);
        w->setMaxVisibleItems(static_cast<int>(model.items.size()));
        // A wheel turned over a list gives it no focus, and a list without
        // the focus takes no wheel (see eventFilter): resting the pointer on
        // a setting and rolling the wheel must not choose another setting
        // and clear the statistics.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(this);
        Bind(model, w, ShowSelection(model, w));
        connect(w, &QComboBox::activated, this,
                [this, &model](int index) { ComboChosen(model, index); });
        return w;
    };
    const auto button = [&](zq::Button& model, const Twips& t, void (MainWindow::*handler)()) {
        auto* w = new QPushButton(QString::fromUtf8(model.caption), client);
        place(w, t);
        // Enter presses the button that has the focus, as Space does.
        w->setAutoDefault(true);
        Bind(model, w);
        connect(w, &QPushButton::clicked, this, handler);
        return w;
    };
    // The hidden storage: never shown, never focused.
    const auto hidden = [&](zq::Control& model, QWidget* w, const Twips& t, Show show) {
        place(w, t);
        w->setFocusPolicy(Qt::NoFocus);
        w->hide();
        Bind(model, w, std::move(show));
    };

    // Top strip: the lamp with the logo in front of it.
    auto* lamp = new LampWidget(client);
    place(lamp, {120, 120, 1095, 1095});
    lamp->SetFillColor(f.Shape1.fillColor);
    Bind(f.Shape1, lamp, ShowFill(f.Shape1, lamp));
    const LabelStyle logo{Qt::AlignHCenter, 8.25};
    // The logo's boxes are a little wider than the lamp's 735-twip face
    // (centred on it as before): "ZELVONA" in the Japanese font needs 51 px.
    label(client, f.Label16, {270, 480, 795, 135}, logo)->setAlignment(Qt::AlignCenter);
    label(client, f.Label37, {270, 720, 795, 135}, logo)->setAlignment(Qt::AlignCenter);

    QGroupBox* frame1 = frame(f.Frame1, {1440, 0, 3135, 855});
    label(frame1, f.Label22, {360, 300, 1215, 405}, {Qt::AlignLeft, 18, true, 0x0080FF80});
    label(frame1, f.Label11, {1680, 300, 1215, 405}, {Qt::AlignLeft, 18, true, 0x000000FF})
        ->setVisible(f.Label11.visible);

    check(f.Check1, {4680, 120, 1935, 255});
    check(f.Check2, {4680, 360, 1935, 255});
    check(f.Check3, {4680, 600, 1935, 255});

    // The history box and its length.
    label(client, f.Label9, {6720, 15, 1455, 255}, kCentre);
    combo(f.Combo3, {6840, 240, 1215, 300});
    {
        auto* w = new QPlainTextEdit(client);
        place(w, {6840, 600, 1240, 5055});
        w->setReadOnly(true);
        w->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        w->setFocusPolicy(Qt::StrongFocus);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // One entry is one line: never wrapped inside an entry.
        w->setLineWrapMode(QPlainTextEdit::NoWrap);
        w->setWordWrapMode(QTextOption::NoWrap);
        // A narrow margin leaves room for the longest entry of three digits,
        // "999:チェリー", beside the scroll bar.
        w->document()->setDocumentMargin(1);
        w->setFont(LayoutFont(8.25));
        QPalette p = w->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        w->setPalette(p);
        Bind(f.Text14, w, ShowHistory(f.Text14, w));
    }

    // Setting row.
    label(client, f.Label34, {1680, 1080, 1215, 255}, kRight)
        ->setToolTip(QStringLiteral("平均回数"));
    combo(f.Combo1, {3000, 1020, 855, 300});
    label(client, f.Label35, {4080, 1080, 1215, 255}, kRight)
        ->setToolTip(QStringLiteral("平均回数"));
    combo(f.Combo2, {5400, 1020, 855, 300});

    // Counters.
    QGroupBox* frame6 = frame(f.Frame6, {240, 1440, 6375, 855});
    label(frame6, f.Label10, {600, 240, 735, 255}, kRight);
    label(frame6, f.Label2, {1560, 240, 495, 255}, kCount);
    label(frame6, f.Label46, {2160, 240, 255, 255}, kLeft);
    label(frame6, f.Label21, {2640, 240, 735, 255}, kRight);
    label(frame6, f.Label30, {3360, 240, 495, 255}, kCount);
    label(frame6, f.Label28, {3960, 240, 1095, 255}, kRight);
    label(frame6, f.Label31, {5040, 240, 495, 255}, kCount);
    label(frame6, f.Label29, {5640, 240, 255, 255}, kLeft);
    label(frame6, f.Label33, {120, 525, 1215, 255}, kRight);
    label(frame6, f.Label32, {1560, 525, 495, 255}, kCount);
    label(frame6, f.Label43, {2160, 525, 255, 255}, kLeft);
    label(frame6, f.Label44, {3960, 525, 1095, 255}, kRight);
    label(frame6, f.Label42, {5040, 525, 495, 255}, kCount);
    label(frame6, f.Label45, {5640, 525, 255, 255}, kLeft);

    // Streak.
    QGroupBox* frame5 = frame(f.Frame5, {240, 2400, 1335, 2535});
    label(frame5, f.Label17, {240, 360, 975, 255}, kLeft);
    label(frame5, f.Label39, {240, 720, 855, 375}, {Qt::AlignHCenter, 21.75, false, 0, true})
        ->setAlignment(Qt::AlignCenter);
    label(frame5, f.Label38, {480, 1200, 495, 375}, {Qt::AlignLeft, 18});
    label(frame5, f.Label40, {120, 1920, 1095, 255}, kLeft);
    label(frame5, f.Label41, {120, 2160, 1095, 255}, {Qt::AlignHCenter, 0, false, 0, true});

    // Setting data: one row per role.
    QGroupBox* frame3 = frame(f.Frame3, {1920, 2400, 3375, 2535});
    label(frame3, f.Label1, {2520, 240, 735, 255}, {Qt::AlignLeft, 8.25});
    label(frame3, f.Label15, {2280, 480, 975, 255}, {Qt::AlignLeft, 8.25});
    label(frame3, f.Label12, {240, 405, 855, 255}, kRight);
    display(frame3, f.Text7, {1200, 360, 735, 270}, Qt::AlignRight);
    label(frame3, f.Label5, {240, 765, 855, 255}, kRight);
    display(frame3, f.Text4, {1200, 720, 735, 270}, Qt::AlignRight);
    label(frame3, f.Label3, {2160, 765, 375, 255}, kLeft);
    display(frame3, f.Text1, {2640, 720, 615, 270}, Qt::AlignRight);
    label(frame3, f.Label4, {240, 1125, 855, 255}, kRight);
    display(frame3, f.Text2, {1200, 1080, 735, 270}, Qt::AlignRight);
    label(frame3, f.Label6, {2160, 1125, 375, 255}, kLeft);
    display(frame3, f.Text3, {2640, 1080, 615, 270}, Qt::AlignRight);
    label(frame3, f.Label7, {120, 1485, 975, 255}, kRight);
    display(frame3, f.Text5, {1200, 1440, 735, 270}, Qt::AlignRight);
    label(frame3, f.Label8, {2160, 1485, 375, 255}, kLeft);
    display(frame3, f.Text6, {2640, 1440, 615, 270}, Qt::AlignRight);
    label(frame3, f.Label14, {120, 1845, 975, 255}, kRight);
    display(frame3, f.Text13, {1200, 1800, 735, 270}, Qt::AlignRight);
    label(frame3, f.Label18, {2160, 1845, 375, 255}, kLeft);
    display(frame3, f.Text19, {2640, 1800, 615, 270}, Qt::AlignRight);
    label(frame3, f.Label20, {120, 2205, 975, 255}, kRight);
    display(frame3, f.Text20, {1200, 2160, 735, 270}, Qt::AlignHCenter);

    // Per-run counts, level with their rows in the setting data.
    QGroupBox* frame4 = frame(f.Frame4, {5520, 2400, 1095, 2535});
    label(frame4, f.Label23, {360, 400, 495, 255}, kCount);
    label(frame4, f.Label24, {360, 760, 495, 255}, kCount);
    label(frame4, f.Label25, {360, 1120, 495, 255}, kCount);
    label(frame4, f.Label26, {360, 1480, 495, 255}, kCount);
    label(frame4, f.Label27, {360, 1850, 495, 255}, kCount);

    button(f.Command1, {720, 5160, 1215, 375}, &MainWindow::Command1_Click);
    button(f.Command2, {2880, 5160, 1215, 375}, &MainWindow::Command2_Click);
    button(f.Command4, {5040, 5160, 1215, 375}, &MainWindow::Command4_Click);

    // The hidden storage, inside the history box's rectangle.
    const struct {
        zq::TextField& model;
        Twips place;
        bool isLabel;
    } storage[] = {
        {f.Label13, {6960, 3360, 495, 255}, true}, {f.Label36, {7560, 3360, 495, 255}, true},
        {f.Text10, {6960, 3600, 495, 270}, false}, {f.Text8, {6960, 3960, 495, 270}, false},
        {f.Text11, {6960, 4320, 495, 270}, false}, {f.Text12, {6960, 4680, 495, 270}, false},
        {f.Text9, {6960, 5040, 495, 270}, false},  {f.Text16, {7560, 3960, 495, 270}, false},
        {f.Text17, {7560, 4320, 495, 270}, false}, {f.Text18, {7560, 4680, 495, 270}, false},
        {f.Text15, {7560, 5040, 495, 270}, false},
    };
    for (const auto& s : storage) {
        if (s.isLabel) {
            auto* w = new QLabel(QString::fromUtf8(s.model.Text()), client);
            hidden(s.model, w, s.place, ShowCaption(s.model, w));
        } else {
            auto* w = new QLineEdit(QString::fromUtf8(s.model.Text()), client);
            w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            w->setReadOnly(true);
            hidden(s.model, w, s.place, ShowText(s.model, w));
        }
    }

    // The logo stands in front of the lamp.
    ControlWidget("Label16")->raise();
    ControlWidget("Label37")->raise();

    // What a screen reader says for each input and figure: the words of its
    // label, as a user would name it.
    for (const zq::ControlRow& row : zq::kControls)
        if (!row.accessibleName.empty())
            ControlWidget(row.control(f).name)
                ->setAccessibleName(QString::fromUtf8(row.accessibleName));
    // A screen reader finds a list's name through the label that names it
    // (a combo box is announced by its current item whatever its own name).
    static_cast<QLabel*>(ControlWidget("Label34"))->setBuddy(ControlWidget("Combo1"));
    static_cast<QLabel*>(ControlWidget("Label35"))->setBuddy(ControlWidget("Combo2"));
    // The history's length is found through the history's caption.
    static_cast<QLabel*>(ControlWidget("Label9"))->setBuddy(ControlWidget("Combo3"));
}

void MainWindow::SetTabOrder() {
    // Start, Stop, End, the two pause check boxes, the two setting lists,
    // the setting data's displays, then "転落するまで続行", the history box
    // and its length: the inventory's order.
    std::vector<const zq::ControlRow*> order;
    for (const zq::ControlRow& row : zq::kControls)
        if (row.tab > 0) order.push_back(&row);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tab < b->tab; });
    QWidget* previous = nullptr;
    for (const zq::ControlRow* row : order) {
        QWidget* w = ControlWidget(row->control(engine_.form()).name);
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

}  // namespace zq::app
