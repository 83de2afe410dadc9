/*
 * Builds the output panel from controls already on the window, which it looks up by their ids. The
 * Show methods write the window's values into those controls without emitting anything. The user's
 * actions come back as the Command, FadeMoved, LoudnessChosen and VerifyToggled signals. The
 * loudness chooser has one item for "as mixed", one item for each preset, and at most one more
 * item for a target that none of the presets names.
 */
#include "ui/OutputPanel.h"

#include "engine/model/MixSettings.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "res/ResourceIds.h"
#include "ui/SettingSlider.h"
#include "ui/SpaceText.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CSkinSlider.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <iterator>

// Each control must already exist in the window's template under its id. The fade slider shows its
// value through the "%d seconds" text and is tied to kFadeSetting.
OutputPanel::OutputPanel(QWidget& window)
    : QObject(&window), m_window(window),
      m_outputButton(CreateCommandButtons(window, {ID_OUTPUT}).front()),
      m_name(TemplateControl<QLabel>(window, IDC_OUTPUT_NAME)),
      m_fade(new SettingSlider(window, IDC_FADE, IDC_FADE_TEXT, "%d seconds", kFadeSetting)),
      m_length(TemplateControl<QLabel>(window, IDC_LENGTH)),
      m_requiredSpace(TemplateControl<QLabel>(window, IDC_REQUIRED_SPACE)),
      m_freeSpace(TemplateControl<QLabel>(window, IDC_FREE_SPACE)),
      m_loudness(TemplateControl<QComboBox>(window, IDC_LOUDNESS)),
      m_verify(TemplateControl<QCheckBox>(window, IDC_VERIFY))
{
    m_name->clear();
    // The window handles the output command, as it does every other command button.
    connect(m_outputButton, &QAbstractButton::clicked, this, [this] { emit Command(ID_OUTPUT); });
    connect(m_fade, &SettingSlider::Moved, this, &OutputPanel::FadeMoved);
    m_verify->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_VERIFY)));
    connect(m_verify, &QCheckBox::clicked, this, &OutputPanel::VerifyToggled);

    // Each item holds its target (none for "as mixed"); an item for a target of a mix file
    // that no preset names is added after them when needed.
    m_loudness->addItem(QString::fromUtf8(LoadString(IDS_LOUDNESS_AS_MIXED)));
    // Each preset item carries its target as item data. The first item carries none, so its
    // itemData is invalid.
    for (const LoudnessPreset& preset : kLoudnessPresets)
        m_loudness->addItem(QString::fromUtf8(LoadString(preset.name)), preset.lufs);
    // The list opens as a window of its own, which does not inherit the dialog's font.
    m_loudness->view()->setFont(m_loudness->font());
    m_loudness->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_LOUDNESS)));
    // activated fires only when the user picks an item, not when ShowLoudness sets the index, so
    // showing a mix's target never reports a change.
    connect(m_loudness, &QComboBox::activated, this, [this](int index) {
        const QVariant lufs = m_loudness->itemData(index);
        emit LoudnessChosen(lufs.isValid() ? std::optional<double>(lufs.toDouble())
                                           : std::optional<double>());
    });
}

void OutputPanel::ShowOutput(const QString& path)
{
    const QFileInfo file(path);
    m_name->setText(path.isEmpty() ? QString() : file.fileName());
    m_name->setToolTip(path.isEmpty() ? QString() : QDir::toNativeSeparators(file.path()));
}

void OutputPanel::ShowFade(int seconds)
{
    m_fade->Show(seconds);
}

void OutputPanel::ShowLength(int seconds)
{
    m_length->setText(QString::fromStdString(FormatHMS(seconds)));
}

void OutputPanel::ShowRequiredSpace(uint64_t bytes)
{
    // The value is cut down to whole mebibytes: 1,572,864 bytes shows as 1.
    m_requiredSpace->setText(SpaceText(bytes / 1048576u));
}

void OutputPanel::ShowFreeSpace()
{
    m_freeSpace->setText(SpaceText(GetFreeDiskMB()));
}

void OutputPanel::ShowLoudness(std::optional<double> lufs)
{
    // The "as mixed" item plus the presets: with three presets, items 0 to 3, and the extra item,
    // when present, is at index 4.
    constexpr int kPresetItems = 1 + static_cast<int>(std::size(kLoudnessPresets));
    // The extra item shown for an earlier target goes first, so the list never holds more than
    // one.
    while (m_loudness->count() > kPresetItems)
        m_loudness->removeItem(kPresetItems);
    if (!lufs) {
        m_loudness->setCurrentIndex(0);
        return;
    }
    // Matches only a preset whose target equals the value exactly, for example -14.0 against a
    // preset of -14.
    int index = m_loudness->findData(*lufs);
    if (index < 0) {
        // Four significant digits: 12.3456 shows as "12.35" and -9.5 as "-9.5", while the item
        // keeps the exact value.
        const QString text = QString::number(*lufs, 'g', 4);
        m_loudness->addItem(QString::fromUtf8(LoadString(IDS_LOUDNESS_OTHER)).arg(text), *lufs);
        // Any earlier extra item was removed above, so the one just added always lands right after
        // the presets.
        index = kPresetItems;
    }
    m_loudness->setCurrentIndex(index);
}

void OutputPanel::ShowVerify(bool verify)
{
    m_verify->setChecked(verify);
}

std::vector<QWidget*> OutputPanel::SetUpKeyboard()
{
    // The fade's buddy is the slider inside the SettingSlider, not its wrapper.
    SetBuddies(m_window, {{"Fade", m_fade->Slider()}, {"Loudness", m_loudness}});
    // The output's name is read as what it is (its text says which file).
    m_name->setAccessibleName(QString::fromUtf8(LoadString(IDS_NAME_OUTPUT_FILE)));
    return NameTabStops({{m_outputButton, IDS_NAME_OUTPUT},
                         {m_fade->Slider(), IDS_NAME_FADE},
                         {m_loudness, IDS_NAME_LOUDNESS},
                         {m_verify, std::nullopt}});
}
