/*
 * Keeps a ring of frames rendered ahead by a MixCursor on its own thread, for a reader that takes
 * them as it plays. Play, Change and Stop set a request under the mutex and wake the worker; Work
 * applies a pending request first and otherwise renders into the ring's free space; Read takes
 * frames from the ring's head and moves the position on. A generation counter, raised each time
 * the ring is dropped, makes the worker throw away a block rendered across a drop.
 */
#include "engine/run/MixFeed.h"

#include "engine/model/MixUnits.h"

#include <algorithm>

MixFeed::MixFeed() : m_ring(kAheadFrames), m_block(MixCursor::kBlockFrames)
{
    m_thread = std::thread([this] { Work(); });
}

MixFeed::~MixFeed()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the worker's wait test sees it; join then waits for any render
        // under way to end.
        m_bClosing = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MixFeed::Play(const MixParams& params, const std::vector<CurvePoint>& curve, uint32_t frame)
{
    {
        const std::lock_guard lock(m_mutex);
        m_params = params;
        m_curvePoints = curve;
        // The points are copied, so the feed keeps its own lanes while the window edits its own.
        m_lanePoints = params.lanes ? params.lanes->Points() : LanePoints();
        m_request = Request::Place;
        m_nPlaceFrame = frame;
        m_bPlaying = true;
        m_bEnded = false;
        m_failure = {};
        m_nFailedEntry = -1;
        // Frames rendered for the earlier placing are dropped; the position restarts at the new
        // frame.
        DropAhead();
        m_nPosition = frame;
    }
    m_wake.notify_all();
}

void MixFeed::Change(const MixParams& params, const std::vector<CurvePoint>& curve)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_bPlaying)
            return;
        // Other music: placed afresh at the frame taken next. The same music: the cursor
        // goes on with it (unless a placing is still to come anyway).
        // The music's level and beat are laid on as it is read: a change of its lane, or of
        // the curve under a music beat, places it afresh too.
        const LanePoints lanes = params.lanes ? params.lanes->Points() : LanePoints();
        const auto music = static_cast<size_t>(Lane::Music);
        // The music's level and beat are read with the music, so a changed music lane, or a
        // changed curve while the music beat is on, counts as other music.
        const bool sameLevel = lanes[music] == m_lanePoints[music] &&
                               (params.sound.musicBeat == MusicBeat::Off || curve == m_curvePoints);
        if (!MixCursor::SameMusic(params, m_params) || !sameLevel) {
            m_request = Request::Place;
            m_nPlaceFrame = m_nPosition;
            m_bEnded = false;
            m_failure = {};
            m_nFailedEntry = -1;
            DropAhead();
        } else if (m_request != Request::Place) {
            m_request = Request::Retune;
        }
        m_params = params;
        m_curvePoints = curve;
        m_lanePoints = lanes;
    }
    m_wake.notify_all();
}

void MixFeed::Stop()
{
    const std::lock_guard lock(m_mutex);
    m_bPlaying = false;
    // The worker then waits; a block it is rendering meanwhile is thrown away by the generation
    // check.
    m_request = Request::None;
    DropAhead();
}

bool MixFeed::IsPlaying() const
{
    const std::lock_guard lock(m_mutex);
    return m_bPlaying;
}

void MixFeed::DropAhead()
{
    m_nHead = 0;
    m_nCount = 0;
    ++m_nGeneration;
}

uint32_t MixFeed::Read(Frame* out, uint32_t n)
{
    uint32_t taken = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_bPlaying)
            return 0;
        // Takes only what is ready and never waits: fewer than n, or 0 with the ring empty.
        taken = std::min(n, m_nCount);
        for (uint32_t k = 0; k < taken; ++k)
            out[k] = m_ring[(m_nHead + k) % kAheadFrames];
        m_nHead = (m_nHead + taken) % kAheadFrames;
        m_nCount -= taken;
        m_nPosition += taken;
    }
    // Taking frames frees room in the ring, which may let the waiting worker render again.
    if (taken > 0)
        m_wake.notify_all();
    return taken;
}

uint32_t MixFeed::Ready() const
{
    const std::lock_guard lock(m_mutex);
    return m_nCount;
}

uint32_t MixFeed::Position() const
{
    const std::lock_guard lock(m_mutex);
    return m_nPosition;
}

bool MixFeed::AtEnd() const
{
    const std::lock_guard lock(m_mutex);
    // The end comes only once the worker has stopped, nothing is pending and the reader has taken
    // every frame.
    return m_bEnded && m_request == Request::None && m_nCount == 0;
}

bool MixFeed::Failed(SourceFailure& failure, int& entry) const
{
    const std::lock_guard lock(m_mutex);
    if (m_failure.error == SourceError::None)
        return false;
    failure = m_failure;
    entry = m_nFailedEntry;
    return true;
}

void MixFeed::Work()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] {
            return m_bClosing || m_request != Request::None ||
                   (m_bPlaying && !m_bEnded && m_nCount < kAheadFrames);
        });
        if (m_bClosing)
            return;
        if (m_request != Request::None) {
            Apply(lock);
            continue;
        }
        const uint64_t generation = m_nGeneration;
        // At most one block and at most the free room: with 1000 frames of room, 1000 are
        // rendered.
        const uint32_t room =
            std::min(kAheadFrames - m_nCount, static_cast<uint32_t>(m_block.size()));
        // Rendering runs without the lock, so Read, Play and Change are not held up by it.
        lock.unlock();
        const uint32_t rendered = m_cursor.Read(m_block.data(), room);
        lock.lock();
        // Dropped meanwhile: a placing is on its way.
        if (generation != m_nGeneration)
            continue;
        // New frames go after the last held one, wrapping around the ring.
        for (uint32_t k = 0; k < rendered; ++k)
            m_ring[(m_nHead + m_nCount + k) % kAheadFrames] = m_block[k];
        m_nCount += rendered;
        // A short read means the cursor reached the mix's end or failed; the end flag keeps the
        // worker from asking again.
        if (rendered < room) {
            m_bEnded = true;
            if (m_cursor.Failed()) {
                m_failure = m_cursor.GetFailure();
                m_nFailedEntry = m_cursor.GetFailedEntry();
            }
        }
    }
}

void MixFeed::Apply(std::unique_lock<std::mutex>& lock)
{
    // The request and its inputs are taken under the lock, and the placing itself runs without it.
    const Request request = m_request;
    m_request = Request::None;
    MixParams params = m_params;
    const uint32_t frame = m_nPlaceFrame;
    auto curve = std::make_unique<CBeatCurve>();
    curve->Assign(m_curvePoints); // exactly the points, in their order
    // The lanes as asked, the feed's own: the window goes on editing its lanes meanwhile.
    auto lanes = std::make_unique<MixLanes>();
    lanes->SetAll(m_lanePoints);
    const uint64_t generation = m_nGeneration;
    lock.unlock();
    params.curve = curve.get();
    params.lanes = lanes->AnySet() ? lanes.get() : nullptr;
    bool placed = true;
    if (request == Request::Place)
        placed = m_cursor.Place(params, frame);
    else
        m_cursor.Retune(params);
    // The cursor's old curve is let go only now that it reads the new one.
    m_pCurve = std::move(curve);
    m_pLanes = std::move(lanes);
    lock.lock();
    // A failure is recorded only if no drop came meanwhile; otherwise a newer placing takes its
    // place.
    if (!placed && generation == m_nGeneration) {
        m_bEnded = true;
        m_failure = m_cursor.GetFailure();
        m_nFailedEntry = m_cursor.GetFailedEntry();
    }
}
