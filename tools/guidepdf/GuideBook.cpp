/*
 * Turns a Markdown guide into an A4 PDF made of a title page, table of contents pages and the
 * guide's text laid out by a QTextDocument. Load runs first: it takes the "# " title and an
 * optional italic subtitle off the text and checks that every referenced picture was supplied.
 * Write then opens a QPdfWriter and calls Style, which builds the document in the writer's units,
 * styles headings, code, tables and pictures, moves headings that would be stranded at a page's
 * foot onto the next page, and records the page of each level 2 and 3 heading. Write finally
 * paints the title page, the contents pages and the body pages in that order, each with a footer.
 */
#include "GuideBook.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace {

// A4, in millimetres: the page, the text area's margins and the footer's baseline.
constexpr double kPageWidth = 210.0;
constexpr double kPageHeight = 297.0;
constexpr double kMarginSide = 22.0;
constexpr double kMarginTop = 20.0;
constexpr double kMarginBottom = 26.0;
constexpr double kFooterBaseline = 14.0; // above the page's lower edge
// Room a heading needs under it on its page, or it moves to the next one.
constexpr double kRoomUnderHeading = 28.0;
// The height of a line of the table of contents.
constexpr double kContentsLine = 6.2;
// The screenshots' pixels a logical pixel, and a logical pixel's size at 96 dpi.
constexpr double kShotPixelRatio = 2.0;
// 25.4 mm per inch over 96 pixels per inch: one logical pixel is about 0.265 mm.
constexpr double kLogicalPixelMm = 25.4 / 96.0;

const QString kSans = QStringLiteral("DejaVu Sans");
const QString kMono = QStringLiteral("DejaVu Sans Mono");
const QColor kInk(0x22, 0x2a, 0x33);
const QColor kHeadingInk(0x3b, 0x4f, 0x63);
const QColor kMutedInk(0x6b, 0x77, 0x84);
const QColor kAccent(0xc4, 0xa9, 0x5a);
const QColor kRule(0x9a, 0xa5, 0xb1);
const QColor kHeaderFill(0xde, 0xe4, 0xeb);
const QColor kCodeFill(0xee, 0xf1, 0xf4);

// Captures the target of each image reference ![alt](target), up to the first ')' or whitespace:
// "![Main window](main.png)" captures "main.png".
const QRegularExpression kImageReference(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));

QFont Font(const QString& family, double points, bool bold = false, bool italic = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Every table of a frame and of the frames inside it.
void CollectTables(QTextFrame* frame, std::vector<QTextTable*>& tables)
{
    // Each child frame is searched as well, tables included, so a table nested inside a table's
    // cell is also collected, after the one that holds it.
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.push_back(table);
        CollectTables(child, tables);
    }
}

// Properties that chars does not set keep their values in each fragment of the block.
void MergeIntoBlock(const QTextBlock& block, const QTextCharFormat& chars)
{
    QTextCursor whole(block);
    whole.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    whole.mergeCharFormat(chars);
}

// A line of a code block, fenced or indented.
bool IsCode(const QTextBlock& block)
{
    // An invalid block, as previous() of the first block or next() of the last one gives, counts
    // as not code, so callers can test a neighbour without checking it first.
    const QTextBlockFormat format = block.blockFormat();
    return block.isValid() && (format.hasProperty(QTextFormat::BlockCodeLanguage) ||
                               format.hasProperty(QTextFormat::BlockCodeFence));
}

} // namespace

// Millimetres in the writer's device units at m_dpi: at 1200 dpi, 25.4 mm is 1200 units. Gives
// meaningful values only after Style has read m_dpi from the writer.
double GuideBook::Mm(double millimetres) const
{
    return millimetres / 25.4 * m_dpi;
}

// Millimetres as pixels at a fixed 96 dpi, whatever the writer's resolution; used for the margins
// and padding given to text formats. Px(25.4) is 96.
double GuideBook::Px(double millimetres)
{
    return millimetres / 25.4 * 96.0;
}

