/*
 * Plays the mix by pull: the QAudioSink reads from PreviewSource, which turns the MixFeed's frames
 * into 16-bit stereo bytes, and a timer watches the feed for its end. Play first stops whatever
 * played, checks the default output, starts the feed, opens the source and starts the sink; Stop
 * undoes these in reverse and also runs on End and destruction. An end comes either from the
 * timer, when the feed is finished or failed, or from the sink stopping with an error; End stops,
 * then emits Ended.
 */
#include "ui/PreviewPlayer.h"

#include "engine/model/MixSettings.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace {

// Two channels of 16-bit samples.
constexpr int kBytesPerFrame = 4;
// What the sound output holds: a tenth of a second, so that a change is heard soon.
constexpr int kOutputBufferBytes = kOutputRate / 10 * kBytesPerFrame;
// How often CheckFeed looks for the feed's end.
constexpr int kWatchMs = 50;

QAudioFormat MixFormat()
{
    QAudioFormat format;
    format.setSampleRate(kOutputRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// The buffer holds kAheadFrames, so one read moves at most that many frames.
PreviewSource::PreviewSource(MixFeed& feed, QObject* parent)
    : QIODevice(parent), m_feed(feed), m_frames(MixFeed::kAheadFrames)
{
}

qint64 PreviewSource::bytesAvailable() const
{
    // What can be read without waiting: the feed's ready frames, in bytes, added to what QIODevice
    // itself buffers.
    return QIODevice::bytesAvailable() + qint64{m_feed.Ready()} * kBytesPerFrame;
}

qint64 PreviewSource::readData(char* data, qint64 maxSize)
{
    // The bytes asked, rounded down to whole frames and capped at the buffer: 4098 bytes ask for
    // 1024 frames.
    const auto wanted = static_cast<uint32_t>(
        std::min<qint64>(maxSize / kBytesPerFrame, static_cast<qint64>(m_frames.size())));
    uint32_t n = m_feed.Read(m_frames.data(), wanted);
    // Silence only while the feed plays but has nothing yet; at the end or when stopped 0 bytes
    // are given, so the sink runs dry.
    if (n == 0 && wanted > 0 && m_feed.IsPlaying() && !m_feed.AtEnd()) {
        n = std::min(wanted, kSilenceFrames);
        std::fill_n(m_frames.begin(), n, Frame{});
    }
    auto* out = reinterpret_cast<unsigned char*>(data);
    for (uint32_t k = 0; k < n; ++k) {
        // The cast keeps a negative sample's bits, then each is written low byte first: -2 becomes
        // 0xFFFE, stored as FE FF.
        const auto left = static_cast<uint16_t>(m_frames[k].left);
        const auto right = static_cast<uint16_t>(m_frames[k].right);
        out[4 * k] = static_cast<unsigned char>(left & 0xFF);
        out[4 * k + 1] = static_cast<unsigned char>(left >> 8);
        out[4 * k + 2] = static_cast<unsigned char>(right & 0xFF);
        out[4 * k + 3] = static_cast<unsigned char>(right >> 8);
    }
    return qint64{n} * kBytesPerFrame;
}

qint64 PreviewSource::writeData(const char*, qint64)
{
    // The device is read-only: every write fails.
    return -1;
}

PreviewPlayer::PreviewPlayer(QObject* parent)
    : QObject(parent), m_source(m_feed), m_watch(new QTimer(this))
{
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, &PreviewPlayer::CheckFeed);
}

PreviewPlayer::~PreviewPlayer()
{
    Stop();
}

bool PreviewPlayer::Play(const MixParams& params, const std::vector<CurvePoint>& curve,
                         uint32_t frame)
{
    // A second Play replaces the running sink instead of leaving it pulling.
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Returns before the feed starts, so nothing is left playing.
    if (device.isNull() || !device.isFormatSupported(MixFormat()))
        return false;
    m_feed.Play(params, curve, frame);
    // Unbuffered, so the only bytes held back are the sink's own, which HeardFrame subtracts.
    m_source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sink = new QAudioSink(device, MixFormat(), this);
    // Set before start so the output holds only a tenth of a second.
    m_sink->setBufferSize(kOutputBufferBytes);
    connect(m_sink, &QAudioSink::stateChanged, this, &PreviewPlayer::OnStateChanged);
    m_sink->start(&m_source);
    // A sink that did not start is torn down again, leaving nothing playing.
    if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        Stop();
        return false;
    }
    m_watch->start();
    return true;
}

void PreviewPlayer::Change(const MixParams& params, const std::vector<CurvePoint>& curve)
{
    if (IsPlaying())
        m_feed.Change(params, curve);
}

void PreviewPlayer::Stop()
{
    m_watch->stop();
    if (m_sink != nullptr) {
        QAudioSink* sink = m_sink;
        m_sink = nullptr; // its last state change is not an end
        // Disconnected before stop, so the stop does not reach OnStateChanged.
        sink->disconnect(this);
        sink->stop();
        // Deleted later, as Stop can run from within the sink's own signal through OnStateChanged
        // and End.
        sink->deleteLater();
    }
    // The feed stops after the sink, so the sink pulls no more from it.
    m_feed.Stop();
    m_source.close();
}

uint32_t PreviewPlayer::HeardFrame() const
{
    const uint32_t taken = m_feed.Position();
    if (m_sink == nullptr)
        return taken;
    // Bytes the sink holds are its buffer size less the free bytes, clamped at 0, then whole
    // frames: taken 10000 with 2205 held gives 7795.
    const auto held = static_cast<uint32_t>(
        std::max<qsizetype>(0, m_sink->bufferSize() - m_sink->bytesFree()) / kBytesPerFrame);
    // Never wraps below 0 when the sink holds more than was taken.
    return taken > held ? taken - held : 0;
}

void PreviewPlayer::CheckFeed()
{
    if (!m_feed.AtEnd())
        return;
    SourceFailure failure;
    int entry = 0;
    // Failed tells an entry that could not be read from the mix's normal end.
    End(m_feed.Failed(failure, entry) ? PreviewEnd::EntryFailed : PreviewEnd::MixEnded);
}

void PreviewPlayer::OnStateChanged()
{
    // A stop without an error is not a lost device.
    if (m_sink != nullptr && m_sink->state() == QAudio::StoppedState &&
        m_sink->error() != QAudio::NoError)
        End(PreviewEnd::DeviceLost);
}

void PreviewPlayer::End(PreviewEnd why)
{
    // The feed keeps its failure until the next Play, for the message.
    Stop();
    // Emitted after Stop, so a slot sees IsPlaying false and may call Play again.
    emit Ended(why);
}
