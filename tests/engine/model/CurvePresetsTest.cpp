/*
 * Tests the table of curve presets. Each row's name must be unique regardless of case, its
 * description must be one line, and its points must have x rising strictly from 0 to 1 with hz
 * within kBeatScaleHz. BuildPresetCurve must store each row's points divided by kBeatScaleHz, and
 * MatchingPreset and FindCurvePreset must both return the row's own address. The first row must
 * equal, bit for bit, the curve built with SetConstant, InsertPoint and SetPoint. The last test
 * renders a tenth of a second with each preset through CRenderRun and compares every output frame
 * with model::Mix.
 */
#include "engine/model/CurvePresets.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "support/MixModel.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"

#include <cctype>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower from receiving a negative char, which is
    // undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(CurvePresets, EveryRowIsAValidCurveFoundByItsName)
{
    std::set<std::string> names;
    for (const CurvePreset& preset : CurvePresets()) {
        const std::string name = preset.name;
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        // Names are stored lowercased, so two names that differ only in case collide here.
        EXPECT_TRUE(names.insert(Lower(name)).second) << "names differ in more than case";
        const std::string description = preset.description;
        EXPECT_FALSE(description.empty());
        EXPECT_EQ(description.find('\n'), std::string::npos);

        const std::vector<PresetPoint>& points = preset.points;
        ASSERT_GE(points.size(), 2u);
        EXPECT_EQ(points.front().x, 0.0);
        EXPECT_EQ(points.back().x, 1.0);
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(points[i].x, points[i - 1].x) << "point " << i;
            }
            EXPECT_GE(points[i].hz, 0.0) << "point " << i;
            EXPECT_LE(points[i].hz, kBeatScaleHz) << "point " << i;
        }

        CBeatCurve curve;
        BuildPresetCurve(preset, curve);
        EXPECT_EQ(CurvePointsOf(curve), PresetCurvePoints(preset));
        // The curve stores each hz divided by kBeatScaleHz, and the end values must survive that
        // division exactly.
        EXPECT_EQ(curve.Evaluate(0.0), points.front().hz / kBeatScaleHz);
        EXPECT_EQ(curve.Evaluate(1.0), points.back().hz / kBeatScaleHz);
        // Pointer equality: the row itself is returned, not a copy.
        EXPECT_EQ(MatchingPreset(curve), &preset);

        EXPECT_EQ(FindCurvePreset(name), &preset);
        EXPECT_EQ(FindCurvePreset(Lower(name)), &preset);
    }
}

TEST(CurvePresets, NamesAreFoundWhateverTheirCase)
{
    EXPECT_STREQ(FindCurvePreset("SLEEP")->name, "Sleep");
    EXPECT_STREQ(FindCurvePreset("deep RELAXATION")->name, "Deep relaxation");
    // Only the whole name matches, regardless of case: prefixes, extensions, a hyphen for a space,
    // doubled spaces and the empty string all give nullptr.
    for (const char* unknown : {"", "Sleepy", "Slee", "deep-relaxation", "Power  nap"})
        EXPECT_EQ(FindCurvePreset(unknown), nullptr) << unknown;
}

// Default mixes stay as they were: the first row holds exactly the curve the program built
// with the curve's own operations before presets existed.
TEST(CurvePresets, FirstRowIsTheDefaultCurveToTheBit)
{
    CBeatCurve built;
    built.SetConstant(20.0 / kBeatScaleHz);
    const CurvePoint fall = {0.1, 4.0 / kBeatScaleHz};
    built.InsertPoint(&fall);
    const CurvePoint rise = {0.9, 4.0 / kBeatScaleHz};
    built.InsertPoint(&rise);
    // Index 3 is the end point, so only its y changes. The result is 20, 4, 4 and 16 over the
    // scale, at x = 0, 0.1, 0.9 and 1.
    built.SetPoint(3, 1.0, 16.0 / kBeatScaleHz);

    EXPECT_STREQ(DefaultCurvePreset().name, "Default");
    EXPECT_EQ(PresetCurvePoints(DefaultCurvePreset()), CurvePointsOf(built));
    CBeatCurve fromDefault;
    BuildDefaultCurve(fromDefault);
    EXPECT_EQ(CurvePointsOf(fromDefault), CurvePointsOf(built));
    EXPECT_EQ(MatchingPreset(fromDefault), &DefaultCurvePreset());
}

TEST(CurvePresets, CurvesOfNoPresetMatchNone)
{
    CBeatCurve curve;
    // A new curve is zero at both ends and matches no row.
    EXPECT_EQ(MatchingPreset(curve), nullptr);
    BuildPresetCurve(*FindCurvePreset("Sleep"), curve);
    // Point 1 moves to x 0.4 at a y 1e-12 off the curve there. Even that small a change stops the
    // curve matching its row.
    curve.SetPoint(1, 0.4, curve.Evaluate(0.4) + 1e-12);
    EXPECT_EQ(MatchingPreset(curve), nullptr);
}

// A tenth of a second of music through the render run with each preset's curve: the run
// completes and writes what the tone generator and the blend make of that curve.
TEST(CurvePresets, EveryPresetRendersThroughTheRun)
{
    constexpr size_t kFrames = 4410;
    fixture::TempDir dir;
    const model::Frames music = model::Pattern(kFrames, 3);
    PlaylistEntry entry;
    // The entry read must succeed before any render can use it.
    ASSERT_EQ(ReadEntry(dir.Write("music.wav", model::WavOf(music)), entry).error,
              SourceError::None);

    for (const CurvePreset& preset : CurvePresets()) {
        SCOPED_TRACE(preset.name);
        CBeatCurve curve;
        BuildPresetCurve(preset, curve);
        MixParams params = MakeMixParams(dir.Path("out.wav"), {entry}, MixSettings(), curve);
        // The length is set to the music's length, so the run stops exactly when the entry ends.
        params.totalFrames = kFrames;

        fixture::RecordingHost host;
        CRenderRun run(host);
        run.SetParams(params);
        run.RunMix();
        EXPECT_TRUE(host.messages.empty());
        // A clean run reports no messages and exactly one completion.
        EXPECT_EQ(host.completions, 1);

        model::Music expected;
        expected.BeginEntry();
        expected.Play(music, 0, kFrames);
        // The expected frames come from the model playing the whole entry once and mixing it with
        // the same params.
        const model::Frames mixed = model::Mix(expected, params);
        const fixture::Bytes bytes = fixture::ReadBytes(params.outputPath);
        // The file is a 44-byte header followed by 4 bytes per frame, two 16-bit channels.
        ASSERT_EQ(bytes.size(), 44u + 4u * kFrames);
        size_t differing = 0;
        for (size_t k = 0; k < kFrames; ++k) {
            const size_t at = 44 + 4 * k;
            // Each sample is rebuilt little-endian, low byte first.
            const auto left = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
            const auto right = static_cast<int16_t>(bytes[at + 2] | bytes[at + 3] << 8);
            // Mismatches are counted rather than asserted per frame, so a failure reports how many
            // frames differ.
            differing += left != mixed[k].left || right != mixed[k].right;
        }
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