// Returns false with error set when the first line is not a "# " title or a referenced picture is
// missing or null. The blank lines after the title are dropped, and only pictures the text
// references are kept in m_images.
bool GuideBook::Load(const QString& markdown, const QMap<QString, QImage>& images,
                     const QString& version, QString& error)
{
    QStringList lines = markdown.split(QLatin1Char('\n'));
    // Splitting an empty guide gives one empty line, which fails the startsWith test.
    if (lines.isEmpty() || !lines.front().startsWith(QStringLiteral("# "))) {
        error = QStringLiteral("the guide does not begin with its title (# Title)");
        return false;
    }
    m_title = lines.takeFirst().mid(2).trimmed();
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty())
        lines.removeFirst();
    // A line in italics right under the title is the title page's subtitle.
    static const QRegularExpression italicLine(QStringLiteral(R"(^\*([^*].*[^*])\*\s*$)"));
    // The subtitle must be a whole line between single asterisks with at least two characters
    // inside: "*Mix with ease*" gives "Mix with ease", while "**bold**" does not match, since the
    // inner text may not begin or end with an asterisk.
    if (!lines.isEmpty()) {
        const QRegularExpressionMatch match = italicLine.match(lines.front());
        if (match.hasMatch()) {
            m_subtitle = match.captured(1);
            lines.removeFirst();
        }
    }
    m_markdown = lines.join(QLatin1Char('\n'));
    m_version = version;

    // A name referenced twice is simply stored again; the first missing or null picture ends Load
    // with that picture's name in the error.
    for (auto match = kImageReference.globalMatch(m_markdown); match.hasNext();) {
        const QString name = match.next().captured(1);
        const auto image = images.find(name);
        if (image == images.end() || image->isNull()) {
            error =
                QStringLiteral("the guide shows %1, which is missing or not a picture").arg(name);
            return false;
        }
        m_images.insert(name, *image);
    }
    return true;
}

// Must run before painting: every Mm value depends on the writer's resolution read here. For A4
// the text area is 166 mm by 251 mm, and the footer strip spans 277 mm to 283 mm down the page.
// The document's page size equals the text area, so its page breaks fall exactly where the body
// pages are cut.
void GuideBook::Style(QPdfWriter& writer)
{
    m_dpi = writer.resolution();
    m_text = QRectF(Mm(kMarginSide), Mm(kMarginTop), Mm(kPageWidth - 2 * kMarginSide),
                    Mm(kPageHeight - kMarginTop - kMarginBottom));
    m_footer = QRectF(m_text.left(), Mm(kPageHeight - kFooterBaseline - 6), m_text.width(), Mm(6));

    m_body = std::make_unique<QTextDocument>();
    // Laid out in the writer's own units, so fonts and lines land exactly where printed.
    m_body->documentLayout()->setPaintDevice(&writer);
    m_body->setDefaultFont(Font(kSans, 10));
    m_body->setDocumentMargin(0);
    m_body->setPageSize(m_text.size());
    // The GitHub dialect is the one that reads pipe tables into QTextTable frames.
    m_body->setMarkdown(m_markdown, QTextDocument::MarkdownDialectGitHub);
    // After the text: setting the text forgets the resources.
    for (auto image = m_images.cbegin(); image != m_images.cend(); ++image)
        m_body->addResource(QTextDocument::ImageResource, QUrl(image.key()), image.value());

    // One edit for all the styling: the layout follows once, not after every change.
    QTextCursor edit(m_body.get());
    edit.beginEditBlock();
    StyleBlocks();
    StyleTables();
    FitImages();
    edit.endEditBlock();
    // Runs after the edit block has closed, because it reads block positions from the finished
    // layout; it also comes before Paginate, since a moved heading changes the pages Paginate
    // records.
    KeepHeadingsWithText();
    Paginate();
}

