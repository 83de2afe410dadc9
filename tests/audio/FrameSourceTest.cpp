#include "audio/FrameSource.h"
#include "audio/CWaveFile.h"
#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string_view>
#include <unistd.h>
#include <vector>

using fixture::AudioFormat;

namespace {

constexpr int kRate = FrameSource::kRate;

std::vector<Frame> ReadAll(FrameSource& source, uint64_t frames)
{
    std::vector<Frame> out(frames);
    EXPECT_EQ(source.Read(out.data(), out.size()), SourceError::None);
    return out;
}

std::unique_ptr<FrameSource> Open(const std::string& path)
{
    SourceFailure failure;
    auto source = OpenFrameSource(path, failure);
    EXPECT_NE(source, nullptr) << path << ": refused, reason " << static_cast<int>(failure.error)
                               << " " << failure.detail;
    return source;
}

// The test tone of channel c as 44100 Hz 16-bit samples, for comparing what a decoder
// delivers after any conversion.
double ToneAt(size_t frame, int channel)
{
    return 0.5 *
           std::sin(2 * std::numbers::pi * 220.0 * (channel + 1) * static_cast<double>(frame) /
                    kRate) *
           32767;
}

// The frames compared with what was encoded: 0.1 s.
constexpr size_t kWindow = kRate / 10;

struct FormatCase
{
    const char* file;
    AudioFormat format;
    // Frames the file's length may exceed the source's own (end padding of AAC).
    int extraFrames;
    // Largest root-mean-square distance from the tone from 0.1 s to 0.2 s, in 16-bit
    // steps; -1: the first frames must be the very samples encoded.
    double tolerance;
};

} // namespace

// One file of each format, encoded here by the libraries themselves: 1.5 s of a tone,
// read back as 44100 Hz stereo at its right length.
TEST(FrameSource, EveryFormatGivesItsLengthAndItsMusic)
{
    const FormatCase cases[] = {
        {"lossless.flac", {"flac", "flac"}, 0, -1},
        {"lossless.wv", {"wv", "wavpack", kRate, 2, "s16p"}, 0, -1},
        {"lossless.aiff", {"aiff", "pcm_s16be"}, 0, -1},
        {"deep.wav", {"wav", "pcm_s24le"}, 0, -1},
        {"float.wav", {"wav", "pcm_f32le"}, 0, -1},
        {"rate.wav", {"wav", "pcm_s16le", 48000}, 0, 0.6},
        {"mono.flac", {"flac", "flac", kRate, 1}, 0, -1},
        {"high.flac", {"flac", "flac", 48000}, 0, 0.6},
        {"low.flac", {"flac", "flac", 22050}, 0, 0.6},
        {"lossy.mp3", {"mp3", "libmp3lame"}, 0, 800},
        // An edit list in frames (not the default milliseconds): the length to the frame.
        {"lossy.m4a", {"ipod", "aac", kRate, 2, nullptr, "movie_timescale=44100"}, 0, 500},
        {"lossy.ogg", {"ogg", "libvorbis"}, 0, 300},
        {"lossy.opus", {"opus", "libopus", 48000}, 0, 300},
    };
    fixture::TempDir dir;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        const int inputFrames = c.format.rate * 3 / 2 + 7;
        const std::vector<double> samples =
            fixture::ToneSamples(inputFrames, c.format.channels, c.format.rate);
        const std::string path = dir.Path(c.file);
        ASSERT_EQ(fixture::EncodeAudio(path, c.format, samples), "");
        const auto source = Open(path);
        if (source == nullptr)
            continue;
        const double expected = static_cast<double>(inputFrames) * kRate / c.format.rate;
        EXPECT_GE(source->GetFrameCount(), std::floor(expected));
        EXPECT_LE(source->GetFrameCount(), std::ceil(expected) + c.extraFrames);
        const std::vector<Frame> frames = ReadAll(*source, source->GetFrameCount() + 10);
        // Lossless at 44100 Hz: the very samples from the first frame. Otherwise the tone
        // from 0.1 s on, past the resampler's and the codec's start.
        const int right = c.format.channels == 1 ? 0 : 1;
        const auto encoded = [&](size_t i, int channel) {
            return static_cast<int>(std::lround(samples[i * c.format.channels + channel] * 32768));
        };
        double distance = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            if (c.tolerance < 0) {
                ASSERT_EQ(frames[i].left, encoded(i, 0)) << "frame " << i;
                ASSERT_EQ(frames[i].right, encoded(i, right)) << "frame " << i;
            } else {
                const size_t at = i + kWindow;
                distance += std::pow(frames[at].left - ToneAt(at, 0), 2) +
                            std::pow(frames[at].right - ToneAt(at, right), 2);
            }
        }
        if (c.tolerance >= 0) {
            EXPECT_LE(std::sqrt(distance / (2 * kWindow)), c.tolerance);
        }
        // Music to its last frame (not a long tail of silence), silence after it.
        const auto heard = [](Frame f) { return f.left != 0 || f.right != 0; };
        const size_t count = source->GetFrameCount();
        EXPECT_TRUE(std::any_of(frames.begin() + count - 100, frames.begin() + count, heard));
        EXPECT_TRUE(std::none_of(frames.begin() + count, frames.end(), heard));
    }
}

