/*
 * CarrierPanel ties the window's carrier controls (four setting sliders, two tone check boxes, a
 * tone-form chooser and a noise chooser) to a ToneSound it holds. Show copies a sound into the
 * held one and into the controls. Each user change writes into the held sound and emits Changed
 * with the whole sound, so the window always gets a complete sound. SetUpKeyboard links labels to
 * controls, widens the tone chooser if its text does not fit, and returns the panel's Tab stops.
 * The noise-level slider is enabled only while a noise colour other than Off is chosen.
 */
#include "ui/CarrierPanel.h"

#include "engine/text/StringTable.h"
#include "res/ResourceIds.h"
#include "ui/SettingSlider.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CSkinSlider.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

#include <initializer_list>

namespace {

// Pixels between the tone chooser and its label, once the chooser has taken the label's room.
constexpr int kToneLabelGap = 4;

// Items in the order of ToneForm and NoiseColor, so that an index is the value.
void FillChooser(QComboBox* combo, std::initializer_list<StringId> items, StringId tip)
{
    for (const StringId item : items)
        combo->addItem(QString::fromUtf8(LoadString(item)));
    // The list opens as a window of its own, which does not inherit the dialog's font.
    combo->view()->setFont(combo->font());
    combo->setToolTip(QString::fromUtf8(LoadString(tip)));
}

} // namespace

// Each SettingSlider pairs a slider id with its readout's id, a format for that readout and its
// setting's description. The other four controls are taken from the window's template by id.
CarrierPanel::CarrierPanel(QWidget& window)
    : QObject(&window), m_window(window),
      m_carrier(new SettingSlider(window, IDC_CARRIER, IDC_CARRIER_TEXT, "%d Hz", kCarrierSetting)),
      m_noiseLevel(new SettingSlider(window, IDC_NOISE_LEVEL, IDC_NOISE_LEVEL_TEXT, "%d%%",
                                     kNoiseLevelSetting)),
      m_minVolume(new SettingSlider(window, IDC_MIN_VOLUME, IDC_MIN_VOLUME_TEXT, "%d%%",
                                    kMinVolumeSetting)),
      m_dynamics(
          new SettingSlider(window, IDC_DYNAMICS, IDC_DYNAMICS_TEXT, "%d%%", kDynamicsSetting)),
      m_mediumTone(TemplateControl<QCheckBox>(window, IDC_MEDIUM_TONE)),
      m_highTone(TemplateControl<QCheckBox>(window, IDC_HIGH_TONE)),
      m_form(TemplateControl<QComboBox>(window, IDC_TONE_FORM)),
      m_noise(TemplateControl<QComboBox>(window, IDC_NOISE))
{
    // The list order fixes the casts in Change: binaural is index 0, monaural 1, isochronic 2.
    FillChooser(m_form, {IDS_TONE_BINAURAL, IDS_TONE_MONAURAL, IDS_TONE_ISOCHRONIC},
                IDS_TIP_TONE_FORM);
    FillChooser(m_noise, {IDS_NOISE_OFF, IDS_NOISE_WHITE, IDS_NOISE_PINK, IDS_NOISE_BROWN},
                IDS_TIP_NOISE);
    m_noiseLevel->Slider()->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_NOISE_LEVEL)));

    // onMoved binds one slider to one int field of ToneSound through a pointer-to-member. Moving
    // the carrier slider to 200, for example, sets m_sound.carrierHz to 200 and emits the whole
    // sound.
    const auto onMoved = [this](SettingSlider* slider, int ToneSound::*value) {
        connect(slider, &SettingSlider::Moved, this, [this, value](int position) {
            m_sound.*value = position;
            emit Changed(m_sound);
        });
    };
    onMoved(m_carrier, &ToneSound::carrierHz);
    onMoved(m_noiseLevel, &ToneSound::noiseLevel);
    onMoved(m_minVolume, &ToneSound::minVolume);
    onMoved(m_dynamics, &ToneSound::dynamics);
    // All four controls share Change, which rereads every one of them rather than only the control
    // that fired. clicked and activated come only from the user, so setting the controls in Show
    // sends nothing back.
    connect(m_mediumTone, &QCheckBox::clicked, this, &CarrierPanel::Change);
    connect(m_highTone, &QCheckBox::clicked, this, &CarrierPanel::Change);
    connect(m_form, &QComboBox::activated, this, &CarrierPanel::Change);
    connect(m_noise, &QComboBox::activated, this, &CarrierPanel::Change);
}

