#pragma once

#include "engine/measure/MixReport.h"
#include "engine/run/ProgressFigures.h"

#include <cstdint>
#include <string>

// What a render run tells the window (or terminal) that hosts it, and the one thing it asks
// of it. The run calls these on the thread that runs it (GoOnOrStop on its workers' threads
// too); the host never calls into the run.
class IRenderHost
{
public:
    enum class Answer
    {
        GoOn,
        Stop, // a confirmed cancel
    };

    virtual ~IRenderHost() = default;

    // One message with an OK button and the warning icon; text is the complete text
    // (the string table's text of id, followed by a name where the message takes one);
    // path is the input it concerns, if any. A run shows at most one.
    virtual void ShowMessage(int id, const std::string& text, const std::string& path) = 0;

    // The text of the estimated-time-left field, set to "---" as the run begins.
    virtual void SetRemainingText(const std::string& text) = 0;

    // The figures of the progress display while entry i is written: at every 22050th
    // frame written once the elapsed whole seconds have grown.
    virtual void ShowProgress(int i, const ProgressFigures& figures) = 0;

    // Asked after every frame of a one-thread run, and every few thousand frames by each
    // thread of a run in parts, so possibly from several threads at once. A host may hold
    // the caller here while the user decides, which pauses the run. On Stop the run keeps
    // every frame rendered so far, up to the first one not yet rendered, in a valid file.
    virtual Answer GoOnOrStop() = 0;

    // Wall-clock time in whole seconds.
    virtual int64_t WallClockSeconds() = 0;

    // A completed run: hide the progress display, then show the completion message
    // (IDS_MIX_COMPLETED) with an OK button, and the figures of the mix written.
    virtual void HideAndShowCompletion(const MixReport& report) = 0;
};
