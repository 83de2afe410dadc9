#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

enum class OutputCodec
{
    Wav,    // 16-bit PCM, RF64 past the WAV size fields
    Flac,   // libFLAC
    Mp3,    // LAME, variable bitrate
    Vorbis, // libvorbis in Ogg
    Opus,   // libopus in Ogg
    Aac     // FFmpeg's own AAC-LC encoder in MP4
};

// What a lossy format's quality setting means: a number from `minimum` to `maximum`
// (either end included, fractions allowed) in `unit`.
struct QualityScale
{
    double defaultValue = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    const char* unit = "";
    // False where a smaller number codes more closely (LAME's V0 is its best).
    bool higherIsBetter = true;
    // The average bitrate at each whole step from `minimum` up, in kbit/s, as the
    // encoder's documentation gives it; empty where the quality is the bitrate itself.
    std::span<const double> kbpsAtSteps;

    bool IsBitrate() const { return kbpsAtSteps.empty(); }
};

// One kind of output file the mix can be written as, chosen by the output's extension.
struct OutputFormat
{
    OutputCodec codec = OutputCodec::Wav;
    const char* extension = "";    // lower case, with its dot: ".mp3"
    const char* name = "";         // for people: "Ogg Vorbis"
    bool lossy = false;            // lossless formats hold the mix's samples exactly
    bool chapters = false;         // marks where each entry starts (chapters), always
    QualityScale quality;          // lossy formats only
    const char* muxer = nullptr;   // FFmpeg's container for the lossy formats
    const char* encoder = nullptr; // and its encoder
    // How far a lossy file may outgrow its bitrate times its length (the MP4 index, the
    // encoder running over its average): the size estimate errs on the safe side by it.
    double sizeMargin = 1.0;
    // A lossy format coded in segments on several threads (SegmentEncoder): the segment
    // length, how far before it each segment's encoder starts (its state has settled by the
    // segment's start) and how far after it it runs on (its last frames are coded as in a
    // running stream), in frames of the 44100 Hz mix, whole codec frames each; 0: one encoder.
    uint32_t segmentFrames = 0;
    uint32_t segmentPreRoll = 0;
    uint32_t segmentTail = 0;

    // The average bitrate at `quality` (kbit/s), for a lossy format; between whole steps
    // it is interpolated.
    double EstimatedKbps(double quality) const;
    // The size of a file of `frames` 44100 Hz frames: exact for WAV (its header, as the
    // WAV writer sizes it, without cues), the WAV's size as a bound for FLAC, the
    // bitrate times the length and the size margin for a lossy format.
    uint64_t EstimatedBytes(uint64_t frames, double quality) const;
    bool IsQualityInRange(double quality) const;
    // The most chapters the format holds: the Vorbis comments of FLAC, Ogg Vorbis and Opus
    // number them with three digits (CHAPTER001 to CHAPTER999); MP3 and M4A hold any number.
    size_t MaxChapters() const;
    // A lossy format's quality range for people: "64 to 510 kbit/s", "0 to 9 (LAME's VBR
    // level, 0 best)".
    std::string QualityRangeText() const;

    // Every format, WAV first.
    static std::span<const OutputFormat> All();
    // The format a file name asks for by its extension (any letter case); null for a
    // name that ends in none of them.
    static const OutputFormat* ForName(const std::string& path);
    static const OutputFormat& Of(OutputCodec codec);
    // Every format's extension, for messages: ".wav, .flac, .mp3, .ogg, .opus or .m4a".
    static std::string ExtensionList();
    // The lossy formats' names: "MP3, Ogg Vorbis, Opus and AAC in M4A".
    static std::string LossyNames();
};
