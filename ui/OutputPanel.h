#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CHoverButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;
class SettingSlider;

// The output panel: the output file's name and the button that chooses it, the fade, the
// mix's length, the space it needs and the space free, and the loudness target. It shows what
// the window gives it and reports what the user changes.
class OutputPanel : public QObject
{
    Q_OBJECT

public:
    explicit OutputPanel(QWidget& window);

    // The output file at path: its name with its ending (which tells the format) in the field,
    // its folder as the field's tip; both empty for none.
    void ShowOutput(const QString& path);
    void ShowFade(int seconds);
    void ShowLength(int seconds);
    void ShowRequiredSpace(uint64_t bytes);
    void ShowFreeSpace();
    // The chooser on a target, with an item of its own for a target that none of the presets
    // names; nullopt: as mixed.
    void ShowLoudness(std::optional<double> lufs);
    // Whether the file is checked after a mix (VerifyByDefault for its format until the user
    // says otherwise).
    void ShowVerify(bool verify);

    // Names the controls and makes the labels beside them their buddies; the controls in Tab
    // order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void Command(int id); // the output button
    void FadeMoved(int seconds);
    void LoudnessChosen(std::optional<double> lufs);
    void VerifyToggled(bool verify);

private:
    QWidget& m_window;
    CHoverButton* m_outputButton;
    QLabel* m_name;
    SettingSlider* m_fade;
    QLabel* m_length;
    QLabel* m_requiredSpace;
    QLabel* m_freeSpace;
    QComboBox* m_loudness;
    QCheckBox* m_verify;
};
