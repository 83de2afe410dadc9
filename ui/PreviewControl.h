#pragma once

#include "engine/model/CurvePoint.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixParams.h"
#include "ui/PreviewPlayer.h"

#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

class CGraphDlg;
class CHoverButton;
class QTimer;
class QWidget;

// The mix as the preview plays it: its parameters and its curve's points.
struct PreviewMix
{
    MixParams params;
    std::vector<CurvePoint> curve;
    LanePoints lanes; // as params.lanes holds them now: a change of a lane is heard
};

// The main window's live preview: the Play/Stop button in the curve panel and the Space key
// play the mix from the start moment (the mix's start until one is set), a line over the
// curve follows what is heard, and any change of the mix while it plays is passed on at
// once. No sound device, a device lost or an entry that cannot be read: one message, and
// the window goes on as before.
class PreviewControl : public QObject
{
    Q_OBJECT

public:
    using MixSource = std::function<PreviewMix()>;

    // The button goes at buttonRect of window; mix tells the mix as it stands.
    PreviewControl(QWidget* window, CGraphDlg* graph, const QRect& buttonRect, MixSource mix);
    ~PreviewControl() override;

    void Toggle();
    void Play();
    void Stop();
    bool IsPlaying() const;
    // The output frame playing starts from.
    void SetStart(uint32_t frame) { m_start = frame; }
    uint32_t Start() const { return m_start; }

    CHoverButton* Button() const { return m_button; }
    PreviewPlayer* Player() const { return m_player; }

private:
    void ShowPlaying(bool playing);
    void Follow();
    void OnEnded(PreviewEnd why);

    QWidget* m_window;
    CHoverButton* m_button;
    QWidget* m_playHead; // over the curve editor, deaf to the mouse
    QTimer* m_follow;    // while playing: the mix's changes and the play head
    MixSource m_mix;
    PreviewMix m_playing;              // what was last passed to the player
    PreviewPlayer* m_player = nullptr; // made at the first Play: no sound device is looked
                                       // for before the user asks for sound
    uint32_t m_start = 0;
};