// Each block is treated as a heading, a code line or body text; its format is changed in a copy
// and written back once at the end.
void GuideBook::StyleBlocks()
{
    for (QTextBlock block = m_body->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        if (level > 0) {
            // Indexed by the level clamped to 1..6: level 1 gets 20 points and level 3 gets 12.5.
            static const double kSizes[] = {20, 16, 12.5, 11, 10, 10};
            QTextCharFormat chars;
            chars.setFont(Font(kSans, kSizes[std::clamp(level, 1, 6) - 1], true));
            chars.setForeground(kHeadingInk);
            MergeIntoBlock(block, chars);
            format.setTopMargin(Px(level <= 2 ? 7 : 4.5));
            format.setBottomMargin(Px(level <= 2 ? 2.5 : 1.5));
        } else if (IsCode(block)) {
            format.setBackground(kCodeFill);
            format.setLeftMargin(Px(2));
            format.setTopMargin(0);
            format.setBottomMargin(0);
            QTextCharFormat chars;
            chars.setFont(Font(kMono, 9));
            chars.setFontFixedPitch(true);
            MergeIntoBlock(block, chars);
            // Consecutive code lines form one shaded box: only the first line gets space above and
            // only the last gets space below, and the lines between touch.
            if (!IsCode(block.previous()))
                format.setTopMargin(Px(1.5));
            if (!IsCode(block.next()))
                format.setBottomMargin(Px(3));
        } else {
            // Body text lines are 118% of the font's normal line height.
            format.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
            // Inline code in the mono face on a light ground. The spans are found first:
            // a changed format may merge the fragments being walked.
            std::vector<std::pair<int, int>> spans;
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (fragment.fragment().charFormat().fontFixedPitch())
                    spans.emplace_back(fragment.fragment().position(),
                                       fragment.fragment().length());
            QTextCharFormat chars;
            chars.setFontFamilies({kMono});
            chars.setFontFixedPitch(true);
            chars.setFontPointSize(9);
            chars.setBackground(kCodeFill);
            // Only the family, pitch, size and background are merged, so bold or italic within a
            // code span survives.
            for (const auto& [position, length] : spans) {
                QTextCursor span(m_body.get());
                span.setPosition(position);
                span.setPosition(position + length, QTextCursor::KeepAnchor);
                span.mergeCharFormat(chars);
            }
        }
        QTextCursor(block).setBlockFormat(format);
    }
}

// Gives every table, nested ones included, collapsed one-pixel rules, padded cells, the full text
// width and a shaded first row.
void GuideBook::StyleTables()
{
    std::vector<QTextTable*> tables;
    CollectTables(m_body->rootFrame(), tables);
    for (QTextTable* table : tables) {
        QTextTableFormat format = table->format();
        format.setBorder(1); // one pixel at 96 dpi, a quarter of a millimetre
        format.setBorderBrush(kRule);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        // Room around every cell's text, so none touches a rule.
        format.setCellPadding(Px(1.8));
        format.setTopMargin(Px(2));
        format.setBottomMargin(Px(4));
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setHeaderRowCount(1); // repeated at the top of a page the table runs onto
        table->setFormat(format);
        // Only row 0 is shaded, matching the single header row; each cell's own format is read and
        // changed, so its other properties stay. Columns are counted from the table, whatever its
        // size.
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(kHeaderFill);
            cell.setFormat(cellFormat);
        }
    }
}

// Sizes every picture from its pixels, taken as 2x screenshots. A 1600x1200 picture is 800 logical
// pixels, about 211.7 mm, so it shrinks to the 166 mm text width and becomes 124.5 mm high, under
// the half page of 125.5 mm. An 800x1600 picture is about 105.8 mm wide but 211.7 mm high, so it
// shrinks to 125.5 mm high and about 62.7 mm wide. m_imageCount counts the pictures sized.
void GuideBook::FitImages()
{
    m_imageCount = 0;
    for (QTextBlock block = m_body->begin(); block.isValid(); block = block.next()) {
        // Found first, then changed: a changed format may merge the fragments being walked.
        std::vector<std::pair<int, QTextImageFormat>> pictures;
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isImageFormat())
                pictures.emplace_back(fragment.fragment().position(),
                                      fragment.fragment().charFormat().toImageFormat());
        for (auto& [position, format] : pictures) {
            const QImage image = m_images.value(format.name());
            if (image.isNull())
                continue; // Load() refused every picture that is not there
            // The picture's logical size, shrunk to the text's width and half a page.
            const double naturalWidth = image.width() / kShotPixelRatio * kLogicalPixelMm;
            double width = std::min(Mm(naturalWidth), m_text.width());
            double height = width * image.height() / image.width();
            if (height > m_text.height() / 2) {
                width *= m_text.height() / 2 / height;
                height = m_text.height() / 2;
            }
            // The image handler takes sizes in pixels at 96 dpi and scales them to the writer.
            format.setWidth(width * 96.0 / m_dpi);
            format.setHeight(height * 96.0 / m_dpi);
            QTextCursor span(m_body.get());
            span.setPosition(position);
            // A picture is one character of the document, so the cursor selects just that position
            // and replaces its format with the resized one.
            span.setPosition(position + 1, QTextCursor::KeepAnchor);
            span.setCharFormat(format);
            ++m_imageCount;
        }
        // A block holding a picture is centred, spaced, and set back to 100% line height in place
        // of the 118% that StyleBlocks gave body text.
        if (!pictures.empty()) {
            QTextBlockFormat format = block.blockFormat();
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin(Px(3));
            format.setBottomMargin(Px(5));
            format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            QTextCursor(block).setBlockFormat(format);
        }
    }
}