namespace {

// Frames FFmpeg's decoder delivers for path's first audio stream at its own rate, and that
// rate: the count a length must match.
std::pair<int64_t, int> DecodedFrames(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return {-1, 0};
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t frames = 0;
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->pkt_timebase = format->streams[stream]->time_base;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        const auto take = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                frames += frame->nb_samples;
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        take();
    }
    const int rate = context->sample_rate;
    // An MP4's edit list, which the demuxer gives as the duration, ends the music before the
    // encoder's padding, which the decoder still delivers.
    const AVStream* audio = format->streams[stream];
    if (std::string_view(format->iformat->name).find("mp4") != std::string_view::npos &&
        audio->duration != AV_NOPTS_VALUE)
        frames =
            std::min(frames, av_rescale_q(audio->duration, audio->time_base, AVRational{1, rate}));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return {frames, rate};
}

} // namespace

// The length a container states (Ogg's time stamps, the Xing/LAME tag, the MP4 sample table
// and edit list, FLAC's and WavPack's totals) is the decoder's own count (less an MP4's
// padding past its edit list), frame for frame, at
// 44.1 and 48 kHz, with and without gapless information, whole and cut short; where nothing
// exact is stated, or the file does not hold what is stated, the frames are counted by
// decoding them.
TEST(FrameSource, StatedLengthsAreTheFramesTheDecoderDelivers)
{
    const struct
    {
        const char* file;
        AudioFormat format;
        bool stated; // the length is taken without decoding the whole file
        bool cut;    // the file is cut to half its size
    } cases[] = {
        {"v44.ogg", {"ogg", "libvorbis"}, true, false},
        {"v48.ogg", {"ogg", "libvorbis", 48000}, true, false},
        {"mono.ogg", {"ogg", "libvorbis", kRate, 1}, true, false},
        {"cut.ogg", {"ogg", "libvorbis", 48000}, true, true},
        {"o48.opus", {"ogg", "libopus", 48000}, true, false},
        {"cut.opus", {"ogg", "libopus", 48000}, true, true},
        {"x44.mp3", {"mp3", "libmp3lame"}, true, false},
        {"x48.mp3", {"mp3", "libmp3lame", 48000}, true, false},
        {"plain.mp3", {"mp3", "libmp3lame", 48000, 2, nullptr, "write_xing=0"}, false, false},
        {"cut.mp3", {"mp3", "libmp3lame"}, false, true},
        {"a44.m4a", {"ipod", "aac"}, true, false},
        {"a48.m4a", {"ipod", "aac", 48000}, true, false},
        {"plain.m4a", {"ipod", "aac", kRate, 2, nullptr, "use_editlist=0"}, true, false},
        {"l48.flac", {"flac", "flac", 48000}, true, false},
        {"l44.wv", {"wv", "wavpack", kRate, 2, "s16p"}, true, false},
    };
    fixture::TempDir dir;
    for (const auto& c : cases) {
        for (const int seconds : {0, 5}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(seconds) + " s");
            // A file shorter than one Ogg page, or a few seconds and an odd frame.
            const int inputFrames = seconds * c.format.rate + 1013;
            const std::string path = dir.Path(c.file);
            ASSERT_EQ(fixture::EncodeAudio(
                          path, c.format,
                          fixture::ToneSamples(inputFrames, c.format.channels, c.format.rate)),
                      "");
            if (c.cut) {
                if (seconds == 0)
                    continue;
                std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
            }
            const auto [decoded, rate] = DecodedFrames(path);
            ASSERT_GT(decoded, 0);
            bool counted = false;
            SourceOptions options;
            options.progress = [&](double) { return counted = true; };
            SourceFailure failure;
            const auto source = OpenFrameSource(path, failure, options);
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(counted, !c.stated);
            EXPECT_EQ(source->GetFrameCount(), static_cast<uint64_t>(av_rescale_rnd(
                                                   decoded, kRate, rate, AV_ROUND_NEAR_INF)));
            std::vector<Frame> frames(source->GetFrameCount() + 10);
            EXPECT_EQ(source->Read(frames.data(), frames.size()), SourceError::None);
        }
    }
}

