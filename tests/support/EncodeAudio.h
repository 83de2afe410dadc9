#pragma once

// Test helper: small audio files of any format FFmpeg encodes, made by the libraries
// themselves (no sample file is stored or downloaded).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

struct AudioFormat
{
    const char* muxer;   // FFmpeg's container name: "flac", "mp3", "ipod", "ogg", "aiff"...
    const char* encoder; // FFmpeg's encoder name: "flac", "libmp3lame", "aac", "pcm_s24le"...
    int rate = 44100;
    int channels = 2;
    const char* sampleFormat = nullptr; // the encoder's own (e.g. "s16p"); null: its first
    const char* muxerOptions = nullptr; // the muxer's options, as "write_xing=0"
    int64_t bitRate = 0;                // bit/s; 0 for the encoder's own default
};

// Encodes interleaved samples (full scale 1.0; k / 32768 gives the 16-bit sample k
// exactly) into path. Empty when written, otherwise what failed.
std::string EncodeAudio(const std::string& path, const AudioFormat& format,
                        const std::vector<double>& samples);

// The same for long files: `fill` writes `count` interleaved frames starting at frame
// `first` into out, so that the music never sits in memory whole.
std::string EncodeAudio(const std::string& path, const AudioFormat& format, int64_t frames,
                        const std::function<void(int64_t first, int count, double* out)>& fill);

// Interleaved test music: a different tone on each channel, `frames` long, at `amplitude`
// of full scale, every sample a whole multiple of 1 / 32768.
std::vector<double> ToneSamples(int frames, int channels, int rate, double amplitude = 0.5);

// An hour of MP3 without a Xing/LAME frame count (one second of ToneSamples, its frames
// repeated), whose length is counted by decoding it all: a read that lasts long enough for a
// progress dialog to show and be cancelled. Empty when written, otherwise what failed.
std::string EncodeHourOfUncountedMp3(const std::string& path);

// The number of files in the playlist benchmarks: an album's worth of tracks.
constexpr int kPlaylistFiles = 31;

// kPlaylistFiles Ogg Vorbis tracks in folder, of `seconds` each at 44100 Hz with a different
// tone in each ("track<i>_<seconds>.ogg"), in their order; those already there are kept, so a
// program makes them once.
std::vector<std::string> OggPlaylist(const std::string& folder, int64_t seconds);

} // namespace fixture
