#pragma once

#include "engine/run/MixProducer.h"
#include "engine/sound/LevelFollower.h"

#include <array>

// A pass made on the run's own thread: the frames up to the next joint are worked out a few
// hundred at a time, then written and told to the host one by one, exactly as frame after
// frame (the host is asked after each).
class OneThreadProducer : public MixProducer
{
public:
    explicit OneThreadProducer(const Parts& parts) : MixProducer(parts) {}

    void BeganPart() override { m_level.Reset(); }
    Outcome Produce() override;

private:
    static constexpr uint32_t kAhead = 256;

    bool ReadsAhead() const override { return false; }
    Outcome TakeWindow(uint32_t frames) override;

    LevelFollower m_level;
    // The next frames, worked out before they are written.
    std::array<double, kAhead> m_toneLeft{};
    std::array<double, kAhead> m_toneRight{};
    std::array<CToneGenerator::RightPlace, kAhead> m_tonePlaces{};
    std::array<Frame, kAhead> m_music{};   // the music under each frame
    std::array<double, kAhead> m_shares{}; // the tone's share of each frame
    std::array<Frame, kAhead> m_ahead{};
};
