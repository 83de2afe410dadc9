/*
 * Paints the main window's background at scale 1 or 2. It fills the base grey, then draws an
 * etched rounded frame for every entry in kPanels, then every title, then the wordmark over a
 * faint beat wave in the band between the two rows of panels. Last, it copies each command
 * button's normal cell out of its strip. Because the device pixel ratio is set on the image, all
 * drawing uses 1x client coordinates. Titles go after all frames so they sit on top, and the
 * button cells go last so they cover everything beneath them.
 */
#include "BackgroundArt.h"

#include "ArtPalette.h"
#include "res/ButtonLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

// Client size in 1x pixels. The image is this size times scale, and PaintFrame's clip region
// starts from this full rectangle.
constexpr int kWidth = 668, kHeight = 496;

struct Panel
{
    QRect frame;
    // A title that converts to an empty QString makes PaintFrame draw an unbroken frame and
    // PaintTitle skip the panel.
    const char* title; // "" for the untitled panel
};

// Frames in client pixels around the controls of window 102 and the buttons.
const Panel kPanels[] = {
    {QRect(8, 36, 96, 178), ""},
    {QRect(116, 36, 300, 178), "Input Playlist"},
    {QRect(428, 36, 232, 178), "Output Sound File"},
    {QRect(8, 286, 408, 174), "Velmira Beat Frequencies"},
    {QRect(428, 286, 232, 174), "Carrier Tone"},
};

constexpr qreal kRadius = 6;
constexpr int kTitleIndent = 14;

QFont TitleFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(12);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont WordmarkFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(22);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// An etched frame: a shadow line with a light line just inside it, leaving a gap for the
// title on the top edge.
void PaintFrame(QPainter& p, const Panel& panel)
{
    // The half-pixel inset puts the 1-pixel shadow line on pixel centres. The extra -1 on the
    // right and bottom keeps the light copy, shifted by (1,1), inside the frame rectangle: for a
    // width of 96, outer spans 0.5..94.5 and inner 1.5..95.5.
    const QRectF outer = QRectF(panel.frame).adjusted(0.5, 0.5, -1.5, -1.5);
    const QRectF inner = outer.translated(1, 1);
    QPainterPath frame;
    frame.addRoundedRect(outer, kRadius, kRadius);
    QPainterPath light;
    light.addRoundedRect(inner, kRadius, kRadius);

    p.save();
    const QString title = QString::fromUtf8(panel.title);
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(TitleFont());
        // The gap runs from 6 px before the gold bar to 6 px past the text. The text starts 16 px
        // after the indent, as in PaintTitle. For "Input Playlist" at left 116, the gap runs from
        // 124 to 152 + advance + 6.
        const qreal gapLeft = panel.frame.left() + kTitleIndent - 6;
        const qreal gapRight =
            panel.frame.left() + kTitleIndent + 16 + metrics.horizontalAdvance(title) + 6;
        // The clip is the whole image minus a band 8 px above and below the top edge, which hides
        // both frame lines there. The clip is dropped again at restore.
        QRegion clip(QRect(0, 0, kWidth, kHeight));
        clip -= QRegion(QRect(QPoint(int(gapLeft), panel.frame.top() - 8),
                              QPoint(int(gapRight), panel.frame.top() + 8)));
        p.setClipRegion(clip);
    }
    p.setBrush(Qt::NoBrush);
    // The light path is drawn first, so the shadow path wins wherever the two overlap.
    p.setPen(QPen(GroundLight(), 1.0));
    p.drawPath(light);
    p.setPen(QPen(GroundShadow(), 1.0));
    p.drawPath(frame);
    p.restore();
}

