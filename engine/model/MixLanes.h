#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/MixSettings.h"
#include "engine/model/ToneSound.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sounds of a mix that may move over its time base beside the beat.
enum class Lane
{
    Carrier, // Hz: the left ear's tone (the right ear's is the carrier plus the beat)
    Tone,    // percent of the tone's share of the mix, after the level follower
    Noise,   // percent of the tone's level: the noise level as a curve
    Music,   // percent: the music's level before the blend
};
inline constexpr int kLaneCount = 4;

// A lane's name (in the mix file, and the stem of its option: "--carrier-curve") and the
// range of its values.
struct LaneInfo
{
    Lane lane;
    const char* name;
    DecimalRange range;
};
inline constexpr LaneInfo kLaneInfos[kLaneCount] = {
    {Lane::Carrier, "carrier", {20.0, 1000.0, "Hz"}},
    {Lane::Tone, "tone", {0.0, 100.0, "percent"}},
    {Lane::Noise, "noise", {0.0, 100.0, "percent"}},
    {Lane::Music, "music", {0.0, 100.0, "percent"}},
};
const LaneInfo& InfoOf(Lane lane);
std::optional<Lane> LaneNamed(std::string_view name);

// A lane's points, or none for a lane flat at its setting; in the mix document's order.
using LanePoints = std::array<std::vector<CurvePoint>, kLaneCount>;

// Where a lane stands when it is flat at its setting: the carrier and the noise level at
// the sound's settings, the tone and the music at 100 %. A flat lane is today's mix.
double LaneSetting(Lane lane, const ToneSound& sound);

// Why points do not make a lane: the curve's rules (CheckCurvePoints) and the lane's range.
// False with the reason in error.
bool CheckLanePoints(Lane lane, const std::vector<CurvePoint>& points, std::string& error);

// The longest fade in or out (--fade-in, --fade-out): an hour.
inline constexpr uint32_t kMaxFadeFrames = 3600u * 44100u;

// Shapes a fade in over the first fadeIn frames and a fade out over the last fadeOut frames
// of a mix of totalFrames onto the tone's and the music's lanes (the noise lies under the tone's
// share, so it fades with it): each lane, flat at its setting where absent, is multiplied by a
// gain that rises from 0 (or falls to 0) so that the loudness heard moves evenly: its amplitude
// is the fade's fraction to the power 5/3 (loudness grows as amplitude to the power 0.6), laid
// out as points, which the lanes then keep and show.
void ShapeFades(LanePoints& lanes, const ToneSound& sound, uint32_t totalFrames, uint32_t fadeIn,
                uint32_t fadeOut);

// The four lanes of a mix, each a curve over the mix position 0 .. 1 as the beat curve is,
// with y in the lane's unit (Hz, percent), or absent: flat at its setting.
class MixLanes
{
public:
    MixLanes() = default;
    MixLanes(const MixLanes&) = delete;
    MixLanes& operator=(const MixLanes&) = delete;

    // The lane's curve; null when it is flat at its setting.
    const CBeatCurve* Get(Lane lane) const { return m_curves[Index(lane)].get(); }
    // The points must pass CheckLanePoints; empty points make the lane flat at its setting.
    void Set(Lane lane, const std::vector<CurvePoint>& points);
    void SetAll(const LanePoints& lanes);
    LanePoints Points() const;
    bool AnySet() const;

private:
    static size_t Index(Lane lane) { return static_cast<size_t>(lane); }

    std::array<std::unique_ptr<CBeatCurve>, kLaneCount> m_curves;
};