// The sound is stored first, so later slider moves change fields of this sound rather than of an
// older one.
void CarrierPanel::Show(const ToneSound& sound)
{
    m_sound = sound;
    m_carrier->Show(sound.carrierHz);
    m_minVolume->Show(sound.minVolume);
    m_dynamics->Show(sound.dynamics);
    m_noiseLevel->Show(sound.noiseLevel);
    m_mediumTone->setChecked(sound.mediumTone);
    m_highTone->setChecked(sound.highTone);
    m_form->setCurrentIndex(static_cast<int>(sound.form));
    m_noise->setCurrentIndex(static_cast<int>(sound.noise));
    // The level of no noise is not a setting to touch.
    m_noiseLevel->Slider()->setEnabled(sound.noise != NoiseColor::Off);
}

void CarrierPanel::Change()
{
    // Slider fields are left as held; only the check boxes and choosers are read here.
    m_sound.mediumTone = m_mediumTone->isChecked();
    m_sound.highTone = m_highTone->isChecked();
    m_sound.form = static_cast<ToneForm>(m_form->currentIndex());
    m_sound.noise = static_cast<NoiseColor>(m_noise->currentIndex());
    m_noiseLevel->Slider()->setEnabled(m_sound.noise != NoiseColor::Off);
    emit Changed(m_sound);
}

std::vector<QWidget*> CarrierPanel::SetUpKeyboard()
{
    SetBuddies(m_window, {{"Frequency", m_carrier->Slider()},
                          {"Tone", m_form},
                          {"Noise", m_noise},
                          {"Min. volume", m_minVolume->Slider()},
                          {"Dynamics", m_dynamics->Slider()}});
    // This must follow SetBuddies, because the tone label is found through its buddy.
    FitToneChooser();
    return NameTabStops({{m_carrier->Slider(), IDS_NAME_CARRIER},
                         {m_mediumTone, std::nullopt},
                         {m_highTone, std::nullopt},
                         {m_form, IDS_NAME_TONE_FORM},
                         {m_noise, IDS_NAME_NOISE},
                         {m_noiseLevel->Slider(), IDS_NAME_NOISE_LEVEL},
                         {m_minVolume->Slider(), IDS_NAME_MIN_VOLUME},
                         {m_dynamics->Slider(), IDS_NAME_DYNAMICS}});
}

void CarrierPanel::FitToneChooser()
{
    // Worked case: the chooser spans 100..199 and needs 130, and the label at x 40 has text 50
    // wide. The new left is max(40+50+4, 199+1-130) = max(94, 70) = 94, so the chooser spans
    // 94..199. The label, not the needed width, sets the limit here.
    const int needed = m_form->sizeHint().width();
    QRect rect = m_form->geometry();
    QLabel* label = nullptr;
    for (QLabel* each : m_window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (each->buddy() == m_form)
            label = each;
    // If more than one label has the chooser as its buddy, the last one found is used.
    if (rect.width() >= needed || label == nullptr)
        return;
    // The label keeps its text's width; the chooser reaches left to it, its right edge in line
    // with the panel's other controls.
    const int labelWidth = label->fontMetrics().horizontalAdvance(label->text());
    label->resize(labelWidth, label->height());
    rect.setLeft(std::max(label->x() + labelWidth + kToneLabelGap, rect.right() + 1 - needed));
    m_form->setGeometry(rect);
}
