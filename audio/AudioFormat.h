#pragma once

#include <string>

// How a music file is stored, as a playlist shows it: its codec (with its container where
// that is how people name it) and its sample rate, "Ogg Vorbis, 44.1 kHz", "FLAC, 96 kHz",
// "WAV, 48 kHz". Reads the file's header only. Empty when the file cannot be opened or has no
// sound.
std::string DescribeAudioFormat(const std::string& path);

// "44.1 kHz", "48 kHz" of a rate in Hz.
std::string FormatKilohertz(int hertz);