// Each round lays out the items afresh and stops at the first heading it moves, so at most one
// heading moves per round, for at most 100 rounds. A heading already breaking before itself, or
// within 1 mm of its page's top, is left alone.
void GuideBook::KeepHeadingsWithText()
{
    // A heading keeps on its page the text under it, and the picture that text introduces,
    // or it starts the next page. Pages after a moved heading move too: look again from the
    // start until no heading moves.
    const double pageHeight = m_text.height();
    bool moved = true;
    for (int round = 0; moved && round < 100; ++round) {
        moved = false;
        const std::vector<Item> items = TopLevelItems();
        for (size_t i = 0; i < items.size() && !moved; ++i) {
            if (!items[i].heading.isValid())
                continue;
            QTextBlockFormat format = items[i].heading.blockFormat();
            // Document positions run on continuously across pages of the text area's height, so a
            // top of 260 mm lies on the page that starts at 251 mm.
            const double pageStart = std::floor(items[i].top / pageHeight) * pageHeight;
            if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ||
                items[i].top - pageStart < Mm(1))
                continue;
            size_t last = i;
            while (last + 1 < items.size() && items[last].heading.isValid())
                ++last; // the headings right under it, then the text under them
            // A table only needs its first 28 mm kept with the heading; a text paragraph followed
            // by a picture needs that picture as well.
            double bottom = items[last].bottom;
            if (items[last].table)
                bottom = items[last].top + Mm(kRoomUnderHeading); // a few of its rows
            else if (!items[last].picture && last + 1 < items.size() && items[last + 1].picture)
                bottom = items[last + 1].bottom;
            // Capped at 90% of a page, so content longer than a page cannot force a break on every
            // round. With a heading at 240 mm and its paragraph ending at 255 mm, 15 mm are needed
            // but only 11 mm remain, so the heading breaks to the next page.
            const double needed = std::min(bottom - items[i].top, pageHeight * 0.9);
            if (pageStart + pageHeight - items[i].top >= needed)
                continue;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(items[i].heading).setBlockFormat(format);
            moved = true;
        }
    }
}

// Lists the root frame's direct children in order, with their laid-out top and bottom. Every child
// frame is marked as a table, and blocks inside frames are not listed. A block is a heading when
// its level is above 0, and holds a picture when any of its fragments is an image.
std::vector<GuideBook::Item> GuideBook::TopLevelItems() const
{
    std::vector<Item> items;
    QAbstractTextDocumentLayout* layout = m_body->documentLayout();
    for (auto it = m_body->rootFrame()->begin(); !it.atEnd(); ++it) {
        Item item;
        if (QTextFrame* frame = it.currentFrame()) {
            const QRectF rect = layout->frameBoundingRect(frame);
            item.top = rect.top();
            item.bottom = rect.bottom();
            item.table = true;
        } else {
            const QTextBlock block = it.currentBlock();
            const QRectF rect = layout->blockBoundingRect(block);
            item.top = rect.top();
            item.bottom = rect.bottom();
            if (block.blockFormat().headingLevel() > 0)
                item.heading = block;
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                item.picture = item.picture || fragment.fragment().charFormat().isImageFormat();
        }
        items.push_back(item);
    }
    return items;
}

