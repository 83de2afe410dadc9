#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "ui/PreviewControl.h"
#include "ui/graph/CurveHistory.h"
#include "ui/graph/CurveScale.h"

#include <QObject>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class CGraphDlg;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class SettingSlider;

// The beat curve panel: the curve editor, the preset chooser, the preview's Play button, the
// two beat modes (the curve, or one flat beat set by its slider) and that slider, whose
// readout the editor shares. Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) undo and redo the curve's
// changes. The window holds the curve; the editor edits it in place.
// Over the editor, the lane chooser picks the curve edited: the beat or one of the mix's lanes
// (carrier, tone, noise, music), each edited as the beat is, on its own range; the beat and the
// lanes the mix holds are drawn faint behind the one chosen. The editor holds a lane as a
// curve over 0 .. 1 of its range; each change of it is written to the window's lanes at once,
// so a lane that was flat at its setting is made a lane of points by its first change. Undo and
// redo step through the changes of every curve in the order made, showing the curve changed.
class CurvePanel : public QObject
{
    Q_OBJECT

public:
    // lanes: the mix's lanes (not owned); sound: the tone's settings as they stand, where a lane
    // absent from the mix stands; mix tells the preview the mix as it stands.
    CurvePanel(QWidget& window, CBeatCurve& curve, MixLanes& lanes,
               std::function<ToneSound()> sound, PreviewControl::MixSource mix);

    CGraphDlg* Graph() const { return m_graph; }
    PreviewControl* Preview() const { return m_preview; }
    QComboBox* LaneChooser() const { return m_lane; }

    // The lanes were replaced (a mix opened, a new mix): the editor shows them afresh, and the
    // beat.
    void ShowLanes();
    // Edits the beat (nullopt) or a lane, as the chooser does.
    void ChooseLane(std::optional<Lane> lane);

    // Which controls a beat mode enables: the curve mode the editor and the preset chooser,
    // the slider mode the flat beat's slider. The one place that decides it.
    void ShowMode(BeatMode mode);
    void ShowFlatBeat(int hertz);
    // The music changed: fades can be laid over a mix with music only.
    void ShowMusic();
    // The preset the curve holds, or the custom-curve text when it holds none.
    void ShowPreset();

    // Names the controls; the controls in Tab order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void ModeChosen(BeatMode mode);
    void FlatBeatMoved(int hertz);

private:
    void CreatePresetChooser();
    void CreateLaneChooser();
    // The lane's curve for the editor, from the mix's lanes (flat at its setting when absent).
    void LoadLane(Lane lane);
    // Writes the editor's curve of the lane to the mix's lanes.
    void StoreLane(Lane lane);
    CurveScale ScaleOf(Lane lane) const;
    CBeatCurve& LaneCurve(Lane lane) { return m_laneCurves[static_cast<size_t>(lane)]; }
    // The editor changed a curve: a lane's goes to the mix; the one changed by an undo or redo
    // is shown.
    void OnCurveChanged();
    // The editor's readout shows the time too once there is music, on a line of its own above
    // the beat: it widens about its centre to hold the widest line.
    void WidenReadout();
    void OnPresetChosen(int index);
    // Asks for the whole mix's fade in and out and lays them on the tone's and the music's
    // lanes (ShapeFades, as --fade-in and --fade-out do), as one change.
    void OnFades();
    // Lanes' points (in their units) as the editor's changes of their curves.
    void AddLaneEdits(const LanePoints& lanes, std::initializer_list<Lane> which,
                      std::vector<CurveHistory::Edit>& edits);

    QWidget& m_window;
    CBeatCurve& m_curve;
    MixLanes& m_lanes;
    std::function<ToneSound()> m_sound;
    std::array<CBeatCurve, kLaneCount> m_laneCurves; // y: 0 .. 1 of each lane's range
    std::optional<Lane> m_shown;                     // nullopt: the beat
    QLabel* m_laneLabel = nullptr;
    QComboBox* m_lane = nullptr;
    QPushButton* m_fades = nullptr;
    CGraphDlg* m_graph;
    QComboBox* m_preset;
    QRadioButton* m_graphMode;
    QRadioButton* m_sliderMode;
    SettingSlider* m_flatBeat;
    PreviewControl* m_preview = nullptr;
};
