#include "engine/run/OneThreadProducer.h"

#include "engine/run/RenderChunk.h"
#include "engine/run/RunOutput.h"
#include "engine/run/RunProgress.h"
#include "engine/sound/BlendConstants.h"
#include "engine/sound/LevelGain.h"
#include "engine/sound/MixMusic.h"

#include <algorithm>

MixProducer::Outcome OneThreadProducer::TakeWindow(uint32_t frames)
{
    m_level.Reset();
    for (uint32_t read = 0; read < frames;) {
        const uint32_t n = m_parts.music.Read(m_music.data(), std::min(frames - read, kAhead));
        if (n == 0)
            return Outcome::MusicFailed;
        for (uint32_t k = 0; k < n; ++k)
            m_level.Push(m_music[k]);
        read += n;
    }
    return Outcome::Going;
}

// Up to kAhead frames, no further than the next joint or the pass's end: a stop answered after
// a frame drops the frames after it, and a read that failed is told once the frames before it
// are out.
MixProducer::Outcome OneThreadProducer::Produce()
{
    MixMusic& music = m_parts.music;
    Pass& pass = m_parts.pass;
    const int i = music.Entry();
    const uint32_t first = music.FrameInEntry();
    const uint32_t entryFrames = music.EntryFrames();
    const uint32_t good = music.Read(m_music.data(), std::min(kAhead, pass.frames - pass.written));
    const uint32_t firstTone = m_tone.FrameNumber();
    m_tone.NextFramesRough(m_toneLeft.data(), m_toneRight.data(), m_tonePlaces.data(), good);
    const uint32_t totalFrames = m_parts.params.totalFrames;
    for (uint32_t k = 0; k < good; ++k) {
        m_level.Push(m_music[k]);
        m_shares[k] = ToneRamp(pass.first + pass.written + k, totalFrames) *
                      m_parts.gain.Get(m_level.GetLevel());
    }
    m_tone.ApplyToneLevel(firstTone, m_shares.data(), good);
    RenderChunk::BlendTone(m_tone, m_music.data(), m_toneLeft.data(), m_toneRight.data(), firstTone,
                           m_tonePlaces.data(), m_shares.data(), m_ahead.data(), good);
    // The counters are read from locals and stored for whoever looks at them: the host's
    // answer is a call the compiler cannot see into, after which every member would be read
    // from memory again, frame after frame.
    RunOutput& output = m_parts.output;
    const bool plain = output.IsPlain();
    MixMeter* const meter = output.ReportMeter();
    const uint32_t outFrames = pass.frames;
    OutputSink* const sink = output.Sink(); // none yet while the mix is measured
    RunProgress& progress = m_parts.progress;
    uint32_t total = pass.written;
    bool running = pass.going;
    for (uint32_t k = 0; k < good && running; ++k) {
        const Frame out = m_ahead[k];
        if (plain) {
            if (sink->WriteFrame(out) != 0)
                return Outcome::WriteFailed;
            if (meter != nullptr)
                meter->Add(out);
        } else if (Write(&out, 1) != 1) {
            return Outcome::WriteFailed;
        }
        if (total % RunProgress::kEvery == 0)
            progress.Check(total, i, first + k, entryFrames);
        pass.written = ++total;
        if (!progress.GoOn() || total >= outFrames) {
            running = false;
            pass.going = false;
        }
    }
    if (music.Failed() && pass.going)
        return Outcome::MusicFailed;
    return Outcome::Going;
}
