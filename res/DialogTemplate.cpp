/*
 * Holds the three window layouts as constant tables and converts their dialog units to client
 * pixels. FindDialogTemplate finds a template by id and FindControl finds a control inside it.
 * PixelRect or PixelSize then turn its units into pixels through DialogUnitsToPixels, which rounds
 * every value with MulDiv. Lookups are linear scans that return pointers into static tables, valid
 * for the whole run, and DialogFont supplies the face these base units assume.
 */
#include "res/DialogTemplate.h"

#include <cstdlib>

namespace {

using namespace dlgstyle;

constexpr int kBaseUnitX = 6;  // pixels per 4 horizontal dialog units
constexpr int kBaseUnitY = 13; // pixels per 8 vertical dialog units

// Labels and right-aligned readouts are both centred vertically. The skinned trackbars differ from
// the fade trackbar only by TrackAutoTicks, and the tone check boxes put their text on the left.
constexpr std::uint64_t kLabel = StaticLeft | StaticCenterImage;
constexpr std::uint64_t kRightReadout = StaticRight | StaticCenterImage;
constexpr std::uint64_t kSkinnedTrackbar = Group | TrackBoth | TrackNoTicks | TrackAutoTicks;
constexpr std::uint64_t kToneCheckBox = Group | AutoCheckBox | LeftText | VCenter;

// The main window's labels stand in one column with the output name's box (x 301); each
// readout's field reaches left to its label when the window lays out its texts.
constexpr DialogControl kMainControls[] = {
    {IDC_PLAYLIST, ControlKind::ListBox, "", 92, 36, 124, 85,
     VScroll | HScroll | Group | ListNotify | ListUseTabStops | ListNoIntegralHeight | ExStaticEdge,
     true},
    {IDC_FADE, ControlKind::Trackbar, "Slider1", 371, 59, 47, 14, Group | TrackBoth | TrackNoTicks,
     true},
    {IDC_GRAPH_MODE, ControlKind::Button, "Graph", 209, 222, 40, 11, Group | AutoRadioButton, true},
    {IDC_SLIDER_MODE, ControlKind::Button, "Slider", 209, 237, 40, 11, AutoRadioButton, true},
    {IDC_FLAT_BEAT, ControlKind::Trackbar, "Slider1", 205, 251, 47, 14, kSkinnedTrackbar, true},
    {IDC_CARRIER, ControlKind::Trackbar, "Slider1", 371, 185, 47, 14, kSkinnedTrackbar, true},
    {IDC_MEDIUM_TONE, ControlKind::Button, "Medium tone", 301, 202, 62, 8, kToneCheckBox, true},
    {IDC_HIGH_TONE, ControlKind::Button, "High tone", 366, 202, 52, 8, kToneCheckBox, true},
    {IDC_TONE_FORM, ControlKind::ComboBox, "", 323, 212, 95, 13, Group | TabStop | VScroll, true},
    {IDC_NOISE, ControlKind::ComboBox, "", 323, 226, 40, 13, Group | TabStop | VScroll, true},
    {IDC_NOISE_LEVEL, ControlKind::Trackbar, "Slider1", 387, 225, 31, 14, kSkinnedTrackbar, true},
    {IDC_NOISE_LEVEL_TEXT, ControlKind::Static, "100%", 365, 227, 19, 11, kRightReadout, true},
    {IDC_MIN_VOLUME, ControlKind::Trackbar, "Slider1", 371, 240, 47, 14, kSkinnedTrackbar, true},
    {IDC_DYNAMICS, ControlKind::Trackbar, "Slider1", 371, 255, 47, 14, kSkinnedTrackbar, true},
    {IDC_OUTPUT_NAME, ControlKind::Static, "short file name", 301, 36, 96, 13,
     StaticLeftNoWordWrap | StaticCenterImage | StaticSunken, true},
    {kNoControlId, ControlKind::Static, "Fade", 301, 61, 23, 11, kLabel, true},
    {kNoControlId, ControlKind::Static, "Length (h:m:s)", 301, 73, 48, 10, kLabel, true},
    {kNoControlId, ControlKind::Static, "Required space", 301, 84, 59, 10, kLabel, true},
    {kNoControlId, ControlKind::Static, "Free disk space", 301, 95, 53, 10, kLabel, true},
    {IDC_CARRIER_TEXT, ControlKind::Static, "100", 348, 188, 22, 11, kRightReadout, true},
    {kNoControlId, ControlKind::Static, "Frequency", 301, 188, 38, 11, kLabel, true},
    {kNoControlId, ControlKind::Static, "Tone", 301, 214, 18, 11, kLabel, true},
    {kNoControlId, ControlKind::Static, "Noise", 301, 228, 18, 11, kLabel, true},
    {IDC_FLAT_BEAT_TEXT, ControlKind::Static, "100 Hz", 214, 201, 29, 20,
     StaticCenter | StaticCenterImage, true},
    {IDC_DYNAMICS_TEXT, ControlKind::Static, "100", 348, 257, 22, 11, kRightReadout, true},
    {kNoControlId, ControlKind::Static, "Dynamics", 301, 257, 36, 11, kLabel, true},
    {IDC_MIN_VOLUME_TEXT, ControlKind::Static, "100", 350, 243, 20, 11, kRightReadout, true},
    {kNoControlId, ControlKind::Static, "Min. volume", 301, 243, 46, 11, kLabel, true},
    {IDC_FADE_TEXT, ControlKind::Static, "100", 334, 61, 36, 11, kRightReadout, true},
    {IDC_LENGTH, ControlKind::Static, "00:24:32", 366, 73, 45, 10, kRightReadout, true},
    {IDC_GRAPH_FRAME, ControlKind::Static, "", 29, 189, 166, 83, StaticBlackFrame, false},
    {IDC_FREE_SPACE, ControlKind::Static, "11,204 MB", 366, 95, 45, 10, kRightReadout, true},
    {IDC_REQUIRED_SPACE, ControlKind::Static, "120 MB", 366, 84, 45, 10, kRightReadout, true},
    {kNoControlId, ControlKind::Static, "Curve preset", 201, 178, 71, 9, kLabel, true},
    {IDC_PRESET, ControlKind::ComboBox, "", 201, 188, 71, 13, Group | TabStop | VScroll, true},
    {kNoControlId, ControlKind::Static, "Loudness", 301, 107, 33, 11, kLabel, true},
    {IDC_LOUDNESS, ControlKind::ComboBox, "", 336, 106, 82, 13, Group | TabStop | VScroll, true},
    {IDC_VERIFY, ControlKind::Button, "Check the beat after mixing", 301, 121, 117, 8,
     Group | AutoCheckBox | TabStop | VCenter, true},
};

// Cancel is the default push button. Each label at x 7 sits on about the same row as its value or
// progress bar at x 82, e.g. "Elapsed time" and IDC_ELAPSED both at y 61.
constexpr DialogControl kMixingControls[] = {
    {IDC_CANCEL, ControlKind::Button, "Cancel", 77, 109, 50, 14, DefPushButton | TabStop, true},
    {IDC_PROGRESS_CURRENT, ControlKind::ProgressBar, "", 82, 7, 117, 11, Border, true},
    {IDC_PROGRESS_TOTAL, ControlKind::ProgressBar, "", 82, 26, 117, 11, Border, true},
    {IDC_COMPLETED, ControlKind::Static, "Completed", 7, 25, 58, 11, kLabel, true},
    {kNoControlId, ControlKind::Static, "Estimated time left", 7, 79, 58, 11, kLabel, true},
    {IDC_REMAINING, ControlKind::Static, "---", 82, 78, 80, 11, kLabel, true},
    {kNoControlId, ControlKind::Static, "Elapsed time", 7, 61, 58, 11, kLabel, true},
    {IDC_ELAPSED, ControlKind::Static, "00:00:00", 82, 61, 80, 11, kLabel, true},
    {IDC_CURRENT, ControlKind::Static, "Current", 7, 7, 58, 11, kLabel, true},
    {IDC_FILE_NAME, ControlKind::Static, "file name", 82, 43, 117, 11, kLabel, true},
    {IDC_FILES, ControlKind::Static, "Files 5 / 12", 7, 43, 56, 11, kLabel, true},
};

// The graph editor's child window holds only its sunken frame, which fills the template's whole
// 287x169 area.
constexpr DialogControl kGraphControls[] = {
    {IDC_GRAPH_FRAME, ControlKind::Static, "", 0, 0, 287, 169, StaticGrayFrame | StaticSunken,
     true},
};

// Only the main window starts Visible, and the graph template is a captionless Child meant to sit
// inside another window.
constexpr DialogTemplate kTemplates[] = {
    {kDialogMain, "Velmira Mixer", 448, 305, "MS Sans Serif", 8,
     Popup | Visible | Caption | SysMenu | MinimizeBox | ModalFrame | SetFont | ExAppWindow,
     kMainControls},
    {kDialogMixing, "Mixing...", 206, 130, "MS Sans Serif", 8,
     Popup | Caption | SysMenu | MinimizeBox | ModalFrame | SetFont, kMixingControls},
    {kDialogGraph, "", 287, 169, "MS Sans Serif", 8, Child | Visible | SetFont, kGraphControls},
};

} // namespace

