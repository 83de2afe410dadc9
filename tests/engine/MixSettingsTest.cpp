/*
 * Checks the mix settings helpers. The flat-beat level must come from an exact product, and each
 * default must sit inside its IntSetting range. CheckStart must refuse a start for the first
 * reason that applies. MakeMixParams must copy the entries and settings into MixParams, while
 * keeping only the curve's address.
 */
#include "engine/MixSettings.h"
#include "engine/CBeatCurve.h"
#include "engine/MixParams.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

namespace {

// Converts to uint32_t before multiplying, so the frame count is computed in unsigned arithmetic.
PlaylistEntry Entry(const std::string& path, int seconds)
{
    return {path, "t", seconds, static_cast<uint32_t>(seconds) * kOutputRate};
}

// The comparison is exact. FlatBeatLevel must match these doubles bit for bit for every whole Hz
// in the setting's range.
TEST(MixSettings, FlatBeatLevelIsTheProductWithTheDoubleNearestAThirtieth)
{
    // Flat-beat mixes depend on this exact product, not on a division by 30.
    for (int hz = kFlatBeatSetting.low; hz <= kFlatBeatSetting.high; ++hz)
        EXPECT_EQ(FlatBeatLevel(hz), hz * 0.03333333333333333) << hz;
    EXPECT_EQ(kHzToLevel, 1.0 / kBeatScaleHz);
}

TEST(MixSettings, DefaultsLieInTheirRanges)
{
    const MixSettings settings;
    const std::pair<int, IntSetting> values[] = {
        {settings.fadeSeconds, kFadeSetting},    {settings.carrierHz, kCarrierSetting},
        {settings.minVolume, kMinVolumeSetting}, {settings.dynamics, kDynamicsSetting},
        {settings.flatBeatHz, kFlatBeatSetting},
    };
    for (const auto& [value, setting] : values) {
        EXPECT_EQ(value, setting.defaultValue);
        EXPECT_TRUE(setting.Holds(value));
        EXPECT_FALSE(setting.Holds(setting.low - 1));
        EXPECT_FALSE(setting.Holds(setting.high + 1));
    }
}

TEST(MixSettings, StartIsRefusedForTheFirstReasonThatHolds)
{
    fixture::TempDir dir;
    const std::string input = dir.Write("in.wav", fixture::BuildPatternWav(10));
    const std::string output = dir.Path("out.wav");
    const int tooLong = 24348; // one second past the WAV size fields
    struct Case
    {
        std::string output;
        std::vector<PlaylistEntry> entries;
        std::optional<StringId> refusal;
    };
    // Each case lists the refusal that must win. An empty output outranks a too-long mix. An
    // output naming the input, even as "./in.wav", outranks the length check.
    const Case cases[] = {
        {"", {}, IDS_SELECT_OUTPUT},
        {"", {Entry(input, tooLong)}, IDS_SELECT_OUTPUT},
        {output, {}, std::nullopt},
        {output, {Entry(input, 1)}, std::nullopt},
        {input, {Entry(input, 1)}, IDS_OUTPUT_IS_INPUT},
        {dir.Path("./in.wav"), {Entry(input, tooLong)}, IDS_OUTPUT_IS_INPUT},
        {output, {Entry(input, tooLong)}, IDS_MIX_TOO_LONG},
        // The joint's cross-fade counts: 12174 + 12183 - 10 fits, one second more does not.
        {output, {Entry(input, 12174), Entry(input, 12183)}, std::nullopt},
        {output, {Entry(input, 12174), Entry(input, 12184)}, IDS_MIX_TOO_LONG},
    };
    for (const Case& c : cases) {
        // The default settings apply here. The existing case comment's "- 10" is the cross-fade at
        // the single joint.
        EXPECT_EQ(CheckStart(c.output, c.entries, MixSettings()), c.refusal)
            << c.output << " with " << c.entries.size() << " entries";
    }
}

TEST(MixSettings, ParamsHoldASnapshotOfTheEntriesAndTheRunsTotal)
{
    std::vector<PlaylistEntry> entries = {Entry("a.wav", 30), Entry("b.wav", 40)};
    MixSettings settings;
    settings.fadeSeconds = 5;
    settings.carrierHz = 150;
    settings.minVolume = 25;
    settings.dynamics = 80;
    settings.mediumTone = true;
    CBeatCurve curve;
    // The entries are cleared right after building, so the checks below prove params holds its own
    // copy.
    const MixParams params = MakeMixParams("out.wav", entries, settings, curve);
    entries.clear();

    ASSERT_EQ(params.entries.size(), 2u);
    EXPECT_EQ(params.entries[1].path, "b.wav");
    EXPECT_EQ(params.outputPath, "out.wav");
    // Thirty plus forty seconds, less the 5 s fade shared at their one joint, gives 65 s.
    EXPECT_EQ(params.totalFrames, 65u * kOutputRate);
    EXPECT_EQ(params.fadeSeconds, 5);
    EXPECT_EQ(params.carrierHz, 150);
    EXPECT_EQ(params.minVolume, 25);
    EXPECT_EQ(params.dynamics, 80);
    EXPECT_EQ(params.mediumTone, 1);
    EXPECT_EQ(params.highTone, 0);
    // The curve is held by address, so it must outlive params.
    EXPECT_EQ(params.curve, &curve);
}

} // namespace