// The WAV files the program's own reader takes keep it; everything else is decoded.
TEST(FrameSource, AcceptedWavFilesKeepTheProgramsReader)
{
    fixture::TempDir dir;
    const std::string path = dir.Write("low.wav", fixture::BuildWav(1, 11025, 8, {0, 255, 128}));
    const auto source = Open(path);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFrameCount(), 12u);
    CWaveFile wave;
    ASSERT_EQ(wave.OpenRead(path, kRate), 0);
    std::vector<Frame> frames = ReadAll(*source, 12);
    for (size_t i = 0; i < frames.size(); ++i) {
        Frame expected;
        wave.ReadFrame(expected);
        EXPECT_EQ(frames[i].left, expected.left) << i;
        EXPECT_EQ(frames[i].right, expected.right) << i;
    }
}

// Samples deeper than 16 bits are rounded to the nearest step, and full-scale float
// beyond 1.0 is clamped, never wrapped.
TEST(FrameSource, DeepSamplesAreRoundedAndClamped)
{
    const struct
    {
        const char* encoder;
        std::vector<double> in;
        std::vector<int> out;
    } cases[] = {
        {"pcm_s24le",
         {192 / 8388608.0, 64 / 8388608.0, -192 / 8388608.0, -1.0},
         {1, 0, -1, -32768}},
        {"pcm_f32le",
         {1.5, -1.5, 1.0, 0.99999, -4.0, 0.25},
         {32767, -32768, 32767, 32767, -32768, 8192}},
    };
    fixture::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        const std::string path = dir.Path(std::string(c.encoder) + ".wav");
        ASSERT_EQ(fixture::EncodeAudio(path, {"wav", c.encoder, kRate, 1}, c.in), "");
        const auto source = Open(path);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->GetFrameCount(), c.out.size());
        const std::vector<Frame> frames = ReadAll(*source, c.out.size());
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(frames[i].left, c.out[i]) << i;
            EXPECT_EQ(frames[i].right, c.out[i]) << i;
        }
    }
}

// 5.1 is mixed down with the library's standard matrix: the centre on both sides, each
// front and surround channel on its own side, the LFE left out.
TEST(FrameSource, SurroundIsMixedDownToStereo)
{
    const int frames = 4410;
    const std::vector<double> tone = fixture::ToneSamples(frames, 1, kRate, 0.5);
    fixture::TempDir dir;
    // 5.1 channel order: FL FR FC LFE SL SR.
    const struct
    {
        int channel;
        bool left;
        bool right;
    } cases[] = {{0, true, false},  {1, false, true}, {2, true, true},
                 {3, false, false}, {4, true, false}, {5, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        std::vector<double> samples(static_cast<size_t>(frames) * 6, 0.0);
        for (int i = 0; i < frames; ++i)
            samples[static_cast<size_t>(i) * 6 + c.channel] = tone[i];
        const std::string path = dir.Path("surround" + std::to_string(c.channel) + ".flac");
        ASSERT_EQ(fixture::EncodeAudio(path, {"flac", "flac", kRate, 6}, samples), "");
        const auto source = Open(path);
        ASSERT_NE(source, nullptr);
        const std::vector<Frame> out = ReadAll(*source, frames);
        int peakLeft = 0;
        int peakRight = 0;
        for (const Frame f : out) {
            peakLeft = std::max(peakLeft, std::abs(static_cast<int>(f.left)));
            peakRight = std::max(peakRight, std::abs(static_cast<int>(f.right)));
        }
        EXPECT_EQ(peakLeft > 1000, c.left) << peakLeft;
        EXPECT_EQ(peakRight > 1000, c.right) << peakRight;
        EXPECT_LE(std::max(peakLeft, peakRight), 16384);
        if (c.left && c.right) {
            EXPECT_EQ(peakLeft, peakRight);
        }
    }
}

// A damaged MP3 still plays: what the decoder conceals is counted, the length is what
// really decodes, and nothing reads past it.
TEST(FrameSource, TruncatedAndCorruptedMp3StillPlay)
{
    fixture::TempDir dir;
    const int frames = kRate * 4;
    const std::string whole = dir.Path("whole.mp3");
    ASSERT_EQ(
        fixture::EncodeAudio(whole, {"mp3", "libmp3lame"}, fixture::ToneSamples(frames, 2, kRate)),
        "");
    const fixture::Bytes bytes = fixture::ReadBytes(whole);
    fixture::Bytes corrupted = bytes;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 3000; ++i)
        corrupted[i] = static_cast<uint8_t>(i * 7919 >> 3);
    const struct
    {
        const char* name;
        fixture::Bytes bytes;
        int minFrames;
        int maxFrames;
        bool damaged;
    } cases[] = {
        {"truncated.mp3", fixture::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2),
         frames / 2 - 4410, frames / 2 + 4410, false},
        {"corrupted.mp3", corrupted, frames - 44100, frames - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = Open(dir.Write(c.name, c.bytes));
        ASSERT_NE(source, nullptr);
        EXPECT_GE(source->GetFrameCount(), static_cast<uint64_t>(c.minFrames));
        EXPECT_LE(source->GetFrameCount(), static_cast<uint64_t>(c.maxFrames));
        ReadAll(*source, source->GetFrameCount() + 100);
        EXPECT_EQ(source->GetConcealedPackets() > 0, c.damaged);
    }
}

