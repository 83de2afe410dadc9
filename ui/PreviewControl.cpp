/*
 * Drives the window's preview: Toggle, from the button or Space, calls Play or Stop, and Play
 * reads a fresh PreviewMix, makes the player on first use and starts it from the start frame.
 * While playing, a timer calls Follow every kFollowMs; Follow hands the player any change to the
 * mix and moves the play head to the frame heard. The player's Ended signal reaches OnEnded, which
 * resets the button and shows a message for a lost device or an unreadable entry.
 * ShowPlaying(false) is where the timer and the head are stopped, whichever way playing ended.
 */
#include "ui/PreviewControl.h"

#include "engine/run/MixCursor.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "res/ResourceIds.h"
#include "ui/CMessageBox.h"
#include "ui/controls/CHoverButton.h"
#include "ui/graph/CGraphDlg.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace {

// Follow's period, so a change of the mix is passed on and the line moves within this many
// milliseconds.
constexpr int kFollowMs = 40;

// The line of the moment heard, over the curve's plot.
class PlayHead : public QWidget
{
public:
    // A child of the graph, so it lies over it in the graph's coordinates; hidden until the first
    // Show.
    explicit PlayHead(CGraphDlg* graph) : QWidget(graph), m_graph(graph)
    {
        // Clicks and drags pass through to the curve editor below, so the line never gets in the
        // way of editing.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString::fromUtf8(LoadString(IDS_NAME_PLAY_HEAD)));
        hide();
    }

    // The widget is sized to the whole graph on each call, so it follows a resized graph, and
    // raised above the graph's other children.
    void Show(double position)
    {
        m_dPosition = position;
        setGeometry(m_graph->rect());
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const CGraphDlg::Rect& plot = m_graph->Plot();
        // An empty or inverted plot has no column to draw in.
        if (plot.right <= plot.left)
            return;
        // Maps the fraction onto the columns left..right-1: with left 10, right 110 and position
        // 0.5, x = 10 + int(0.5 * 99) = 59.
        const int x = plot.left + static_cast<int>(m_dPosition * (plot.right - 1 - plot.left));
        QPainter painter(this);
        painter.setPen(QColor(220, 40, 40));
        painter.drawLine(x, plot.top, x, plot.bottom - 1);
    }

private:
    CGraphDlg* m_graph;
    double m_dPosition = 0.0; // 0..1 of the mix
};

// True when nothing heard differs; besides SameMusic, the curve, lanes and sound are compared, so
// a change of any of them is passed on to the player.
bool SameSound(const PreviewMix& a, const PreviewMix& b)
{
    return MixCursor::SameMusic(a.params, b.params) && a.curve == b.curve && a.lanes == b.lanes &&
           a.params.sound == b.params.sound;
}

} // namespace

PreviewControl::PreviewControl(QWidget* window, CGraphDlg* graph, const QRect& buttonRect,
                               MixSource mix)
    : QObject(window), m_window(window), m_button(new CHoverButton(window)),
      m_playHead(new PlayHead(graph)), m_follow(new QTimer(this)), m_mix(std::move(mix))
{
    m_button->setObjectName(QStringLiteral("preview"));
    m_button->setGeometry(buttonRect);
    // Gives the button its Play look before it is first shown.
    ShowPlaying(false);
    m_button->show();
    connect(m_button, &QAbstractButton::clicked, this, &PreviewControl::Toggle);
    // The shortcut belongs to the window, so Space toggles wherever the focus is in it.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), window), &QShortcut::activated, this,
            &PreviewControl::Toggle);
    m_follow->setInterval(kFollowMs);
    connect(m_follow, &QTimer::timeout, this, &PreviewControl::Follow);
}

PreviewControl::~PreviewControl() = default;

bool PreviewControl::IsPlaying() const
{
    // Before the first Play there is no player, which counts as not playing.
    return m_player != nullptr && m_player->IsPlaying();
}

void PreviewControl::Toggle()
{
    if (IsPlaying())
        Stop();
    else
        Play();
}

void PreviewControl::Play()
{
    // The mix as it stands now; it is also what Follow compares later mixes with.
    m_playing = m_mix();
    const uint32_t total = m_playing.params.totalFrames;
    // An empty mix leaves the button showing Play and makes no player.
    if (total == 0)
        return; // nothing to hear
    if (m_player == nullptr) {
        m_player = new PreviewPlayer(this);
        connect(m_player, &PreviewPlayer::Ended, this, &PreviewControl::OnEnded);
    }
    // A start past the mix's end falls back to its beginning: start 5000 with 4000 frames plays
    // from 0.
    const uint32_t from = m_start < total ? m_start : 0;
    // A failed Play leaves nothing playing, so only the message is needed.
    if (!m_player->Play(m_playing.params, m_playing.curve, from)) {
        CMessageBox::ShowString(m_window, IDS_PREVIEW_NO_DEVICE);
        return;
    }
    ShowPlaying(true);
    m_follow->start();
    // Draws the head at once instead of after the first tick.
    Follow();
}

void PreviewControl::Stop()
{
    if (m_player != nullptr)
        m_player->Stop();
    ShowPlaying(false);
}

void PreviewControl::ShowPlaying(bool playing)
{
    m_button->LoadStrip(playing ? res::kBitmapStop : res::kBitmapPlay);
    m_button->SetTip(LoadString(playing ? IDS_TIP_STOP : IDS_TIP_PLAY), true);
    m_button->setAccessibleName(
        QString::fromUtf8(LoadString(playing ? IDS_NAME_STOP : IDS_NAME_PLAY)));
    m_button->update();
    // Stopping the timer and hiding the head here covers Stop, OnEnded and a mix that turned
    // empty.
    if (!playing) {
        m_follow->stop();
        m_playHead->hide();
    }
}

void PreviewControl::Follow()
{
    // A tick that arrives after playing ended does nothing.
    if (!IsPlaying())
        return;
    PreviewMix now = m_mix();
    if (!SameSound(now, m_playing)) {
        m_playing = std::move(now);
        // A mix that became empty while playing stops, as Play would not have started it.
        if (m_playing.params.totalFrames == 0) {
            Stop();
            return;
        }
        m_player->Change(m_playing.params, m_playing.curve);
    }
    const uint32_t total = m_playing.params.totalFrames;
    // The heard frame is clamped to total so the fraction stays within 0..1; total is never 0
    // here, since Play and the check above return first.
    static_cast<PlayHead*>(m_playHead)
        ->Show(static_cast<double>(std::min(m_player->HeardFrame(), total)) / total);
}

void PreviewControl::OnEnded(PreviewEnd why)
{
    // The player has already stopped when Ended arrives; a mix that simply ended only resets the
    // button.
    ShowPlaying(false);
    if (why == PreviewEnd::DeviceLost) {
        CMessageBox::ShowString(m_window, IDS_PREVIEW_DEVICE_LOST);
    } else if (why == PreviewEnd::EntryFailed) {
        SourceFailure failure;
        int entry = 0;
        // The feed keeps its failure after the player stopped, so it can still be read here.
        m_player->Feed().Failed(failure, entry);
        // entry indexes the entries of the mix last passed to the player.
        const std::string& title = m_playing.params.entries[static_cast<size_t>(entry)].title;
        CMessageBox::Show(m_window,
                          QString::fromUtf8(std::string(LoadString(IDS_PREVIEW_CANNOT_READ)) + " " +
                                            title + ": " + SourceFailureText(failure)));
    }
}