// Takes the body page count from the document, then lists the level 2 and 3 headings with at least
// one laid-out line. A heading's page comes from its first line's top, with one device unit added
// so a line just short of a page's start counts as that page.
void GuideBook::Paginate()
{
    const double pageHeight = m_text.height();
    m_bodyPages = m_body->pageCount();
    std::vector<int> bodyPages;
    m_headings.clear();
    for (QTextBlock block = m_body->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 2 || level > 3 || block.layout()->lineCount() == 0)
            continue;
        const double top = block.layout()->position().y() + block.layout()->lineAt(0).y();
        m_headings.push_back({level, block.text(), 0});
        bodyPages.push_back(static_cast<int>(std::floor((top + 1) / pageHeight)));
    }
    const double lineHeight = Mm(kContentsLine);
    // (251 mm minus 22 mm) over 6.2 mm gives 36 lines per contents page; 40 headings then need two
    // contents pages, and even none needs one.
    m_contentsPerPage = static_cast<int>((m_text.height() - Mm(22)) / lineHeight);
    const int entries = static_cast<int>(m_headings.size());
    m_contentsPages = std::max(1, (entries + m_contentsPerPage - 1) / m_contentsPerPage);
    // Body page 0 comes after the title and contents pages: with one title page and two contents
    // pages, a heading on body page 0 is numbered 4.
    for (size_t i = 0; i < m_headings.size(); ++i)
        m_headings[i].page = m_titlePages + m_contentsPages + bodyPages[i] + 1;
}

// Pages are painted in the order Paginate numbered them: the title page as 1, then the contents
// pages, then the body pages, each new page started before its content and each closed with a
// footer.
bool GuideBook::Write(const QString& path, QString& error)
{
    QPdfWriter writer(path);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Velmira Mixer"));
    // Zero margins make the painter's coordinates cover the whole sheet, so m_text and m_footer
    // are measured from the paper's edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    Style(writer);

    QPainter painter;
    // Fails when the writer cannot be painted on, such as when the file cannot be opened.
    if (!painter.begin(&writer)) {
        error = QStringLiteral("cannot write ") + path;
        return false;
    }
    // Screenshots are kept as they are, not as JPEG, which would blur their text.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    int pageNumber = 1;
    PaintTitlePage(painter);
    PaintFooter(painter, pageNumber);
    for (int page = 0; page < m_contentsPages; ++page) {
        writer.newPage();
        PaintContents(painter, page);
        PaintFooter(painter, ++pageNumber);
    }
    for (int page = 0; page < m_bodyPages; ++page) {
        writer.newPage();
        PaintBodyPage(painter, page);
        PaintFooter(painter, ++pageNumber);
    }
    if (!painter.end()) {
        error = QStringLiteral("cannot finish ") + path;
        return false;
    }
    return true;
}

// Everything is placed at fixed distances from the page's top: the wave at 100 mm, the name at 120
// mm, the rest of the title 18 mm lower, the subtitle from 160 mm and the version at 240 mm.
void GuideBook::PaintTitlePage(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A beat's wave, swelling and fading, across the page above the title.
    const double waveY = Mm(100);
    QPainterPath wave;
    const int steps = 600;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The squared envelope grows the wave from nothing at both ends to 9 mm at the middle,
        // over 11 cycles across the text's width.
        const double envelope = std::sin(M_PI * t);
        const double y = waveY - Mm(9) * envelope * envelope * std::sin(2 * M_PI * 11 * t);
        const QPointF point(m_text.left() + t * m_text.width(), y);
        if (i == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    painter.setPen(QPen(kAccent, Mm(0.6)));
    painter.drawPath(wave);

    // "Velmira Mixer - User's Guide": the program's name large, the rest under it.
    const qsizetype dash = m_title.indexOf(QStringLiteral(" - "));
    const QString name = dash < 0 ? m_title : m_title.left(dash);
    // A title without " - " appears whole in the large type, over an empty second line.
    const QString rest = dash < 0 ? QString() : m_title.mid(dash + 3);
    QRectF area(m_text.left(), Mm(120), m_text.width(), Mm(20));
    painter.setPen(kHeadingInk);
    painter.setFont(Font(kSans, 32, true));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, name);
    area.translate(0, Mm(18));
    painter.setFont(Font(kSans, 20));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter, rest);
    if (!m_subtitle.isEmpty()) {
        painter.setPen(kMutedInk);
        painter.setFont(Font(kSans, 12, false, true));
        painter.drawText(QRectF(m_text.left() + Mm(10), Mm(160), m_text.width() - Mm(20), Mm(30)),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
    }
    painter.setPen(kMutedInk);
    painter.setFont(Font(kSans, 10));
    painter.drawText(QRectF(m_text.left(), Mm(240), m_text.width(), Mm(8)), Qt::AlignHCenter,
                     QStringLiteral("Version ") + m_version);
    painter.restore();
}

