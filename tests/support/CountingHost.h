#pragma once

#include "engine/IRenderHost.h"

#include <cstdint>
#include <string>

namespace fixture {

// A render host that shows nothing and counts the run's messages and completions; the
// clock stands still, so no progress is ever due.
class CountingHost : public IRenderHost
{
public:
    void ShowMessage(int, const std::string&, const std::string&) override { ++messages; }
    void SetRemainingText(const std::string&) override {}
    void ShowProgress(int, const ProgressFigures&) override {}
    Answer GoOnOrStop() override { return Answer::GoOn; }
    int64_t WallClockSeconds() override { return 0; }
    void HideAndShowCompletion(const MixReport&) override { ++completions; }

    int messages = 0;
    int completions = 0;
};

} // namespace fixture