// A file cut short has the length of the music it still holds, whatever its header states
// (FLAC's and WavPack's total samples, the MP3 Xing tag's byte count, Ogg's last page): the
// music plays to the last frame of that length, and reading it is no failure.
TEST(FrameSource, FilesCutShortHaveTheLengthOfTheMusicTheyHold)
{
    fixture::TempDir dir;
    const struct
    {
        const char* file;
        AudioFormat format;
    } formats[] = {
        {"cut.flac", {"flac", "flac"}},
        {"cut48.flac", {"flac", "flac", 48000}},
        {"cut.wv", {"wv", "wavpack", kRate, 2, "s16p"}},
        {"cut.mp3", {"mp3", "libmp3lame"}},
        {"cut.ogg", {"ogg", "libvorbis"}},
    };
    const int seconds = 6;
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        const std::string path = dir.Path(f.file);
        ASSERT_EQ(
            fixture::EncodeAudio(path, f.format,
                                 fixture::ToneSamples(f.format.rate * seconds, 2, f.format.rate)),
            "");
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        const auto source = Open(path);
        ASSERT_NE(source, nullptr);
        const uint64_t count = source->GetFrameCount();
        EXPECT_GT(count, static_cast<uint64_t>(kRate));
        EXPECT_LT(count, static_cast<uint64_t>(kRate) * seconds * 3 / 4);
        const std::vector<Frame> frames = ReadAll(*source, count);
        const auto heard = [](Frame frame) { return frame.left != 0 || frame.right != 0; };
        EXPECT_TRUE(std::any_of(frames.end() - 100, frames.end(), heard));
    }

    // Nothing left but the header: no music at all.
    const std::string header = dir.Path("header.wv");
    ASSERT_EQ(fixture::EncodeAudio(header, {"wv", "wavpack", kRate, 2, "s16p"},
                                   fixture::ToneSamples(kRate * 20, 2, kRate)),
              "");
    std::filesystem::resize_file(header, 166);
    SourceFailure failure;
    const auto empty = OpenFrameSource(header, failure);
    EXPECT_TRUE(empty == nullptr || empty->GetFrameCount() == 0);
}

