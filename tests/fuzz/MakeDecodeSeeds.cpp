// Writes a small file of every format the decoder reads into the folder given, as the
// seed corpus of the decoding fuzz target:  make_decode_seeds <folder>
#include "support/EncodeAudio.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_decode_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct
    {
        const char* name;
        fixture::AudioFormat format;
    } seeds[] = {
        {"stereo.flac", {"flac", "flac"}},
        {"surround.flac", {"flac", "flac", 48000, 6}},
        {"mono.wv", {"wv", "wavpack", 22050, 1, "s16p"}},
        {"stereo.aiff", {"aiff", "pcm_s16be", 32000}},
        {"deep.wav", {"wav", "pcm_s24le", 48000}},
        {"float.wav", {"wav", "pcm_f32le", 44100, 1}},
        {"stereo.mp3", {"mp3", "libmp3lame"}},
        {"mono.mp3", {"mp3", "libmp3lame", 22050, 1}},
        {"stereo.m4a", {"ipod", "aac"}},
        {"stereo.ogg", {"ogg", "libvorbis"}},
        {"stereo.opus", {"opus", "libopus", 48000}},
    };
    int failures = 0;
    for (const auto& seed : seeds) {
        // A hundredth of a second: a packet or two of each codec.
        const int frames = seed.format.rate / 100;
        const std::string fault = fixture::EncodeAudio(
            folder + "/" + seed.name, seed.format,
            fixture::ToneSamples(frames, seed.format.channels, seed.format.rate));
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", seed.name, fault.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
