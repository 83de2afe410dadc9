#pragma once

#include "audio/Frame.h"
#include "engine/model/MixParams.h"
#include "engine/sound/CToneGenerator.h"

#include <cstddef>
#include <cstdint>

class LevelGain;
class MixMusic;
class RunOutput;
class RunProgress;

// Makes the frames of one pass of a render run from its music and hands them to its output
// in order, telling the progress as they go: one thread frame after frame
// (OneThreadProducer), or chunks rendered on a pool of workers (ChunkProducer). Both write
// the same bytes. The run walks the music from joint to joint and asks for the frames up to
// each; what fails is told back for the run to report.
class MixProducer
{
public:
    enum class Outcome
    {
        Going,
        MusicFailed, // the music's failure says which entry and why
        WriteFailed, // the output's sink holds the error
    };

    // The output frames [first, first + frames) of the mix that a pass writes, `written` of
    // them so far; `going` until its last frame, a stop or a failure.
    struct Pass
    {
        uint32_t first = 0;
        uint32_t frames = 0;
        uint32_t written = 0;
        bool going = false;
    };

    // What a producer works with; all of it outlives the producer.
    struct Parts
    {
        const MixParams& params;
        const LevelGain& gain; // the tone's share by the music's level
        MixMusic& music;
        RunOutput& output;
        RunProgress& progress;
        Pass& pass;
    };

    virtual ~MixProducer() = default;
    MixProducer(const MixProducer&) = delete;
    MixProducer& operator=(const MixProducer&) = delete;

    // Places the tone and the music at the pass's first frame: for an excerpt, with the music
    // of the level follower's window before it read again, as the whole mix reads it.
    Outcome Place();
    // The own part of the entry the music has come to begins: the level follower starts afresh.
    virtual void BeganPart() = 0;
    // The next frames, up to the next joint or the pass's end.
    virtual Outcome Produce() = 0;
    // The pass ends: the frames read and not yet written go out, as far as they were made.
    virtual Outcome Finish() { return Outcome::Going; }

protected:
    explicit MixProducer(const Parts& parts) : m_parts(parts) {}

    // Music that takes decoding is decoded ahead on a thread of its own.
    virtual bool ReadsAhead() const = 0;
    // An excerpt's first `frames` frames of music come before the pass's first frame.
    virtual Outcome TakeWindow(uint32_t frames) = 0;

    // Frames of the mix on their way out, after the ones written (RunOutput::Write).
    size_t Write(const Frame* frames, size_t n);

    Parts m_parts;
    CToneGenerator m_tone; // placed at the next frame to be made (in chunks: to be read)
};
