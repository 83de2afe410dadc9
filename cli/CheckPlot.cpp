/*
 * Renders one file's per-window beat check as a PNG or SVG picture with cairo. DrawCheckPlot picks
 * the surface by the path's ending, has Draw paint the whole picture into it, then writes it out:
 * an SVG by finishing its surface, a PNG by writing the in-memory image. Draw layers the picture
 * in order: background, plot fill, grid and labels, the music's level strip along the bottom,
 * then, clipped to the beat area, the mix's curve, the found beat's segments and its dots, and
 * finally the border. Time maps linearly to x over the file's seconds; hertz maps to y over a
 * range that starts at 0 to kBeatScaleHz and widens to fit every beat found.
 */
#include "cli/CheckPlot.h"

#include "engine/measure/BeatAgainst.h"
#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"
#include "res/SkinColour.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 520;
// Margins in pixels around the plot; the left one holds the hertz labels and the bottom one the
// time labels.
constexpr double kLeft = 64.0;
constexpr double kRight = 16.0;
constexpr double kTop = 16.0;
constexpr double kBottom = 36.0;
constexpr double kLevelShare = 0.22; // of the plot's height, for the music's level
constexpr double kLowestDb = -60.0;  // the level strip's floor

void Colour(cairo_t* cr, const res::SkinColour& c)
{
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

bool EndsWithSvg(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".svg";
}

// A tick step of 1, 2 or 5 times a power of ten that puts about `count` ticks over span.
double TickStep(double span, double count)
{
    // Worked example: span 30 over 6 gives raw 5, power 1, and 5 is the first multiple reaching 5,
    // so the step is 5; raw 6.2 passes 1, 2 and 5 and falls through to 10.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

void Draw(cairo_t* cr, const std::vector<BeatWindow>& windows, double seconds,
          const MixDocument* mix)
{
    Colour(cr, res::kPlotFrame);
    cairo_paint(cr);
    const double plotW = kWidth - kLeft - kRight;
    const double plotH = kHeight - kTop - kBottom;
    const double beatH = plotH * (1.0 - kLevelShare);
    const double levelTop = kTop + beatH;
    Colour(cr, res::kPlotFill);
    cairo_rectangle(cr, kLeft, kTop, plotW, plotH);
    cairo_fill(cr);

    // The beat's scale: the curve editor's 0 .. 30 Hz, widened to what was found.
    double low = 0.0;
    double high = kBeatScaleHz;
    // Only windows with a form and a finite beat widen the scale: a beat of 31.4 Hz raises high to
    // ceil(32.4) = 33, and a beat of -0.5 lowers low to floor(-1.5) = -2.
    for (const BeatWindow& w : windows)
        if (w.form && std::isfinite(w.beatHz)) {
            low = std::min(low, std::floor(w.beatHz - 1.0));
            high = std::max(high, std::ceil(w.beatHz + 1.0));
        }
    // A floor keeps the time scale from dividing by zero when seconds is 0.
    const double span = std::max(seconds, 1e-9);
    // Times outside the file are clamped to the plot's edges.
    const auto x = [&](double t) { return kLeft + plotW * std::clamp(t / span, 0.0, 1.0); };
    const auto y = [&](double hz) { return kTop + beatH * (high - hz) / (high - low); };

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.0);
    cairo_set_line_width(cr, 1.0);
    // Grid and labels: hertz at the left, times below.
    const double hzStep = TickStep(high - low, 6.0);
    // Starts at the first multiple of the step at or above low; the 1e-9 slack keeps the top line
    // from being lost to rounding in the repeated sums.
    for (double hz = std::ceil(low / hzStep) * hzStep; hz <= high + 1e-9; hz += hzStep) {
        Colour(cr, res::kGridLine);
        // Rounding to a whole pixel and adding 0.5 puts a 1-pixel line on a single pixel row
        // instead of blurring it over two.
        cairo_move_to(cr, kLeft, std::round(y(hz)) + 0.5);
        cairo_line_to(cr, kLeft + plotW, std::round(y(hz)) + 0.5);
        cairo_stroke(cr);
        Colour(cr, res::kTimeText);
        char label[32];
        std::snprintf(label, sizeof label, "%g Hz", hz);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label, &extents);
        cairo_move_to(cr, kLeft - 6.0 - extents.x_advance, y(hz) + 4.0);
        cairo_show_text(cr, label);
    }
    // At least one second, because the labels are whole seconds; a smaller step would print the
    // same label twice.
    const double timeStep = std::max(1.0, TickStep(span, 8.0));
    for (double t = 0.0; t <= span + 1e-9; t += timeStep) {
        Colour(cr, res::kGridLine);
        cairo_move_to(cr, std::round(x(t)) + 0.5, kTop);
        cairo_line_to(cr, std::round(x(t)) + 0.5, kTop + plotH);
        cairo_stroke(cr);
        Colour(cr, res::kTimeText);
        const std::string label = FormatHMS(static_cast<int>(t));
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        // Centres the label on its line but clamps it so the first and last labels stay inside the
        // picture.
        cairo_move_to(cr,
                      std::clamp(x(t) - extents.x_advance / 2.0, 0.0, kWidth - extents.x_advance),
                      kTop + plotH + 20.0);
        cairo_show_text(cr, label.c_str());
    }

    // The music's level beneath, as the editor draws the envelope.
    Colour(cr, res::kEnvelope);
    for (size_t i = 0; i < windows.size(); ++i) {
        const BeatWindow& w = windows[i];
        if (!std::isfinite(w.musicDb))
            continue;
        // Maps -60 dB to an empty bar and 0 dB to a full one; -15 dB gives a share of 0.75.
        const double share = std::clamp((w.musicDb - kLowestDb) / -kLowestDb, 0.0, 1.0);
        // Each bar reaches from halfway to the previous window to halfway to the next; the first
        // starts at 0 and the last runs to the end of the file.
        const double from = i == 0 ? 0.0 : (windows[i - 1].time + w.time) / 2.0;
        const double to = i + 1 < windows.size() ? (w.time + windows[i + 1].time) / 2.0 : span;
        // Leaves 4 pixels below the line that separates the strip from the beat area; bars grow
        // upward from the plot's bottom.
        const double h = (plotH * kLevelShare - 4.0) * share;
        cairo_rectangle(cr, x(from), kTop + plotH - h, std::max(1.0, x(to) - x(from)), h);
    }
    // All the bars share one colour, so one fill draws every rectangle gathered above.
    cairo_fill(cr);
    Colour(cr, res::kGridLine);
    cairo_move_to(cr, kLeft, std::round(levelTop) + 0.5);
    cairo_line_to(cr, kLeft + plotW, std::round(levelTop) + 0.5);
    cairo_stroke(cr);

    // The mix's curve beneath what was found.
    cairo_save(cr);
    cairo_rectangle(cr, kLeft, kTop, plotW, beatH);
    cairo_clip(cr);
    if (mix != nullptr) {
        Colour(cr, res::kCurveLine);
        cairo_set_line_width(cr, 2.0);
        // One sample of the mix's curve per pixel column; the file's length is passed as the mix's
        // length.
        const int steps = static_cast<int>(plotW);
        for (int i = 0; i <= steps; ++i) {
            const double t = span * i / steps;
            const double hz = MixBeatAt(*mix, t, span);
            if (i == 0)
                cairo_move_to(cr, x(t), y(hz));
            else
                cairo_line_to(cr, x(t), y(hz));
        }
        cairo_stroke(cr);
    }
    // The beat found: solid where both windows are sure, dashed where either is not, broken
    // where a window holds no tone; a dot at every window.
    Colour(cr, res::kFoundLine);
    cairo_set_line_width(cr, 2.0);
    const double dash[] = {6.0, 4.0};
    for (size_t i = 0; i + 1 < windows.size(); ++i) {
        const BeatWindow& a = windows[i];
        const BeatWindow& b = windows[i + 1];
        // A segment touching a window without a form is skipped, leaving a gap in the line.
        if (!a.form || !b.form)
            continue;
        // A dash count of 0 turns dashing off; 2 draws 6 pixels on and 4 off.
        cairo_set_dash(cr, dash, a.sure && b.sure ? 0 : 2, 0.0);
        cairo_move_to(cr, x(a.time), y(a.beatHz));
        cairo_line_to(cr, x(b.time), y(b.beatHz));
        cairo_stroke(cr);
    }
    // Dashing is turned off before the dots so the outlines of unsure dots are drawn solid.
    cairo_set_dash(cr, dash, 0, 0.0);
    for (const BeatWindow& w : windows) {
        if (!w.form)
            continue;
        // Sure windows get a filled dot of radius 3, unsure ones a stroked ring of radius 2.
        cairo_arc(cr, x(w.time), y(w.beatHz), w.sure ? 3.0 : 2.0, 0.0, 2.0 * 3.14159265358979);
        if (w.sure)
            cairo_fill(cr);
        else
            cairo_stroke(cr);
    }
    cairo_restore(cr);
    Colour(cr, res::kBorder);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, kLeft - 0.5, kTop - 0.5, plotW + 1.0, plotH + 1.0);
    cairo_stroke(cr);
}

} // namespace

bool DrawCheckPlot(const std::string& path, const std::vector<BeatWindow>& windows, double seconds,
                   const MixDocument* mix, std::string& error)
{
    const bool svg = EndsWithSvg(path);
    // Any path not ending in .svg becomes a PNG; the SVG surface writes to its file as it is
    // drawn, while the image is kept in memory and written only after drawing succeeds.
    cairo_surface_t* surface =
        svg ? cairo_svg_surface_create(path.c_str(), kWidth, kHeight)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    // Destroys the surface on every return path.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned(surface,
                                                                             cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(cairo_surface_status(surface));
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    Draw(cr, windows, seconds, mix);
    // The context's status is read before cairo_destroy, which would discard it.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (svg) {
            // Finishing flushes the SVG to its file; any write error shows up in the surface's
            // status.
            cairo_surface_finish(surface);
            status = cairo_surface_status(surface);
        } else {
            status = cairo_surface_write_to_png(surface, path.c_str());
        }
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}
