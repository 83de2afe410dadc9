#pragma once

#include "engine/model/ToneSound.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;
class SettingSlider;

// The carrier tone panel: what the tone and the noise under it sound like (the carrier, its
// harmonics, the tone's form, the noise and its level, the tone's floor and how far it follows
// the music). It shows one ToneSound and reports each change the user makes as the whole value.
class CarrierPanel : public QObject
{
    Q_OBJECT

public:
    explicit CarrierPanel(QWidget& window);

    void Show(const ToneSound& sound);
    // Names the controls and makes the labels beside them their buddies; the controls in Tab
    // order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void Changed(const ToneSound& sound);

private:
    void Change();
    // The tone chooser shows its longest form whole (once its label is bound to it).
    void FitToneChooser();

    QWidget& m_window;
    ToneSound m_sound;
    SettingSlider* m_carrier;
    SettingSlider* m_noiseLevel;
    SettingSlider* m_minVolume;
    SettingSlider* m_dynamics;
    QCheckBox* m_mediumTone;
    QCheckBox* m_highTone;
    QComboBox* m_form;
    QComboBox* m_noise;
};
