// Renders the user's guide from Markdown to PDF at build time:
//   velmira-guidepdf <guide.md> <picture folder> <output.pdf>
// The pictures the guide shows (![text](NAME.png)) are read from the picture folder; a
// missing or unreadable one fails the run, and no PDF is left behind.

#include "GuideBook.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>

namespace {

int Fail(const QString& output, const QString& reason)
{
    QFile::remove(output);
    std::fprintf(stderr, "velmira-guidepdf: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmira-guidepdf <guide.md> <picture folder> <output.pdf>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed
    QGuiApplication app(argc, argv);
    const QString outputPath = QString::fromLocal8Bit(argv[3]);

    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(outputPath, QStringLiteral("cannot read ") + input.fileName());
    const QString markdown = QString::fromUtf8(input.readAll());

    // Every picture the guide names, read from the folder.
    const QDir pictures(QString::fromLocal8Bit(argv[2]));
    QMap<QString, QImage> images;
    static const QRegularExpression reference(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    for (auto match = reference.globalMatch(markdown); match.hasNext();) {
        const QString name = match.next().captured(1);
        const QImage image(pictures.filePath(name));
        if (image.isNull())
            return Fail(outputPath, QStringLiteral("the guide shows %1, but %2 is missing or not a "
                                                   "picture")
                                        .arg(name, pictures.filePath(name)));
        images.insert(name, image.convertToFormat(QImage::Format_RGB32));
    }

    GuideBook book;
    QString error;
    if (!book.Load(markdown, images, QStringLiteral(VELMIRA_VERSION), error) ||
        !book.Write(outputPath, error))
        return Fail(outputPath, error);
    QFile output(outputPath);
    if (!output.exists() || output.size() == 0)
        return Fail(outputPath, QStringLiteral("cannot write ") + outputPath);
    std::printf("%s: %d pages, %d pictures\n", argv[3], book.PageCount(), book.ImageCount());
    return 0;
}
