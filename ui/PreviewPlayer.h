#pragma once

#include "engine/model/CurvePoint.h"
#include "engine/model/MixParams.h"
#include "engine/run/MixFeed.h"

#include <QIODevice>
#include <QObject>

#include <cstdint>
#include <vector>

class QAudioSink;
class QTimer;

// The sound output's pull source: the frames of a MixFeed as 16-bit little-endian stereo
// bytes. While the feed lags (just after a start or a placing) it gives silence rather
// than nothing, so that the output keeps running; at the mix's end it gives nothing.
class PreviewSource : public QIODevice
{
public:
    explicit PreviewSource(MixFeed& feed, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    static constexpr uint32_t kSilenceFrames = 512; // given at a time while the feed lags

    MixFeed& m_feed;
    std::vector<Frame> m_frames;
};

// Why playing ended by itself.
enum class PreviewEnd
{
    MixEnded,
    DeviceLost,
    EntryFailed, // PreviewPlayer::Feed().Failed says which and why
};

// Plays the mix through the default sound output (Qt Multimedia): the MixFeed's frames,
// pulled by a QAudioSink. The sound devices are looked for only when playing starts.
class PreviewPlayer : public QObject
{
    Q_OBJECT

public:
    explicit PreviewPlayer(QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // Plays from output frame `frame` on. False, with nothing playing, when there is no
    // sound output device or it cannot be opened.
    bool Play(const MixParams& params, const std::vector<CurvePoint>& curve, uint32_t frame);
    // New settings, curve or music while playing.
    void Change(const MixParams& params, const std::vector<CurvePoint>& curve);
    void Stop();
    bool IsPlaying() const { return m_sink != nullptr; }
    // The output frame heard now: the frames taken from the feed, less those the sound
    // output still holds.
    uint32_t HeardFrame() const;

    MixFeed& Feed() { return m_feed; }
    PreviewSource& Source() { return m_source; }

signals:
    void Ended(PreviewEnd why);

private:
    void CheckFeed();
    void OnStateChanged();
    void End(PreviewEnd why);

    MixFeed m_feed;
    PreviewSource m_source;
    QAudioSink* m_sink = nullptr;
    QTimer* m_watch = nullptr; // looks at the feed's end while playing
};
