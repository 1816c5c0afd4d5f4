/*
 * Builds the about dialog with every widget at a fixed twip rectangle converted to pixels, then
 * runs its load step last, since that step needs the finished size and Label1. The load step
 * positions the dialog from the main window's outer size through PlaceFor and replaces the
 * placeholder version text and the first title. PlaceFor works in twips and single precision, then
 * converts back to pixels and adds the screen origin.
 */
#include "about_window.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app_setup.h"
#include "twips.h"

namespace zq::app {

namespace {
constexpr Twips kClient{0, 0, 4620, 915};
constexpr Twips kImage1{120, 240, 480, 480};
constexpr Twips kLabel1{720, 120, 3615, 255};
constexpr Twips kLabel2{2520, 480, 1335, 255};
constexpr Twips kCommand1{3720, 480, 735, 375};
constexpr double kAboveCentre = 1000;  // twips above the main window's centre
}  // namespace

AboutWindow::AboutWindow(QWidget* mainWindow, const std::string& versionText)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("DoduRUD"));
    setWindowIcon(ProgramIcon());
    setModal(true);
    // The client area is fixed, so size() is known before Form_Load adds the frame to it.
    setFixedSize(ToPixels(kClient).size());

    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    image1_->setGeometry(ToPixels(kImage1));
    image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QIcon icon = ProgramIcon();
    // ProgramIcon is null when the build lacks the icon; the image then stays empty.
    if (!icon.isNull()) image1_->setPixmap(icon.pixmap(QSize(32, 32)));

    label1_ = new QLabel(QStringLiteral("Zelvona Quindo Simulator VerX.XX"), this);
    label1_->setObjectName("Label1");
    label1_->setGeometry(ToPixels(kLabel1));
    label1_->setFont(LayoutFont(11.25));
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label2_ = new QLabel(QString::fromUtf8(kCredit), this);
    label2_->setObjectName("Label2");
    label2_->setGeometry(ToPixels(kLabel2));
    label2_->setFont(LayoutFont(11.25));
    label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette magenta = label2_->palette();
    magenta.setColor(QPalette::WindowText, FromBgr(0x00FF00FF));
    label2_->setPalette(magenta);

    command1_ = new QPushButton(QStringLiteral("&OK"), this);
    command1_->setObjectName("Command1");
    command1_->setGeometry(ToPixels(kCommand1));
    command1_->setDefault(true);
    command1_->setAutoDefault(true);
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
    command1_->setFocus();

    // Must come after every widget exists, because it writes into label1_.
    Form_Load(mainWindow, versionText);
}

QPoint AboutWindow::PlaceFor(const QSize& mainOuter, const QSize& aboutOuter,
                             const QPoint& screen) {
    // In twips and single precision, as the window's load step computes it.
    // The main window's own position is not added: the about window stands
    // where it would over a main window at the screen's corner.
    const auto twips = [](int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); };
    // Example: main 9000 twips wide, about 4800 twips wide gives left 4500 - 2400 = 2100 twips.
    const float left = twips(mainOuter.width()) / 2 - twips(aboutOuter.width()) / 2;
    // Example: heights 6000 and 1500 give 3000 - 750 - 1000 = 1250 twips.
    const float top = twips(mainOuter.height()) / 2 - twips(aboutOuter.height()) / 2 -
                      static_cast<float>(kAboveCentre);
    return screen + QPoint(ToPixels(left), ToPixels(top));
}

void AboutWindow::Form_Load(QWidget* mainWindow, const std::string& versionText) {
    // With no main window the dialog is not moved; only the title and version are written.
    if (mainWindow) {
        // Outer measures: the frame the window manager adds around the main
        // window is assumed around this window too.
        const QRect frame = mainWindow->frameGeometry();
        const QRect client = mainWindow->geometry();
        // This decoration is added to the dialog's own size to estimate its outer size.
        const QSize decoration = frame.size() - client.size();
        const QScreen* screen = mainWindow->screen();
        // Without a screen the origin is (0, 0).
        const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
        move(PlaceFor(frame.size(), size() + decoration, origin));
    }
    setWindowTitle(QString::fromUtf8(kTitle));
    label1_->setText(QStringLiteral("Zelvona Quindo Simulator Ver") +
                     QString::fromStdString(versionText));
}

}  // namespace zq::app
