/*
 * Maps resource numbers to picture files compiled under the Qt resource path :/res/pictures and
 * loads them at 1x or 2x. A number becomes a file name through kBitmapFiles, AtScale adds the @2x
 * form, and ClampScale keeps the scale at 1 or 2. The cursor and icon use the same path helpers.
 * The one-argument loaders take their scale from PictureScale.
 */
#include "res/Resources.h"

#include <QGuiApplication>
#include <QImage>

namespace res {
namespace {

struct BitmapFile
{
    int id;
    const char* name;
};

constexpr BitmapFile kBitmapFiles[] = {
    {kBitmapThumb, "thumb.png"},           {kBitmapChannel, "channel.png"},
    {kBitmapBackground, "background.png"}, {kBitmapStart, "strip-start.png"},
    {kBitmapRestore, "strip-restore.png"}, {kBitmapNew, "strip-new.png"},
    {kBitmapGuide, "strip-guide.png"},     {kBitmapAdd, "strip-add.png"},
    {kBitmapDelete, "strip-delete.png"},   {kBitmapClear, "strip-clear.png"},
    {kBitmapUp, "strip-up.png"},           {kBitmapDown, "strip-down.png"},
    {kBitmapOutput, "strip-output.png"},   {kBitmapOpen, "strip-open.png"},
    {kBitmapSave, "strip-save.png"},       {kBitmapSaveAs, "strip-save-as.png"},
    {kBitmapPlay, "strip-play.png"},       {kBitmapStop, "strip-stop.png"},
};

constexpr int kHandHotSpotX = 7;
constexpr int kHandHotSpotY = 0;

QString ResourcePath(const QString& name)
{
    return QStringLiteral(":/res/pictures/") + name;
}

int ClampScale(int scale)
{
    // A scale of 2 or more becomes 2, and anything else, including 0 or a negative value, becomes
    // 1: 3 gives 2, 0 gives 1.
    return scale >= kMaxPictureScale ? kMaxPictureScale : 1;
}

} // namespace

QColor BaseGrey()
{
    return QColor(kBaseGreyR, kBaseGreyG, kBaseGreyB);
}

QString BitmapFileName(int id)
{
    for (const BitmapFile& file : kBitmapFiles) {
        if (file.id == id)
            return QString::fromLatin1(file.name);
    }
    return {};
}

QString AtScale(const QString& fileName, int scale)
{
    if (scale <= 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("@%1x").arg(scale);
    return dot < 0 ? fileName + suffix : fileName.left(dot) + suffix + fileName.mid(dot);
}

int PictureScale()
{
    // The highest ratio of all screens, so a window moved to the denser screen stays sharp.
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a QGuiApplication instance the scale stays 1.
    return app != nullptr && app->devicePixelRatio() > 1.0 ? kMaxPictureScale : 1;
}

QPixmap LoadBitmap(int id)
{
    return LoadBitmap(id, PictureScale());
}

QPixmap LoadBitmap(int id, int scale)
{
    const QString name = BitmapFileName(id);
    // An id outside kBitmapFiles gives a null pixmap without touching the resources.
    if (name.isEmpty())
        return {};
    scale = ClampScale(scale);
    // Opaque 24-bit pictures: drop any alpha channel so they copy like a bitmap.
    QImage image(ResourcePath(AtScale(name, scale)));
    if (image.isNull())
        return {};
    QPixmap bitmap = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    // The ratio makes a 2x picture paint at its 1x logical size.
    bitmap.setDevicePixelRatio(scale);
    return bitmap;
}

QIcon LoadAppIcon()
{
    // QIcon::addFile picks up the @2x file beside each one by itself.
    QIcon icon;
    icon.addFile(ResourcePath(QString::fromLatin1(kIcon16File)), QSize(16, 16));
    icon.addFile(ResourcePath(QString::fromLatin1(kIcon32File)), QSize(32, 32));
    return icon;
}

QCursor LoadHandCursor()
{
    return LoadHandCursor(PictureScale());
}

QCursor LoadHandCursor(int scale)
{
    scale = ClampScale(scale);
    QPixmap hand(ResourcePath(AtScale(QString::fromLatin1(kHandCursorFile), scale)));
    if (hand.isNull())
        return QCursor(Qt::PointingHandCursor);
    // The hot spot is in logical pixels, whatever the picture's scale.
    hand.setDevicePixelRatio(scale);
    return QCursor(hand, kHandHotSpotX, kHandHotSpotY);
}

QPalette SkinPalette()
{
    // The constructor derives the other colour roles from the grey; Window and the two text roles
    // are then set outright.
    QPalette palette(BaseGrey());
    palette.setColor(QPalette::Window, BaseGrey());
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    return palette;
}

} // namespace res
