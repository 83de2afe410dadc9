#include "audio/OutputFormat.h"

#include "audio/CWaveFile.h"
#include "audio/ChapterComments.h"
#include "audio/FrameSource.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// LAME's averages for -V0 ... -V9.
constexpr std::array<double, 10> kLameVbrKbps = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};
// libvorbis's nominal rates for stereo 44100 Hz at quality 0 ... 10.
constexpr std::array<double, 11> kVorbisKbps = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};

// With the stereo each encoder is set to (see EncoderSink) the beat comes through at every
// quality in these ranges (the tests encode at both ends). Below them the carrier stands
// less clearly apart from the other channel (Opus at 24 kbit/s no longer keeps it 30 dB
// down).
constexpr OutputFormat kFormats[] = {
    {.codec = OutputCodec::Wav,
     .extension = ".wav",
     .name = "WAV",
     .lossy = false,
     .chapters = false,
     .quality = {},
     .muxer = nullptr,
     .encoder = nullptr},
    {.codec = OutputCodec::Flac,
     .extension = ".flac",
     .name = "FLAC",
     .lossy = false,
     .chapters = true,
     .quality = {},
     .muxer = nullptr,
     .encoder = nullptr},
    {.codec = OutputCodec::Mp3,
     .extension = ".mp3",
     .name = "MP3",
     .lossy = true,
     .chapters = true,
     .quality = {.defaultValue = 2.0,
                 .minimum = 0.0,
                 .maximum = 9.0,
                 .unit = "LAME's VBR level",
                 .higherIsBetter = false,
                 .kbpsAtSteps = kLameVbrKbps},
     .muxer = "mp3",
     .encoder = "libmp3lame",
     // 384 MP3 frames of 1152 samples (10 s), begun and run on 8 frames (0.2 s) past it:
     // LAME's state has settled by then (the joined stream decodes as one encoder's).
     .segmentFrames = 384 * 1152,
     .segmentPreRoll = 8 * 1152,
     .segmentTail = 8 * 1152},
    {.codec = OutputCodec::Vorbis,
     .extension = ".ogg",
     .name = "Ogg Vorbis",
     .lossy = true,
     .chapters = true,
     .quality = {.defaultValue = 6.0,
                 .minimum = 0.0,
                 .maximum = 10.0,
                 .unit = "the Vorbis quality",
                 .higherIsBetter = true,
                 .kbpsAtSteps = kVorbisKbps},
     .muxer = "ogg",
     .encoder = "libvorbis"},
    {.codec = OutputCodec::Opus,
     .extension = ".opus",
     .name = "Opus",
     .lossy = true,
     .chapters = true,
     .quality = {.defaultValue = 160.0,
                 .minimum = 64.0,
                 .maximum = 510.0,
                 .unit = "kbit/s",
                 .higherIsBetter = true,
                 .kbpsAtSteps = {}},
     .muxer = "ogg",
     .encoder = "libopus",
     // 500 Opus frames of 20 ms (882 frames of the mix, 960 samples at 48 kHz): 10 s, begun
     // 75 frames (1.5 s) before it, by when the encoder's state has settled (after 0.2 s it
     // still differed from one encoder's for up to 0.9 s), and run on 10 frames past it.
     .segmentFrames = 500 * 882,
     .segmentPreRoll = 75 * 882,
     .segmentTail = 10 * 882},
    {.codec = OutputCodec::Aac,
     .extension = ".m4a",
     .name = "AAC in M4A",
     .lossy = true,
     .chapters = true,
     .quality = {.defaultValue = 256.0,
                 .minimum = 128.0,
                 .maximum = 320.0,
                 .unit = "kbit/s",
                 .higherIsBetter = true,
                 .kbpsAtSteps = {}},
     .muxer = "ipod",
     .encoder = "aac",
     // Measured on loud noise: up to 1.7 % over at 128 kbit/s, more on short files.
     // One encoder from start to end: FFmpeg's AAC encoder's rate control does not settle to
     // one encoder's state, so joined segments differ from one encoder's stream all through
     // (begun 64 frames early), and within 5 ms of a join by ten times the typical difference.
     .sizeMargin = 1.08},
};

bool EndsWithNoCase(const std::string& text, const char* ending)
{
    const std::string_view end(ending);
    return text.size() >= end.size() &&
           std::equal(
               end.begin(), end.end(), text.end() - static_cast<ptrdiff_t>(end.size()),
               [](char e, char t) { return std::tolower(static_cast<unsigned char>(t)) == e; });
}

} // namespace

std::span<const OutputFormat> OutputFormat::All()
{
    return kFormats;
}

const OutputFormat* OutputFormat::ForName(const std::string& path)
{
    for (const OutputFormat& format : kFormats)
        if (EndsWithNoCase(path, format.extension))
            return &format;
    return nullptr;
}

const OutputFormat& OutputFormat::Of(OutputCodec codec)
{
    for (const OutputFormat& format : kFormats)
        if (format.codec == codec)
            return format;
    return kFormats[0];
}

bool OutputFormat::IsQualityInRange(double quality) const
{
    return lossy && quality >= this->quality.minimum && quality <= this->quality.maximum;
}

size_t OutputFormat::MaxChapters() const
{
    switch (codec) {
    case OutputCodec::Flac:
    case OutputCodec::Vorbis:
    case OutputCodec::Opus:
        return chapter_comments::kMaxChapters;
    case OutputCodec::Mp3:
    case OutputCodec::Aac:
        return SIZE_MAX;
    case OutputCodec::Wav:
        break;
    }
    return chapters ? SIZE_MAX : 0;
}

double OutputFormat::EstimatedKbps(double value) const
{
    if (quality.IsBitrate())
        return value;
    const std::span<const double> steps = quality.kbpsAtSteps;
    const double at =
        std::clamp(value - quality.minimum, 0.0, static_cast<double>(steps.size() - 1));
    const auto below = static_cast<size_t>(std::floor(at));
    if (below + 1 >= steps.size())
        return steps[below];
    const double part = at - static_cast<double>(below);
    return steps[below] + part * (steps[below + 1] - steps[below]);
}

uint64_t OutputFormat::EstimatedBytes(uint64_t frames, double value) const
{
    if (!lossy)
        return CWaveFile::OutputBytes(frames, 0);
    const double seconds = static_cast<double>(frames) / FrameSource::kRate;
    return static_cast<uint64_t>(
        std::llround(EstimatedKbps(value) * 1000.0 / 8.0 * seconds * sizeMargin));
}

std::string OutputFormat::QualityRangeText() const
{
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    const std::string range = number(quality.minimum) + " to " + number(quality.maximum);
    if (quality.IsBitrate())
        return range + " " + quality.unit;
    return range + " (" + quality.unit + ", " +
           number(quality.higherIsBetter ? quality.maximum : quality.minimum) + " best)";
}

std::string OutputFormat::ExtensionList()
{
    std::string list;
    const size_t count = std::size(kFormats);
    for (size_t k = 0; k < count; ++k)
        list += std::string(k == 0 ? "" : k + 1 == count ? " or " : ", ") + kFormats[k].extension;
    return list;
}

std::string OutputFormat::LossyNames()
{
    std::vector<const char*> names;
    for (const OutputFormat& format : kFormats)
        if (format.lossy)
            names.push_back(format.name);
    std::string list;
    for (size_t k = 0; k < names.size(); ++k)
        list += std::string(k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return list;
}
