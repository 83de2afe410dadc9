#pragma once

#include <QImage>
#include <QMap>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <vector>

class QPainter;
class QPdfWriter;

// The user's guide as a printed book: a title page, the table of contents with page numbers,
// then the guide's Markdown laid out on A4 pages, every page with its number in the footer.
// Tables get padded cells and a shaded header row, screenshots are embedded at full
// resolution (they are taken at twice the screen's pixels) and scaled to the text width at
// most, and a heading never stands alone at the foot of a page.
class GuideBook
{
public:
    struct Heading
    {
        int level = 0; // 2 or 3
        QString text;
        int page = 0; // from 1, counting the title page
    };

    // markdown: the guide, its first line "# Title"; images: each picture the guide
    // names, by the name it uses. False with the reason in error when the guide names a
    // picture that is not there or holds no title.
    bool Load(const QString& markdown, const QMap<QString, QImage>& images, const QString& version,
              QString& error);

    // Writes the book; false with the reason in error.
    bool Write(const QString& path, QString& error);

    int PageCount() const { return m_titlePages + m_contentsPages + m_bodyPages; }
    int ImageCount() const { return m_imageCount; }
    const std::vector<Heading>& Headings() const { return m_headings; }

private:
    // A block or a table of the body's top level, where the layout put it.
    struct Item
    {
        double top = 0;
        double bottom = 0;
        QTextBlock heading; // valid for a heading
        bool picture = false;
        bool table = false;
    };

    void Style(QPdfWriter& writer);
    void StyleTables();
    void StyleBlocks();
    void FitImages();
    void KeepHeadingsWithText();
    std::vector<Item> TopLevelItems() const;
    void Paginate();
    void PaintTitlePage(QPainter& painter);
    void PaintContents(QPainter& painter, int page);
    void PaintBodyPage(QPainter& painter, int page);
    void PaintFooter(QPainter& painter, int pageNumber);
    // A length in the writer's pixels (page geometry, painting).
    double Mm(double millimetres) const;
    // A length in pixels at 96 dpi: the unit of the document's margins, paddings, borders
    // and picture sizes, which its layout scales to the writer.
    static double Px(double millimetres);

    QString m_title;
    QString m_subtitle;
    QString m_version;
    QString m_markdown;
    QMap<QString, QImage> m_images;
    std::unique_ptr<QTextDocument> m_body;
    std::vector<Heading> m_headings;
    int m_imageCount = 0;
    int m_titlePages = 1;
    int m_contentsPages = 0;
    int m_bodyPages = 0;
    int m_contentsPerPage = 0;
    double m_dpi = 0;
    QRectF m_text;   // the text area of a page, in device pixels
    QRectF m_footer; // the footer band under it
};
