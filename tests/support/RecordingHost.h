#pragma once

#include "engine/measure/MixReport.h"
#include "engine/run/IRenderHost.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

// One progress display the run asked for: entry i and its figures.
struct ProgressUpdate
{
    int i;
    ProgressFigures figures;
};

// A render host that shows nothing and records what the run tells it. Its clock advances
// clockStep seconds at every progress display. A run in parts asks GoOnOrStop from its
// workers' threads too: the questions are counted atomically and onPump is called on the
// asking thread; everything else is told on the run's own thread.
class RecordingHost : public IRenderHost
{
public:
    // What the run told.
    std::vector<std::string> messages; // each message's whole text
    std::vector<int> messageIds;
    std::vector<std::string> remainingTexts;
    std::vector<ProgressUpdate> updates;
    int completions = 0;
    MixReport report;               // the last completion's
    std::atomic<uint64_t> pumps{0}; // GoOnOrStop questions so far

    // How it answers. Stop from the cancelAtPump-th question on (0: never), as a host does
    // once the user confirmed a cancel; onPump is called with each question's number.
    uint64_t cancelAtPump = 0;
    std::function<void(uint64_t)> onPump;
    int64_t clock = 0;
    int64_t clockStep = 0;

    void ShowMessage(int id, const std::string& text, const std::string&) override
    {
        messageIds.push_back(id);
        messages.push_back(text);
    }
    void SetRemainingText(const std::string& text) override { remainingTexts.push_back(text); }
    void ShowProgress(int i, const ProgressFigures& figures) override
    {
        updates.push_back({i, figures});
        clock += clockStep;
    }
    Answer GoOnOrStop() override
    {
        const uint64_t pump = ++pumps;
        if (onPump)
            onPump(pump);
        return cancelAtPump != 0 && pump >= cancelAtPump ? Answer::Stop : Answer::GoOn;
    }
    int64_t WallClockSeconds() override { return clock; }
    void HideAndShowCompletion(const MixReport& shown) override
    {
        ++completions;
        report = shown;
    }
};

} // namespace fixture
