#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the beat reaches the listener.
enum class ToneForm
{
    Binaural,   // the carrier in the left ear, carrier + beat in the right: headphones
    Monaural,   // both partials in both ears: the beat is a loudness pulsation, on speakers too
    Isochronic, // the carrier in both ears, switched on and off at the beat: speakers
};

// The noise under the music and the tone; Off for none.
enum class NoiseColor
{
    Off,
    White, // flat
    Pink,  // falling 3 dB per octave
    Brown, // falling 6 dB per octave
};

// The beat laid on the music itself, beside the tone's, at the curve's beat and phase.
enum class MusicBeat
{
    Off,
    Pulse, // the music's level gated at the beat with the isochronic tone's gate
    Swell, // the music's level moved by a sine at the beat
    Shift, // each ear's music shifted in frequency, left down and right up by half the beat
};

// The names the command line and the mix file use ("binaural", "white", "off" ...), and back
// (letter case ignored); nullopt for a name that is none of them.
const char* ToneFormName(ToneForm form);
std::optional<ToneForm> ToneFormNamed(std::string_view name);
const char* NoiseColorName(NoiseColor color);
std::optional<NoiseColor> NoiseColorNamed(std::string_view name);
const char* MusicBeatName(MusicBeat beat);
std::optional<MusicBeat> MusicBeatNamed(std::string_view name);

// Every name, in order, separated by sep: for usage texts and completions.
std::string ToneFormNames(std::string_view sep);
std::string NoiseColorNames(std::string_view sep);
std::string MusicBeatNames(std::string_view sep);