// Music lost where the length's count did not see it (a damaged middle, a file cut after
// its length was counted) stops the read where it went missing: a failure, not silence.
TEST(FrameSource, MusicLostWhileReadIsAFailureAtWhereItWentMissing)
{
    fixture::TempDir dir;
    const int seconds = 6;
    const struct
    {
        const char* file;
        AudioFormat format;
    } formats[] = {
        {"damaged.flac", {"flac", "flac"}},
        {"damaged.wv", {"wv", "wavpack", kRate, 2, "s16p"}},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        const std::string path = dir.Path(f.file);
        ASSERT_EQ(
            fixture::EncodeAudio(path, f.format, fixture::ToneSamples(kRate * seconds, 2, kRate)),
            "");
        const uint64_t whole = Open(path)->GetFrameCount();
        const fixture::Bytes bytes = fixture::ReadBytes(path);

        // Damage in the middle: the header and the last frames are whole.
        fixture::Bytes damaged = bytes;
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4000; ++i)
            damaged[i] = static_cast<uint8_t>(i * 7919 >> 3);
        fixture::WriteBytes(path, damaged);
        const auto source = Open(path);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->GetFrameCount(), whole);
        std::vector<Frame> frames(whole);
        EXPECT_EQ(source->Read(frames.data(), frames.size()), SourceError::Unreadable);
        EXPECT_EQ(source->GetFailure().error, SourceError::Unreadable);
        EXPECT_GT(source->GetFailure().atFrame, static_cast<uint64_t>(kRate) * seconds / 4);
        EXPECT_LT(source->GetFailure().atFrame, static_cast<uint64_t>(kRate) * seconds * 3 / 4);

        // Cut after the length was counted: the count given is kept, the read fails.
        fixture::WriteBytes(path, fixture::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
        SourceOptions counted;
        counted.knownFrames = whole;
        SourceFailure failure;
        const auto cut = OpenFrameSource(path, failure, counted);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->Read(frames.data(), frames.size()), SourceError::Unreadable);
        EXPECT_GT(cut->GetFailure().atFrame, static_cast<uint64_t>(kRate) * seconds / 4);
        EXPECT_LT(cut->GetFailure().atFrame, static_cast<uint64_t>(kRate) * seconds * 3 / 4);
    }
}

// Long counts (an MP3 without a Xing header states no length) report their progress, and a
// refusal to go on stops the open.
TEST(FrameSource, CountingByDecodingReportsProgressAndCanBeStopped)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("count.mp3");
    ASSERT_EQ(fixture::EncodeAudio(path, {"mp3", "libmp3lame", kRate, 2, nullptr, "write_xing=0"},
                                   fixture::ToneSamples(kRate * 10, 2, kRate)),
              "");
    std::vector<double> reported;
    SourceOptions options;
    options.progress = [&](double fraction) {
        reported.push_back(fraction);
        return true;
    };
    SourceFailure failure;
    ASSERT_NE(OpenFrameSource(path, failure, options), nullptr);
    ASSERT_GE(reported.size(), 3u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GT(reported.back(), 0.8);

    options.progress = [](double fraction) { return fraction < 0.5; };
    EXPECT_EQ(OpenFrameSource(path, failure, options), nullptr);
    EXPECT_EQ(failure.error, SourceError::Cancelled);

    // A count found before is taken as it is.
    options.knownFrames = 123;
    const auto known = OpenFrameSource(path, failure, options);
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->GetFrameCount(), 123u);
}

