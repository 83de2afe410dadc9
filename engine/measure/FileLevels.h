#pragma once

#include "audio/Frame.h"
#include "engine/sound/LevelFollower.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The step of the levels kept for the curve's loudness picture: a hundredth of a second at the
// output rate.
inline constexpr uint32_t kEnvelopeStep = 441;

// A music file's frame magnitudes (LevelFollower::Magnitude) summed over steps of kEnvelopeStep
// frames from its first frame, with each step's first magnitude on its own. The follower's
// window is a whole number of steps, so this gives its level at every step of any part of the
// file that starts on a step, the follower started afresh there, without reading the file
// again: 6 bytes a step, about 2 MB an hour.
class FileLevels
{
public:
    // sameOnContinue: the file's reader gives the same frames after a hand-over
    // (FrameSource::KeepsFramesOnContinue), so a part that starts after a cross-fade into it
    // is the same frames as the file read from its start.
    explicit FileLevels(bool sameOnContinue) : m_bSameOnContinue(sameOnContinue) {}

    // The file's next n frames, in order.
    void Add(const Frame* frames, size_t n);
    uint64_t GetFrames() const { return m_nFrames; }
    bool IsSameOnContinue() const { return m_bSameOnContinue; }
    size_t GetBytes() const;

    // The follower's level at each of the first `steps` steps of a part that starts at file
    // frame `start` (a whole number of steps), its ring silent before the part: out[s] is its
    // level once it has taken the part's frame s * kEnvelopeStep. Every one of those frames
    // must have been added.
    void PartLevels(uint64_t start, uint32_t steps, uint16_t* out) const;

private:
    static constexpr uint32_t kWindowSteps = LevelFollower::kSlots / kEnvelopeStep;
    static_assert(kWindowSteps * kEnvelopeStep == LevelFollower::kSlots);

    std::vector<uint32_t> m_sums;   // step b: frames b * step .. (b + 1) * step - 1
    std::vector<uint16_t> m_firsts; // step b: frame b * step
    uint64_t m_nFrames = 0;
    bool m_bSameOnContinue;
};
