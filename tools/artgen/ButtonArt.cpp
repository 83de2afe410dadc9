/*
 * Draws the command buttons' bitmap strips. Each strip holds three equal cells side by side: the
 * Normal, Pressed and Hover faces of one entry in kDesigns. PaintStrip fills the strip with the
 * ground grey and calls PaintFace once per state. PaintFace chooses gold colours for the primary
 * design and slate for the rest, paints the rounded body with PaintBody, then lets PaintContent
 * centre the glyph and any label as one group. Every glyph is drawn in a box sized by GlyphSize,
 * with its top-left at the painter's origin, so PaintContent translates the painter before calling
 * DrawGlyph.
 */
#include "ButtonArt.h"

#include "ArtPalette.h"
#include "res/Resources.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace art {
namespace {

// The faces of one strip, placed left to right in the order of PaintStrip's states array.
enum class FaceState
{
    Normal,
    Pressed,
    Hover,
};

struct FaceColours
{
    // top and bottom form the vertical body gradient. highlight is a line under the top edge; at
    // alpha 0, a dark line is drawn there instead. ink colours the glyph and label. glow is an
    // outer ring, drawn only when its alpha is above 0.
    QColor top, bottom, border, highlight, ink, glow;
};

// Cell sizes are in 1x pixels per face. Start is the only entry marked primary.
const ButtonDesign kDesigns[] = {
    {res::kBitmapStart, QSize(72, 49), "Start", Glyph::Play, true},
    {res::kBitmapRestore, QSize(33, 32), "", Glyph::Restore, false},
    {res::kBitmapNew, QSize(33, 32), "", Glyph::NewPage, false},
    {res::kBitmapGuide, QSize(72, 32), "Guide", Glyph::Book, false},
    {res::kBitmapAdd, QSize(58, 31), "Add", Glyph::Plus, false},
    {res::kBitmapDelete, QSize(58, 31), "Delete", Glyph::Minus, false},
    {res::kBitmapClear, QSize(58, 31), "Clear", Glyph::Trash, false},
    {res::kBitmapUp, QSize(28, 31), "", Glyph::ArrowUp, false},
    {res::kBitmapDown, QSize(28, 31), "", Glyph::ArrowDown, false},
    {res::kBitmapOutput, QSize(33, 24), "", Glyph::Folder, false},
    {res::kBitmapOpen, QSize(22, 20), "", Glyph::OpenFolder, false},
    {res::kBitmapSave, QSize(22, 20), "", Glyph::Disk, false},
    {res::kBitmapSaveAs, QSize(22, 20), "", Glyph::DiskPencil, false},
    {res::kBitmapPlay, QSize(24, 24), "", Glyph::Play, false},
    {res::kBitmapStop, QSize(24, 24), "", Glyph::Stop, false},
};

// In the Pressed face the gradient runs darker at the top than at the bottom, with no highlight
// and no glow. Normal falls out of the switch into the final return.
FaceColours SlateFace(FaceState state)
{
    switch (state) {
    case FaceState::Pressed:
        return {QColor(62, 76, 94), QColor(92, 108, 128),  SlateDeep(),
                QColor(0, 0, 0, 0), QColor(214, 222, 230), QColor(0, 0, 0, 0)};
    case FaceState::Hover:
        return {QColor(150, 172, 196),
                QColor(100, 120, 144),
                Amber(),
                QColor(255, 255, 255, 90),
                GoldPale(),
                QColor(255, 204, 0, 70)};
    case FaceState::Normal:
        break;
    }
    return {
        QColor(128, 148, 170), QColor(82, 98, 118), SlateDeep(), QColor(255, 255, 255, 70), Paper(),
        QColor(0, 0, 0, 0)};
}

// Pressed mirrors the slate case: the top is darker than the bottom, with no highlight or glow.
// Normal uses the final return.
FaceColours GoldFace(FaceState state)
{
    switch (state) {
    case FaceState::Pressed:
        return {QColor(186, 144, 14), QColor(226, 180, 36), QColor(104, 80, 8),
                QColor(0, 0, 0, 0),   QColor(44, 36, 10),   QColor(0, 0, 0, 0)};
    case FaceState::Hover:
        return {QColor(255, 236, 150),
                QColor(240, 194, 40),
                QColor(120, 94, 10),
                QColor(255, 255, 255, 150),
                Ink(),
                QColor(255, 204, 0, 90)};
    case FaceState::Normal:
        break;
    }
    return {QColor(255, 220, 92),
            QColor(216, 168, 18),
            QColor(120, 94, 10),
            QColor(255, 255, 255, 110),
            Ink(),
            QColor(0, 0, 0, 0)};
}

QFont LabelFont(const ButtonDesign& design)
{
    // The condensed cut leaves room for "Delete" and a symbol in a 58-pixel button.
    QFont font(design.primary ? QStringLiteral("DejaVu Sans")
                              : QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(true);
    // The primary button gets 14 px regular type, and all others 11 px condensed.
    font.setPixelSize(design.primary ? 14 : 11);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Glyphs are drawn in a box of the given size with its top-left at the painter's origin.
QSizeF GlyphSize(Glyph glyph, bool primary)
{
    switch (glyph) {
    case Glyph::Play:
        return primary ? QSizeF(12, 14) : QSizeF(8, 10);
    case Glyph::Restore:
    case Glyph::NewPage:
        return QSizeF(16, 16);
    case Glyph::Book:
        return QSizeF(14, 12);
    case Glyph::Plus:
    case Glyph::Minus:
        return QSizeF(8, 8);
    case Glyph::Trash:
        return QSizeF(8, 10);
    case Glyph::ArrowUp:
    case Glyph::ArrowDown:
        return QSizeF(12, 14);
    case Glyph::Folder:
        return QSizeF(16, 12);
    case Glyph::OpenFolder:
        return QSizeF(14, 11);
    case Glyph::Disk:
        return QSizeF(12, 12);
    case Glyph::DiskPencil:
        return QSizeF(13, 13);
    case Glyph::Stop:
        return QSizeF(8, 8);
    }
    return {};
}

QPen GlyphPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Each vertex is inset by 0.5 so the 1-pixel stroke of the filled triangle stays inside the box.
void DrawPlay(QPainter& p, QSizeF s, const QColor& ink)
{
    QPainterPath path;
    path.moveTo(0.5, 0.5);
    path.lineTo(s.width() - 0.5, s.height() / 2);
    path.lineTo(0.5, s.height() - 0.5);
    path.closeSubpath();
    p.setPen(GlyphPen(ink, 1.0));
    p.setBrush(ink);
    p.drawPath(path);
}

void DrawRestore(QPainter& p, QSizeF s, const QColor& ink)
{
    // Three quarters of a ring turning back against the clock, with its head at the top.
    const QPointF centre(s.width() / 2, s.height() / 2 + 0.5);
    // For the 16x16 box this gives a radius of 5.5 about (8, 8.5). Qt arc angles run
    // counter-clockwise from three o'clock, so the ring sweeps from 125° round to 45°.
    const qreal radius = s.width() / 2 - 2.5;
    const qreal startDegrees = 90 + 35, spanDegrees = 280;
    QPainterPath ring;
    ring.arcMoveTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                   startDegrees);
    ring.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
               startDegrees, spanDegrees);
    p.setPen(GlyphPen(ink, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(ring);
    // The head sits at the ring's start and points along it, against the sweep.
    const double angle = startDegrees * std::numbers::pi / 180;
    // y is subtracted because screen y runs downward while arc angles run counter-clockwise.
    const QPointF tip(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
    // (sin a, cos a) is the derivative of (cos a, -sin a) taken with the angle decreasing, so it
    // points clockwise on screen. across is the outward radius.
    const QPointF along(std::sin(angle), std::cos(angle)); // tangent, clockwise
    const QPointF across(std::cos(angle), -std::sin(angle));
    const qreal length = 5.0, half = 3.6;
    QPainterPath head;
    // The tip sits 3 px ahead of the ring's start. The base lies 2 px behind it and is 7.2 px
    // wide.
    head.moveTo(tip + along * (length * 0.6));
    head.lineTo(tip - along * (length * 0.4) + across * half);
    head.lineTo(tip - along * (length * 0.4) - across * half);
    head.closeSubpath();
    p.setPen(GlyphPen(ink, 0.8));
    p.setBrush(ink);
    p.drawPath(head);
}

void DrawNewPage(QPainter& p, QSizeF s, const QColor& ink, const QColor& accent)
{
    // An 11x14 page is offset 1.5 px, with its top right corner folded 4 px. The two lines draw
    // the inner edges of the fold.
    const qreal w = 11, h = 14, fold = 4;
    QPainterPath page;
    page.moveTo(1.5, 1.5);
    page.lineTo(1.5 + w - fold, 1.5);
    page.lineTo(1.5 + w, 1.5 + fold);
    page.lineTo(1.5 + w, 1.5 + h);
    page.lineTo(1.5, 1.5 + h);
    page.closeSubpath();
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(page);
    p.drawLine(QPointF(1.5 + w - fold, 1.5), QPointF(1.5 + w - fold, 1.5 + fold));
    p.drawLine(QPointF(1.5 + w - fold, 1.5 + fold), QPointF(1.5 + w, 1.5 + fold));
    // A small spark at the lower right: a fresh start.
    const QPointF c(s.width() - 3.0, s.height() - 4.0);
    p.setPen(GlyphPen(accent, 1.6));
    p.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
    p.drawLine(c + QPointF(0, -3), c + QPointF(0, 3));
}

void DrawBook(QPainter& p, QSizeF s, const QColor& ink)
{
    // Two pages meet at the spine at mid. Their top and bottom edges curve in towards it.
    const qreal mid = s.width() / 2;
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    QPainterPath left;
    left.moveTo(mid, 2.5);
    left.quadTo(mid - 3, 0.5, 0.8, 1.5);
    left.lineTo(0.8, s.height() - 1.5);
    left.quadTo(mid - 3, s.height() - 2.5, mid, s.height() - 0.6);
    QPainterPath right;
    right.moveTo(mid, 2.5);
    right.quadTo(mid + 3, 0.5, s.width() - 0.8, 1.5);
    right.lineTo(s.width() - 0.8, s.height() - 1.5);
    right.quadTo(mid + 3, s.height() - 2.5, mid, s.height() - 0.6);
    p.drawPath(left);
    p.drawPath(right);
    p.drawLine(QPointF(mid, 2.5), QPointF(mid, s.height() - 0.6));
}

void DrawPlusMinus(QPainter& p, QSizeF s, const QColor& ink, bool plus)
{
    p.setPen(GlyphPen(ink, 2.0));
    // The centre comes from the width and serves both axes. It is the middle of both only because
    // the box is 8x8.
    const qreal c = s.width() / 2;
    p.drawLine(QPointF(1, c), QPointF(s.width() - 1, c));
    if (plus)
        p.drawLine(QPointF(c, 1), QPointF(c, s.height() - 1));
}

void DrawTrash(QPainter& p, QSizeF s, const QColor& ink)
{
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    // The lid spans the full width at y 2.2, and a shorter handle sits above it. The body below
    // tapers and is left open at the top.
    p.drawLine(QPointF(0.5, 2.2), QPointF(s.width() - 0.5, 2.2));
    p.drawLine(QPointF(3.2, 0.6), QPointF(s.width() - 3.2, 0.6));
    QPainterPath body;
    body.moveTo(1.5, 3.5);
    body.lineTo(2.3, s.height() - 0.6);
    body.lineTo(s.width() - 2.3, s.height() - 0.6);
    body.lineTo(s.width() - 1.5, 3.5);
    p.drawPath(body);
    p.setPen(GlyphPen(ink, 0.9));
    p.drawLine(QPointF(s.width() / 2, 5), QPointF(s.width() / 2, s.height() - 2.4));
}

void DrawArrow(QPainter& p, QSizeF s, const QColor& ink, bool up)
{
    QPainterPath arrow;
    // The head's height is half the width: in the 12x14 box its base is at y 6.5, and the 4.4 px
    // shaft runs from there down to the bottom.
    const qreal w = s.width(), h = s.height(), shaft = 2.2;
    arrow.moveTo(w / 2, 0.5);
    arrow.lineTo(w - 0.5, w / 2 + 0.5);
    arrow.lineTo(w / 2 + shaft, w / 2 + 0.5);
    arrow.lineTo(w / 2 + shaft, h - 0.5);
    arrow.lineTo(w / 2 - shaft, h - 0.5);
    arrow.lineTo(w / 2 - shaft, w / 2 + 0.5);
    arrow.lineTo(0.5, w / 2 + 0.5);
    arrow.closeSubpath();
    p.save();
    if (!up) {
        // The down arrow flips about the box's horizontal centre line, inside save/restore so the
        // flip does not leak to later drawing.
        p.translate(0, h);
        p.scale(1, -1);
    }
    p.setPen(GlyphPen(ink, 1.0));
    p.setBrush(ink);
    p.drawPath(arrow);
    p.restore();
}

void DrawFolder(QPainter& p, QSizeF s, const QColor& ink)
{
    QPainterPath folder;
    folder.moveTo(0.8, 1.2);
    folder.lineTo(6.0, 1.2);
    folder.lineTo(7.5, 3.0);
    folder.lineTo(s.width() - 0.8, 3.0);
    folder.lineTo(s.width() - 0.8, s.height() - 0.8);
    folder.lineTo(0.8, s.height() - 0.8);
    folder.closeSubpath();
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(folder);
    // The line at y 5.2 marks the top edge of the folder's front.
    p.drawLine(QPointF(0.8, 5.2), QPointF(s.width() - 0.8, 5.2));
}

// The back of an open folder with its front flap tilted towards the viewer.
void DrawOpenFolder(QPainter& p, QSizeF s, const QColor& ink)
{
    // The back is an open path that stops where the flap begins. The flap is a closed
    // quadrilateral leaning right from the bottom-left corner.
    const qreal bottom = s.height() - 0.6, flapTop = 4.6;
    QPainterPath back;
    back.moveTo(0.8, bottom);
    back.lineTo(0.8, 1.2);
    back.lineTo(4.8, 1.2);
    back.lineTo(6.3, 2.8);
    back.lineTo(s.width() - 2.6, 2.8);
    back.lineTo(s.width() - 2.6, flapTop);
    QPainterPath flap;
    flap.moveTo(0.8, bottom);
    flap.lineTo(3.4, flapTop);
    flap.lineTo(s.width() - 0.6, flapTop);
    flap.lineTo(s.width() - 3.0, bottom);
    flap.closeSubpath();
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(back);
    p.drawPath(flap);
}

// A diskette in a square of side `side`: its body with the top right corner cut, the
// shutter at the top and the label at the bottom.
void DrawDiskIn(QPainter& p, qreal side, const QColor& ink)
{
    // a and b are the inset edges and cut is 22% of the side. For the 12 px Disk this gives a 2.64
    // px corner cut, a filled shutter 4.56x3.6 at x = 3.36, and a label outline from y = 6.96 to
    // 11.4.
    const qreal a = 0.6, b = side - 0.6, cut = side * 0.22;
    QPainterPath body;
    body.moveTo(a, a);
    body.lineTo(b - cut, a);
    body.lineTo(b, a + cut);
    body.lineTo(b, b);
    body.lineTo(a, b);
    body.closeSubpath();
    p.setPen(GlyphPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(side * 0.28, a, side * 0.38, side * 0.3));
    p.setPen(GlyphPen(ink, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(side * 0.22, side * 0.58, side * 0.56, b - side * 0.58));
}

// The diskette, smaller, with a pencil across its lower right corner: saved under a name
// still to be written.
void DrawDiskPencil(QPainter& p, QSizeF s, const QColor& ink, const QColor& accent)
{
    // The 9.5 px diskette fills the top left of the 13x13 box. The pencil runs from (6.2, 12.2) up
    // to (12.2, 5.8).
    DrawDiskIn(p, 9.5, ink);
    const QPointF tip(6.2, s.height() - 0.8), end(s.width() - 0.8, 5.8);
    p.setPen(GlyphPen(accent, 2.2));
    // The shaft begins 30% along from the tip, leaving room for the filled triangular point drawn
    // next.
    p.drawLine(tip + (end - tip) * 0.3, end);
    QPainterPath point;
    point.moveTo(tip);
    point.lineTo(tip + QPointF(3.3, -1.2));
    point.lineTo(tip + QPointF(1.2, -3.3));
    point.closeSubpath();
    p.setPen(GlyphPen(accent, 0.8));
    p.setBrush(accent);
    p.drawPath(point);
}

void DrawGlyph(QPainter& p, const ButtonDesign& design, const QColor& ink, const QColor& accent)
{
    const QSizeF s = GlyphSize(design.glyph, design.primary);
    switch (design.glyph) {
    case Glyph::Play:
        DrawPlay(p, s, ink);
        break;
    case Glyph::Restore:
        DrawRestore(p, s, ink);
        break;
    case Glyph::NewPage:
        DrawNewPage(p, s, ink, accent);
        break;
    case Glyph::Book:
        DrawBook(p, s, ink);
        break;
    case Glyph::Plus:
    case Glyph::Minus:
        DrawPlusMinus(p, s, ink, design.glyph == Glyph::Plus);
        break;
    case Glyph::Trash:
        DrawTrash(p, s, ink);
        break;
    case Glyph::ArrowUp:
    case Glyph::ArrowDown:
        DrawArrow(p, s, ink, design.glyph == Glyph::ArrowUp);
        break;
    case Glyph::Folder:
        DrawFolder(p, s, ink);
        break;
    case Glyph::OpenFolder:
        DrawOpenFolder(p, s, ink);
        break;
    case Glyph::Disk:
        // Disk takes the box's width as the square's side.
        DrawDiskIn(p, s.width(), ink);
        break;
    case Glyph::DiskPencil:
        DrawDiskPencil(p, s, ink, accent);
        break;
    case Glyph::Stop:
        p.setPen(GlyphPen(ink, 1.0));
        p.setBrush(ink);
        p.drawRect(QRectF(0.5, 0.5, s.width() - 1.0, s.height() - 1.0));
        break;
    }
}

void PaintBody(QPainter& p, const QRectF& body, qreal radius, FaceState state, const FaceColours& c)
{
    // The (1,1) drop shadow is left out for Pressed, so the body no longer stands above the
    // ground.
    if (state != FaceState::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 50, 64, 60));
        p.drawRoundedRect(body.translated(1, 1), radius, radius);
    }
    if (c.glow.alpha() > 0) {
        p.setPen(QPen(c.glow, 2.0));
        p.setBrush(Qt::NoBrush);
        // The glow ring is 2 px wide and reaches half a pixel beyond the body.
        p.drawRoundedRect(body.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
    }
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, c.top);
    fill.setColorAt(1.0, c.bottom);
    p.setPen(QPen(c.border, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(body, radius, radius);
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    if (c.highlight.alpha() > 0) {
        p.setPen(QPen(c.highlight, 1.0));
        // The inner line begins and ends radius - 1 from the corners, so it stays on the straight
        // part of the top edge.
        p.drawLine(QPointF(inner.left() + radius - 1, inner.top()),
                   QPointF(inner.right() - radius + 1, inner.top()));
    } else {
        p.setPen(QPen(QColor(0, 0, 0, 70), 1.0));
        p.drawLine(QPointF(inner.left() + radius - 1, inner.top()),
                   QPointF(inner.right() - radius + 1, inner.top()));
    }
}

void PaintContent(QPainter& p, const QRectF& body, const ButtonDesign& design, const QColor& ink,
                  const QColor& accent, FaceState state)
{
    const QSizeF glyph = GlyphSize(design.glyph, design.primary);
    const QFont font = LabelFont(design);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromUtf8(design.label);
    const qreal gap = label.isEmpty() ? 0 : (design.primary ? 5 : 3);
    const qreal textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
    // The glyph and label are centred as one group. For Add (58x31) the body spans 1.5..55.5, so
    // left = round(28.5 - (8 + 3 + advance) / 2).
    const qreal total = glyph.width() + gap + textWidth;
    // A Pressed face moves the whole content 1 px right and 1 px down.
    const qreal shift = state == FaceState::Pressed ? 1.0 : 0.0;
    const qreal left = std::round(body.center().x() - total / 2) + shift;
    const qreal middle = body.center().y() + shift;

    p.save();
    p.translate(left, std::round(middle - glyph.height() / 2));
    DrawGlyph(p, design, ink, accent);
    p.restore();

    if (label.isEmpty())
        return;
    p.setFont(font);
    const qreal baseline = std::round(middle + (metrics.capHeight()) / 2);
    const QPointF at(left + glyph.width() + gap, baseline);
    // Dark ink gets a white shadow one pixel lower, and light ink gets a dark one.
    const bool darkInk = ink.lightness() < 128;
    p.setPen(darkInk ? QColor(255, 255, 255, 90) : QColor(20, 28, 40, 120));
    p.drawText(at + QPointF(0, 1), label);
    p.setPen(ink);
    p.drawText(at, label);
}

void PaintFace(QPainter& p, const QRect& cell, const ButtonDesign& design, FaceState state)
{
    const FaceColours c = design.primary ? GoldFace(state) : SlateFace(state);
    p.save();
    // The clip keeps the glow and shadow from spilling into the neighbouring cells.
    p.setClipRect(cell);
    p.fillRect(cell, Ground());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal radius = design.primary ? 6 : 4;
    // The extra pixel inset at right and bottom leaves room for the (1,1) shadow. For a 58x31 cell
    // the body spans 1.5..55.5 by 1.5..28.5, so the shadow ends at 56.5 by 29.5.
    const QRectF body = QRectF(cell).adjusted(1.5, 1.5, -2.5, -2.5);
    PaintBody(p, body, radius, state, c);
    // Primary faces use their own ink as accent. PaintContent receives the accent only on Hover
    // and the plain ink otherwise.
    const QColor accent = design.primary ? c.ink : Gold();
    PaintContent(p, body, design, c.ink, state == FaceState::Hover ? accent : c.ink, state);
    p.restore();
}

} // namespace

std::span<const ButtonDesign> ButtonDesigns()
{
    return kDesigns;
}

QImage PaintStrip(const ButtonDesign& design, int scale)
{
    const QSize cell = design.cell;
    // Three cells wide. Scale sets the pixel size, and the device pixel ratio keeps drawing in 1x
    // units: Start (72x49) at scale 2 becomes 432x98.
    QImage strip(cell.width() * 3 * scale, cell.height() * scale, QImage::Format_RGB32);
    strip.setDevicePixelRatio(scale);
    strip.fill(Ground());
    QPainter p(&strip);
    const FaceState states[] = {FaceState::Normal, FaceState::Pressed, FaceState::Hover};
    for (int i = 0; i < 3; ++i)
        PaintFace(p, QRect(QPoint(i * cell.width(), 0), cell), design, states[i]);
    return strip;
}

} // namespace art
