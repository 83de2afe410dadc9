#pragma once

// Test and benchmark helper: a few voices of made-up music, a function of the frame alone so
// that any stretch of any length is made without holding the rest: a melody of short notes,
// a bass line and chords, each note struck and dying away, set apart across the ears, and a
// drum's noise on the beat. No note lasts long enough to pass for a steady tone.
// Header-only.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace fixture {

class MusicFixture
{
public:
    static constexpr int kRate = 44100;

    // The ears' samples of frame n, peaking near 0.5 of full scale (an RMS near 0.1).
    void Frame(uint64_t n, double* left, double* right) const
    {
        const double t = static_cast<double>(n) / kRate;
        const double melody = Voice(t, 0.25, 3, 72, 0.3);
        const double bass = Voice(t, 0.5, 7, 40, 0.5);
        double chord = 0.0;
        for (int v = 0; v < 3; ++v)
            chord += Voice(t, 1.0, 11 + v, 55 + 4 * v, 0.15);
        const double drum = Drum(n);
        *left = 0.8 * melody + 0.9 * bass + 0.3 * chord + drum;
        *right = 0.3 * melody + 0.5 * bass + 0.9 * chord + drum;
    }

private:
    static uint32_t Hash(uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        x ^= x >> 33;
        return static_cast<uint32_t>(x);
    }

    static double NoteHz(int note)
    {
        static const auto table = [] {
            std::array<double, 128> hz{};
            for (int k = 0; k < 128; ++k)
                hz[k] = 440.0 * std::pow(2.0, (k - 69) / 12.0);
            return hz;
        }();
        return table[static_cast<size_t>(note)];
    }

    // Notes of `length` seconds, each a step of the major scale above MIDI note `base`, with
    // three partials, struck and dying away.
    static double Voice(double t, double length, int seed, int base, double gain)
    {
        constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};
        const auto k = static_cast<uint64_t>(t / length);
        const double since = t - static_cast<double>(k) * length;
        const int note = base + kScale[Hash(k * 131 + static_cast<uint64_t>(seed)) % 10];
        const double hz = NoteHz(note);
        const double envelope = std::min(1.0, since / 0.01) * std::exp(-since * 4.0 / length);
        // Each note starts where its string or reed happens to be.
        const double start = static_cast<double>(Hash(k * 977 + static_cast<uint64_t>(seed))) /
                             4294967296.0 * 2.0 * std::numbers::pi;
        const double phase = 2.0 * std::numbers::pi * hz * since + start;
        return gain * envelope *
               (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
    }

    // A short burst of noise every half second.
    static double Drum(uint64_t n)
    {
        const uint64_t period = kRate / 2;
        const double since = static_cast<double>(n % period) / kRate;
        const double white = static_cast<double>(Hash(n)) / 4294967296.0 - 0.5;
        return 0.4 * white * std::exp(-since * 30.0);
    }
};

} // namespace fixture