void GuideBook::PaintContents(QPainter& painter, int page)
{
    painter.save();
    double y = m_text.top();
    if (page == 0) {
        painter.setPen(kHeadingInk);
        painter.setFont(Font(kSans, 20, true));
        painter.drawText(QRectF(m_text.left(), y, m_text.width(), Mm(12)),
                         Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Contents"));
    }
    y += Mm(22);
    const size_t first = static_cast<size_t>(page * m_contentsPerPage);
    const size_t last = std::min(m_headings.size(), first + static_cast<size_t>(m_contentsPerPage));
    for (size_t i = first; i < last; ++i) {
        const Heading& heading = m_headings[i];
        const bool chapter = heading.level == 2;
        const QFont font = Font(kSans, chapter ? 11 : 10, chapter);
        // Measured on the writer, so widths come in the same units as the page.
        const QFontMetricsF metrics(font, painter.device());
        const double indent = chapter ? 0 : Mm(7);
        const QRectF line(m_text.left() + indent, y, m_text.width() - indent, Mm(kContentsLine));
        const QString number = QString::number(heading.page);
        const double numberWidth = metrics.horizontalAdvance(number);
        // A long heading is cut with an ellipsis, keeping 12 mm beside the page number for the
        // dots.
        const QString text =
            metrics.elidedText(heading.text, Qt::ElideRight, line.width() - numberWidth - Mm(12));
        painter.setFont(font);
        painter.setPen(kInk);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
        // Dots lead the eye from the heading to its page.
        const double from = line.left() + metrics.horizontalAdvance(text) + Mm(2);
        const double to = line.right() - numberWidth - Mm(2);
        const double baseline = line.center().y() + metrics.ascent() / 2 - Mm(0.3);
        painter.setPen(QPen(kRule, Mm(0.35), Qt::DotLine));
        // The dots are drawn only when at least some room is left between the text and the number.
        if (to > from)
            painter.drawLine(QPointF(from, baseline), QPointF(to, baseline));
        y += line.height();
    }
    painter.restore();
}

// Shifts the painter so document position page*pageHeight lands at the text area's top; the clip
// keeps the neighbouring pages' lines off this page, and the context's clip lets the layout skip
// blocks outside it. Page 2, for example, shows the document from 502 mm to 753 mm.
void GuideBook::PaintBodyPage(QPainter& painter, int page)
{
    const double pageHeight = m_text.height();
    painter.save();
    painter.translate(m_text.left(), m_text.top() - page * pageHeight);
    const QRectF clip(0, page * pageHeight, m_text.width(), pageHeight);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Text without a colour of its own is drawn in this ink.
    context.palette.setColor(QPalette::Text, kInk);
    m_body->documentLayout()->draw(&painter, context);
    painter.restore();
}

// A thin rule along the footer's top, the title at its left and "Page n of total" at its right,
// with PageCount() giving the total.
void GuideBook::PaintFooter(QPainter& painter, int pageNumber)
{
    painter.save();
    painter.setPen(QPen(kRule, Mm(0.2)));
    painter.drawLine(m_footer.topLeft(), m_footer.topRight());
    painter.setPen(kMutedInk);
    painter.setFont(Font(kSans, 8));
    painter.drawText(m_footer, Qt::AlignLeft | Qt::AlignBottom, m_title);
    painter.drawText(m_footer, Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Page %1 of %2").arg(pageNumber).arg(PageCount()));
    painter.restore();
}
