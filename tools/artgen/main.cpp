/*
 * Generates every picture of the program into the two folders named on the command line: the
 * interface pictures at each scale from 1 to res::kMaxPictureScale under names from res::AtScale,
 * and the desktop icons at fixed sizes. For each scale the button strips are painted first and
 * kept by strip id, because the background painter fetches them through a lookup. Every write goes
 * through Save, which reports each file and its pixel size. The exit status is 0 only if every
 * save succeeded, 2 for a wrong argument count, and 1 for a missing folder or any failed write.
 */
#include "BackgroundArt.h"
#include "ButtonArt.h"
#include "SmallArt.h"
#include "res/Resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>

#include <cstdio>

namespace {

// The sizes the desktop icon theme (hicolor) holds the icons at; app/CMakeLists.txt
// installs each.
constexpr int kDesktopIconSizes[] = {16, 32, 48, 64, 128, 256};

// Writes the image as PNG to folder/name and reports the outcome, so main can fold the result into
// its overall status.
bool Save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "velmira-artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults the platform to offscreen so the tool runs without a display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmira-artgen <pictures folder> <desktop icons folder>\n"
                             "       (from the project's folder: res/pictures res/icons)\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    // Neither folder is created here; the first missing one ends the run with status 1 before any
    // picture is written.
    for (const QDir& dir : {folder, icons}) {
        if (!dir.exists()) {
            std::fprintf(stderr, "velmira-artgen: no folder %s\n", qPrintable(dir.path()));
            return 1;
        }
    }

    // Every save is and-ed into ok, so a failed write makes the exit status 1 but the remaining
    // pictures are still written.
    bool ok = true;
    // Every picture at 1x and at 2x, the second under Qt's "@2x" name.
    for (int scale = 1; scale <= res::kMaxPictureScale; ++scale) {
        const auto name = [scale](const QString& fileName) {
            return res::AtScale(fileName, scale);
        };
        // This scale's strips by stripId, for PaintBackground to look up; QHash::insert replaces,
        // so a repeated stripId keeps only the last design's strip, and value() of an unknown id
        // gives a null image.
        QHash<int, QImage> strips;
        for (const art::ButtonDesign& design : art::ButtonDesigns()) {
            strips.insert(design.stripId, art::PaintStrip(design, scale));
            ok &= Save(strips.value(design.stripId), folder,
                       name(res::BitmapFileName(design.stripId)));
        }
        // The lambda captures strips by reference and is used only during this call, while strips
        // still exists.
        ok &= Save(art::PaintBackground(scale, [&](int id) { return strips.value(id); }), folder,
                   name(res::BitmapFileName(res::kBitmapBackground)));
        ok &= Save(art::PaintThumb(scale), folder, name(res::BitmapFileName(res::kBitmapThumb)));
        ok &=
            Save(art::PaintChannel(scale), folder, name(res::BitmapFileName(res::kBitmapChannel)));
        ok &= Save(art::PaintIcon(16, scale), folder, name(QString::fromLatin1(res::kIcon16File)));
        ok &= Save(art::PaintIcon(32, scale), folder, name(QString::fromLatin1(res::kIcon32File)));
        ok &= Save(art::PaintHandCursor(scale), folder,
                   name(QString::fromLatin1(res::kHandCursorFile)));
    }
    // The desktop's icons of the program and of its mix files, in the icon theme's sizes.
    for (const int size : kDesktopIconSizes) {
        // Desktop icons are painted at scale 1 only, with the size in the name: size 48 gives
        // velmira-48.png.
        ok &= Save(art::PaintIcon(size, 1), icons, QStringLiteral("velmira-%1.png").arg(size));
        ok &= Save(art::PaintMixFileIcon(size), icons,
                   QStringLiteral("application-x-velmira-mix-%1.png").arg(size));
    }
    return ok ? 0 : 1;
}
