#pragma once

// Test helper: what an encoded output must show when FFmpeg reads it back, format by format:
// its codec, its length as players read it, its chapters, and the beat as the ears receive
// it. Header-only; uses FfmpegDecode.h and ToneMeasure.h.

#include "audio/OutputFormat.h"
#include "support/FfmpegDecode.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fixture {

// A player's length may differ from the mix's by this much.
inline constexpr double kLengthTolerance = 0.010;
inline constexpr double kAacFrameSeconds = 1024.0 / 44100.0;

struct EncodedFormatCase
{
    OutputCodec codec;
    const char* decodedCodec;
    // FFmpeg's decoder trims the encoder's padding at the end as players do. Its MP4
    // reader (5.1) trims the delay at the start but not the padding at the end, up to one
    // AAC frame; the edit list, which players honour, holds the exact length.
    bool decoderTrimsEnd;
    // The container states the mix's length (MP3 only estimates it there).
    bool containerLengthExact;
    // The chapters have ends of their own (Ogg's comments only give starts).
    bool chapterEnds;
};

inline constexpr EncodedFormatCase kEncodedFormatCases[] = {
    {OutputCodec::Mp3, "mp3", true, false, true},
    {OutputCodec::Vorbis, "vorbis", true, true, false},
    {OutputCodec::Opus, "opus", true, true, false},
    {OutputCodec::Aac, "aac", false, true, true},
};

// The length of `decoded` is `seconds` as the format's players read it.
inline void ExpectEncodedLength(const EncodedFormatCase& c, const DecodedAudio& decoded,
                                double seconds)
{
    if (c.decoderTrimsEnd) {
        EXPECT_NEAR(decoded.Seconds(), seconds, kLengthTolerance);
    } else {
        EXPECT_GE(decoded.Seconds(), seconds - kLengthTolerance);
        EXPECT_LE(decoded.Seconds(), seconds + kAacFrameSeconds + kLengthTolerance);
    }
    if (c.containerLengthExact) {
        EXPECT_NEAR(decoded.containerSeconds, seconds, kLengthTolerance);
    }
}

// The chapters start and are titled as given; where they have ends, the last one ends
// with the mix.
inline void ExpectEncodedChapters(const EncodedFormatCase& c, const DecodedAudio& decoded,
                                  const std::vector<Chapter>& chapters, double seconds)
{
    ASSERT_EQ(decoded.chapters.size(), chapters.size());
    for (size_t k = 0; k < chapters.size(); ++k) {
        EXPECT_EQ(decoded.chapters[k].title, chapters[k].title);
        EXPECT_NEAR(decoded.chapters[k].startMs, chapters[k].startMs, 1);
    }
    if (c.chapterEnds) {
        EXPECT_NEAR(static_cast<double>(decoded.lastChapterEndMs), seconds * 1000, 1);
    }
}

// The beat as the ears receive it: the left carrier near `carrier`, the right channel's tone
// near carrier + beat minus it, and how far below its level on the left the left carrier
// lies in the right channel (dB).
struct Beat
{
    double left = 0.0;
    double difference = 0.0;
    double leftInRightDb = 0.0;
};

// Measured over `count` frames from `first`, clear of the encoders' first and last frames.
inline Beat MeasureBeat(const std::vector<float>& left, const std::vector<float>& right, int rate,
                        double carrier, double beat, size_t first, size_t count)
{
    const ToneMeter leftMeter(left, rate, first, count);
    const ToneMeter rightMeter(right, rate, first, count);
    Beat measured;
    measured.left = leftMeter.PeakFrequency(carrier - 1, carrier + 1);
    measured.difference =
        rightMeter.PeakFrequency(carrier + beat - 1, carrier + beat + 1) - measured.left;
    measured.leftInRightDb =
        20 * std::log10(rightMeter.Amplitude(measured.left) / leftMeter.Amplitude(measured.left));
    return measured;
}

// The same beat comes through: the same left carrier and the same difference within
// 0.05 Hz, and the left carrier at least 30 dB down in the right channel.
inline void ExpectSameBeat(const Beat& encoded, const Beat& source)
{
    EXPECT_NEAR(encoded.left, source.left, 0.05);
    EXPECT_NEAR(encoded.difference, source.difference, 0.05);
    EXPECT_LE(encoded.leftInRightDb, -30.0);
}

} // namespace fixture
