/*
 * Checks that DescribeAudioFormat gives the codec or container and the sample rate for encoded
 * files and for a fixture-built WAV. It returns an empty string for a text file and for a path
 * that does not exist. FormatKilohertz drops trailing zeros, so 8000 becomes 8 and 11025 becomes
 * 11.025.
 */
#include "audio/AudioFormat.h"

#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AudioFormatName, CodecContainerAndRateAsAPlaylistShowsThem)
{
    const fixture::TempDir dir;
    struct Case
    {
        const char* name;
        fixture::AudioFormat format;
        const char* shown;
    };
    const Case cases[] = {
        {"a.ogg", {"ogg", "libvorbis"}, "Ogg Vorbis, 44.1 kHz"},
        {"a.flac", {"flac", "flac", 96000}, "FLAC, 96 kHz"},
        {"a.mp3", {"mp3", "libmp3lame", 22050}, "MP3, 22.05 kHz"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Path(c.name);
        // A tenth of a second of tone at the case's own rate is enough to describe the file.
        ASSERT_EQ(fixture::EncodeAudio(path, c.format,
                                       fixture::ToneSamples(c.format.rate / 10, 2, c.format.rate)),
                  "")
            << c.name;
        EXPECT_EQ(DescribeAudioFormat(path), c.shown) << c.name;
    }
    const std::string wav =
        dir.Write("a.wav", fixture::BuildWav(1, 48000, 16, std::vector<int>(20, 0)));
    EXPECT_EQ(DescribeAudioFormat(wav), "WAV, 48 kHz");
    EXPECT_EQ(DescribeAudioFormat(dir.Write("notes.txt", {'h', 'i', '\n'})), "");
    EXPECT_EQ(DescribeAudioFormat(dir.Path("gone.ogg")), "");
    EXPECT_EQ(FormatKilohertz(8000), "8 kHz");
    EXPECT_EQ(FormatKilohertz(11025), "11.025 kHz");
}

} // namespace