// Every refusal says why.
TEST(FrameSource, RefusalsSayWhy)
{
    static const char kSchedule[] = "alpha: 200+10/20\nNOW alpha\n";
    fixture::TempDir dir;
    const std::string locked = dir.Write("locked.flac", {'f', 'L', 'a', 'C'});
    // An MP4 whose edit list leaves none of its music: its length set to 0.
    const std::string noMusic = dir.Path("none.m4a");
    ASSERT_EQ(fixture::EncodeAudio(noMusic, {"ipod", "aac"}, fixture::ToneSamples(44100, 2, 44100)),
              "");
    fixture::Bytes bytes = fixture::ReadBytes(noMusic);
    const char* elst = "elst";
    const auto list = std::search(bytes.begin(), bytes.end(), elst, elst + 4);
    ASSERT_NE(list, bytes.end());
    // After the tag: version and flags, the entry count, the first entry's length.
    std::fill(list + 12, list + 16, 0);
    fixture::WriteBytes(noMusic, bytes);
    ::chmod(locked.c_str(), 0);
    // A PNG picture: a media file with no sound.
    const fixture::Bytes png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const struct
    {
        std::string path;
        SourceError error;
        std::string detail;
    } cases[] = {
        {dir.Path("missing.mp3"), SourceError::NotFound, ""},
        {dir.Root().string(), SourceError::NotAudio, ""},
        {dir.Write("notes.mp3", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'}),
         SourceError::NotAudio, ""},
        {dir.Write("picture.png", png), SourceError::NoAudioStream, ""},
        {dir.Write("odd.wav",
                   fixture::BuildRiff(
                       {fixture::MakeChunk("fmt ", fixture::FormatPayload(2, 44100, 16, 0, 0x7777)),
                        fixture::MakeChunk("data", {1, 2, 3, 4})})),
         SourceError::UnsupportedFormat, "format tag 0x7777"},
        {locked, geteuid() == 0 ? SourceError::NotAudio : SourceError::NoPermission, ""},
        {"/dev/null", SourceError::NotRegularFile, ""},
        {noMusic, SourceError::NoAudioStream, ""},
        {"/dev/zero", SourceError::NotRegularFile, ""},
        // A tone generator's schedule that FFmpeg would synthesise: a day of sound.
        {dir.Write("day.sbg", fixture::Bytes(kSchedule, kSchedule + sizeof kSchedule - 1)),
         SourceError::UnsupportedFormat, "an SBaGen schedule, not recorded sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SourceFailure failure;
        EXPECT_EQ(OpenFrameSource(c.path, failure), nullptr);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.detail, c.detail);
    }
}

// A file cut short while it is read stops with the point where it failed, not with
// silence.
TEST(FrameSource, FileCutShortWhileReadFails)
{
    fixture::TempDir dir;
    const std::string path = dir.Path("cut.flac");
    ASSERT_EQ(
        fixture::EncodeAudio(path, {"flac", "flac"}, fixture::ToneSamples(kRate * 8, 2, kRate)),
        "");
    const auto source = Open(path);
    ASSERT_NE(source, nullptr);
    std::vector<Frame> frames(kRate);
    ASSERT_EQ(source->Read(frames.data(), frames.size()), SourceError::None);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 4);
    SourceError error = SourceError::None;
    for (int second = 1; second < 8 && error == SourceError::None; ++second)
        error = source->Read(frames.data(), frames.size());
    EXPECT_EQ(error, SourceError::Changed);
    EXPECT_EQ(source->GetFailure().error, SourceError::Changed);
    EXPECT_GE(source->GetFailure().atFrame, static_cast<uint64_t>(kRate));
    EXPECT_LT(source->GetFailure().atFrame, static_cast<uint64_t>(kRate) * 4);
}

// Skipping leaves a source exactly as reading the same frames would: the WAV reader at every
// rate it takes (its interpolation of a lower rate included, skips ending inside an input
// frame, past the data's end, after a cross-fade's hand-over) and a decoder.
TEST(FrameSource, SkippingEqualsReadingTheSameFrames)
{
    fixture::TempDir dir;
    std::vector<int> samples;
    for (int k = 0; k < 2 * 3001; ++k)
        samples.push_back((k * 7919) % 65536 - 32768);
    std::vector<std::string> paths = {
        dir.Write("44100.wav", fixture::BuildWav(2, 44100, 16, samples)),
        dir.Write("22050.wav", fixture::BuildWav(1, 22050, 16, samples)),
        dir.Write("11025.wav", fixture::BuildWav(2, 11025, 16, samples)),
    };
    paths.push_back(dir.Path("48000.flac"));
    ASSERT_EQ(fixture::EncodeAudio(paths.back(), {"flac", "flac", 48000, 2},
                                   fixture::ToneSamples(3001, 2, 48000)),
              "");
    for (const std::string& path : paths) {
        for (const uint64_t first : {0u, 3u})
            for (const bool handOver : {false, true})
                for (const uint64_t skip :
                     {0u, 1u, 2u, 3u, 4u, 5u, 999u, 1000u, 5999u, 12004u, 99999u}) {
                    SCOPED_TRACE(path + " after " + std::to_string(first) + (handOver ? "+" : "") +
                                 ", skip " + std::to_string(skip));
                    const auto read = Open(path);
                    const auto skipped = Open(path);
                    ASSERT_TRUE(read != nullptr && skipped != nullptr);
                    ReadAll(*read, first);
                    ReadAll(*skipped, first);
                    if (handOver) {
                        read->ContinueAlone();
                        skipped->ContinueAlone();
                    }
                    ReadAll(*read, skip);
                    ASSERT_EQ(skipped->Skip(skip), SourceError::None);
                    const std::vector<Frame> a = ReadAll(*read, 300);
                    const std::vector<Frame> b = ReadAll(*skipped, 300);
                    for (size_t k = 0; k < a.size(); ++k) {
                        ASSERT_EQ(a[k].left, b[k].left) << k;
                        ASSERT_EQ(a[k].right, b[k].right) << k;
                    }
                }
    }
}
