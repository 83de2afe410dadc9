#pragma once

// The skin's colours, 0..255 a channel. Header only and free of Qt: velmira-check, built
// without Qt, draws its plot (with cairo) in the curve editor's colours from here, and the
// artwork generator takes its slates and golds from here too. res::Colour makes a QColor.
namespace res {

struct SkinColour
{
    int r, g, b;
};

// The curve editor's plot.
inline constexpr SkinColour kPlotFill{94, 110, 129};
inline constexpr SkinColour kGridLine{132, 157, 180};
inline constexpr SkinColour kBorder{170, 140, 30};
inline constexpr SkinColour kCurveLine{255, 204, 0};
inline constexpr SkinColour kPointSquare{255, 230, 145};
// The curves behind the one edited: the curve's hue faded well towards the plot's fill.
inline constexpr SkinColour kBehindLine{165, 150, 90};
inline constexpr SkinColour kLabelText{0, 0, 0};
inline constexpr SkinColour kFocusRing{255, 255, 255};
// The music beneath the curve: the bands a little lighter than the plot, the level a solid
// shape of its own hue that reads at a glance.
inline constexpr SkinColour kFadeBand{104, 121, 141};
inline constexpr SkinColour kEnvelope{72, 148, 150};
inline constexpr SkinColour kEnvelopeInBand{98, 170, 172};
inline constexpr SkinColour kEntryMark{150, 170, 190};
inline constexpr SkinColour kTimeText{170, 186, 202};

// The check's plot: a dark frame around the editor's plot, and the beat found as a second
// line in a colour of its own.
inline constexpr SkinColour kPlotFrame{45, 52, 61};
inline constexpr SkinColour kFoundLine{130, 230, 255};

} // namespace res