int MulDiv(int a, int b, int c)
{
    // The product is formed in long long, so a product beyond the int range does not overflow
    // before the division.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Integer division truncates toward zero, so half of c is added to a positive product and
    // subtracted from a negative one. For example, y 36 gives (468 + 4) / 8 = 59 from 58.5, and -5
    // by 6/4 gives (-30 - 2) / 4 = -8 from -7.5.
    const long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(rounded);
}

// Each value is converted on its own, so the far edge can differ by a pixel from converting x +
// cx. With x 1 and cx 1, left and width are both 2 pixels, yet 2 units is 3 pixels.
QRect DialogControl::PixelRect() const
{
    return DialogUnitsToPixels(x, y, cx, cy);
}

// Only cx and cy matter here: the main window's 448x305 units give 672x496 pixels, since 3965 / 8
// = 495.6 rounds to 496.
QSize DialogTemplate::PixelSize() const
{
    return DialogUnitsToPixels(0, 0, cx, cy).size();
}

// Returns the first match in table order, so kNoControlId yields the first unnamed label ("Fade"
// in the main window). Ids are looked up per template: IDC_GRAPH_FRAME sits in both the main and
// the graph template.
const DialogControl* DialogTemplate::FindControl(int controlId) const
{
    for (const DialogControl& control : controls) {
        if (control.id == controlId)
            return &control;
    }
    return nullptr;
}

// The returned pointer refers to static storage and needs no release.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& dialog : kTemplates) {
        if (dialog.id == id)
            return &dialog;
    }
    return nullptr;
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    // The playlist's 92, 36, 124, 85 units become 138, 59, 186, 138 pixels: 85 * 13 = 1105, and
    // (1105 + 4) / 8 truncates to 138.
    return QRect(MulDiv(x, kBaseUnitX, 4), MulDiv(y, kBaseUnitY, 8), MulDiv(cx, kBaseUnitX, 4),
                 MulDiv(cy, kBaseUnitY, 8));
}

QFont DialogFont()
{
    // DejaVu Sans Condensed at 8 points has the same dialog base units as the original
    // 8-point face, 6x13 pixels at 96 dpi, so texts fit their fields as laid out.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    // The style hint lets the font system choose another sans-serif face when this family is not
    // installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}
