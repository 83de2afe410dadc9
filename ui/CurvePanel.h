#pragma once

#include "engine/model/MixSettings.h"
#include "ui/PreviewControl.h"

#include <QObject>

#include <vector>

class CBeatCurve;
class CGraphDlg;
class QComboBox;
class QRadioButton;
class QWidget;
class SettingSlider;

// The beat curve panel: the curve editor, the preset chooser, the preview's Play button, the
// two beat modes (the curve, or one flat beat set by its slider) and that slider, whose
// readout the editor shares. Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) undo and redo the curve's
// changes. The window holds the curve; the editor edits it in place.
class CurvePanel : public QObject
{
    Q_OBJECT

public:
    // mix tells the preview the mix as it stands.
    CurvePanel(QWidget& window, CBeatCurve& curve, PreviewControl::MixSource mix);

    CGraphDlg* Graph() const { return m_graph; }
    PreviewControl* Preview() const { return m_preview; }

    // Which controls a beat mode enables: the curve mode the editor and the preset chooser,
    // the slider mode the flat beat's slider. The one place that decides it.
    void ShowMode(BeatMode mode);
    void ShowFlatBeat(int hertz);
    // The preset the curve holds, or the custom-curve text when it holds none.
    void ShowPreset();

    // Names the controls; the controls in Tab order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void ModeChosen(BeatMode mode);
    void FlatBeatMoved(int hertz);

private:
    void CreatePresetChooser();
    // The editor's readout shows the time too once there is music, on a line of its own above
    // the beat: it widens about its centre to hold the widest line.
    void WidenReadout();
    void OnPresetChosen(int index);

    QWidget& m_window;
    CBeatCurve& m_curve;
    CGraphDlg* m_graph;
    QComboBox* m_preset;
    QRadioButton* m_graphMode;
    QRadioButton* m_sliderMode;
    SettingSlider* m_flatBeat;
    PreviewControl* m_preview = nullptr;
};