void PaintTitle(QPainter& p, const Panel& panel)
{
    const QString title = QString::fromUtf8(panel.title);
    if (title.isEmpty())
        return;
    const QFont font = TitleFont();
    const QFontMetricsF metrics(font);
    const qreal left = panel.frame.left() + kTitleIndent;
    // Title items are centred on the frame's top line, which sits at top + 0.5.
    const qreal middle = panel.frame.top() + 0.5;
    // A small gold bar leads the title, echoing the curve of the graph.
    p.setPen(Qt::NoPen);
    p.setBrush(Amber());
    p.drawRoundedRect(QRectF(left, middle - 4, 10, 8), 2, 2);
    p.setBrush(Gold());
    p.drawRoundedRect(QRectF(left + 1, middle - 3, 8, 6), 1.5, 1.5);
    // Adding half the cap height and rounding centres the capitals on the frame line, on a
    // whole-pixel baseline.
    const QPointF at(left + 16, std::round(middle + metrics.capHeight() / 2));
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 140));
    // A translucent white copy one pixel lower gives the text an embossed edge.
    p.drawText(at + QPointF(0, 1), title);
    p.setPen(SlateDeep());
    p.drawText(at, title);
}

// The product's name between the two rows of panels, with a faint beat wave behind it.
void PaintWordmark(QPainter& p)
{
    // The top panels end at 36 + 178 = 214 and the bottom ones start at 286, so the band fills
    // that 72 px gap, from x = 8 to 660.
    const QRectF band(8, 214, 652, 72);
    // Two close tones heard together: a fast wave whose loudness swells and fades at the
    // beat frequency, faded out towards both ends.
    QPainterPath wave;
    const double left = band.left() + 20, span = band.width() - 40;
    for (int i = 0; i <= 1200; ++i) {
        const double t = i / 1200.0;
        // edge rises linearly from 0 to 1 over the first and last eighth of the span (t * 8
        // reaches 1 at t = 0.125). The |cos(4πt)| envelope falls to zero at t = 0.125, 0.375,
        // 0.625 and 0.875. The carrier sin(64πt) runs 32 cycles, with at most 10 px of swing about
        // the band's centre.
        const double edge = std::min(1.0, std::min(t, 1.0 - t) * 8.0);
        const double envelope = edge * std::abs(std::cos(t * 4 * std::numbers::pi));
        const double y = band.center().y() + 10 * envelope * std::sin(t * 64 * std::numbers::pi);
        if (i == 0)
            wave.moveTo(left + t * span, y);
        else
            wave.lineTo(left + t * span, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 140, 30, 110), 1.1));
    p.drawPath(wave);

    const QFont font = WordmarkFont();
    const QFontMetricsF metrics(font);
    const QString name = QStringLiteral("VELMIRA MIXER");
    const qreal width = metrics.horizontalAdvance(name);
    const QPointF at(std::round(band.center().x() - width / 2),
                     std::round(band.center().y() + metrics.capHeight() / 2));
    // A ground-coloured block, 14 px wider than the text on each side and 32 px tall, hides the
    // wave behind the name.
    p.fillRect(QRectF(at.x() - 14, band.center().y() - 16, width + 28, 32), Ground());
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 150));
    p.drawText(at + QPointF(0, 1), name);
    p.setPen(Slate());
    p.drawText(at, name);
}

// Each call to strip must return an image at the same scale as the painter's target.
void CopyNormalCells(QPainter& p, int scale, const std::function<QImage(int)>& strip)
{
    // Source mode replaces pixels instead of blending them. The mode stays set after return, and
    // nothing is painted after this.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const ButtonPlacement& button : MainWindowButtons()) {
        const QImage image = strip(button.strip);
        // The source rectangle is in the strip's own pixels.
        p.drawImage(button.rect.topLeft(), image, QRect(QPoint(0, 0), button.rect.size() * scale));
    }
}

} // namespace

QImage PaintBackground(int scale, const std::function<QImage(int)>& strip)
{
    // RGB32 has no alpha, so the fill fully sets every pixel.
    QImage background(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    background.setDevicePixelRatio(scale);
    background.fill(Ground());
    QPainter p(&background);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const Panel& panel : kPanels)
        PaintFrame(p, panel);
    for (const Panel& panel : kPanels)
        PaintTitle(p, panel);
    PaintWordmark(p);
    // Antialiasing is off for the copy. The button rectangles are whole client pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    CopyNormalCells(p, scale, strip);
    return background;
}

} // namespace art
