// Writes the program icon: icon.png (for the windows) and icon.ico (for
// Windows), both from the same 16-colour drawing, and the desktop's icons:
// icons/zqsim-<size>.png at each desktop size and icons/zqsim.svg; and the
// web edition's: web/icon-<size>.png, web/icon-maskable-512.png and
// web/apple-touch-icon.png.
//
//   make_icon [output directory]      (default: the current directory)

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdio>
#include <vector>

#include "icon_art.h"
#include "icon_scalable.h"

namespace {

// Keeps the palette indexes as an 8-bit indexed image, so the PNG stores the 16-colour drawing;
// palette entries are 0xAARRGGBB like QRgb and go in unchanged, entry 0's zero alpha giving
// transparency. Rows are written through scanLine because a QImage row may be padded beyond its
// width.
QImage ToImage(const zq::tools::IconArt& art) {
    using zq::tools::kIconSize;
    QImage image(kIconSize, kIconSize, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (std::uint32_t argb : art.palette) colours.append(argb);
    image.setColorTable(colours);
    for (int row = 0; row < kIconSize; ++row) {
        uchar* line = image.scanLine(row);
        for (int col = 0; col < kIconSize; ++col) {
            line[col] = art.pixels[static_cast<std::size_t>(row * kIconSize + col)];
        }
    }
    return image;
}

// Format_ARGB32 holds straight 0xAARRGGBB, the layout RenderIcon and RenderIconOnGround return, so
// values are copied as they are; argb must hold size * size entries.
QImage ToImage(const std::vector<std::uint32_t>& argb, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    for (int row = 0; row < size; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < size; ++col) {
            line[col] = argb[static_cast<std::size_t>(row * size + col)];
        }
    }
    return image;
}

// Fails when the file cannot be opened, when fewer bytes are written than given, or when the flush
// fails; QFile closes the file when it goes out of scope.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

int main(int argc, char** argv) {
    // The directory must already exist for icon.png and icon.ico; only icons and web are made
    // below.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const zq::tools::IconArt art = zq::tools::MakeIconArt();

    const QString png = dir.filePath(QStringLiteral("icon.png"));
    // Each step stops the tool with status 1 at its first failure; files already written stay in
    // place.
    if (!ToImage(art).save(png, "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(png));
        return 1;
    }
    const std::vector<std::uint8_t> ico = zq::tools::EncodeIco(art);
    const QString icoPath = dir.filePath(QStringLiteral("icon.ico"));
    if (!WriteFile(icoPath, QByteArray(reinterpret_cast<const char*>(ico.data()),
                                       static_cast<qsizetype>(ico.size())))) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(icoPath));
        return 1;
    }
    std::printf("make_icon: wrote %s and %s\n", qPrintable(png), qPrintable(icoPath));

    // mkpath also succeeds when the directory is already there, so reruns overwrite the icons.
    if (!dir.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "make_icon: cannot make %s\n", qPrintable(dir.filePath("icons")));
        return 1;
    }
    // 32 is left out of these sizes: icon.png, the pixel drawing, serves that size.
    for (int size : zq::tools::kDesktopIconSizes) {
        const QString path = dir.filePath(QStringLiteral("icons/zqsim-%1.png").arg(size));
        if (!ToImage(zq::tools::RenderIcon(size), size).save(path, "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const std::string svg = zq::tools::MakeIconSvg();
    const QString svgPath = dir.filePath(QStringLiteral("icons/zqsim.svg"));
    if (!WriteFile(svgPath, QByteArray::fromStdString(svg))) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    std::printf("make_icon: wrote the desktop icons in %s\n", qPrintable(dir.filePath("icons")));

    if (!dir.mkpath(QStringLiteral("web"))) {
        std::fprintf(stderr, "make_icon: cannot make %s\n", qPrintable(dir.filePath("web")));
        return 1;
    }
    // Pairs each web file's name with its size and pixels so that one loop saves them all; the
    // plain icons are transparent round the lamp, the maskable and touch icons opaque on
    // kWebIconGround.
    struct WebIcon {
        QString name;
        int size;
        std::vector<std::uint32_t> argb;
    };
    std::vector<WebIcon> web;
    for (int size : zq::tools::kWebIconSizes)
        web.push_back(
            {QStringLiteral("web/icon-%1.png").arg(size), size, zq::tools::RenderIcon(size)});
    using zq::tools::kWebIconGround;
    web.push_back({QStringLiteral("web/icon-maskable-%1.png").arg(zq::tools::kWebMaskableSize),
                   zq::tools::kWebMaskableSize,
                   zq::tools::RenderIconOnGround(zq::tools::kWebMaskableSize,
                                                 zq::tools::kMaskableShare, kWebIconGround)});
    web.push_back({QStringLiteral("web/apple-touch-icon.png"), zq::tools::kAppleTouchSize,
                   zq::tools::RenderIconOnGround(zq::tools::kAppleTouchSize,
                                                 zq::tools::kAppleTouchShare, kWebIconGround)});
    // The web icons are rendered before any of them is written, so a failed save leaves earlier
    // web files written and later ones not.
    for (const WebIcon& icon : web) {
        const QString path = dir.filePath(icon.name);
        if (!ToImage(icon.argb, icon.size).save(path, "PNG")) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("make_icon: wrote the web edition's icons in %s\n",
                qPrintable(dir.filePath("web")));
    return 0;
}
