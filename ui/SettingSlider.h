#pragma once

#include <QObject>

class CSkinSlider;
class QLabel;
class QWidget;
struct IntSetting;

// A skinned slider of one whole-number setting and its readout, both controls of the window's
// dialog template: the slider spans the setting's range and the readout shows a position in
// its format ("%d Hz"). Only the user's movements are reported.
class SettingSlider : public QObject
{
    Q_OBJECT

public:
    SettingSlider(QWidget& window, int sliderId, int readoutId, const char* format,
                  const IntSetting& setting);

    // The slider at value and the readout saying it, without a report.
    void Show(int value);
    CSkinSlider* Slider() const { return m_slider; }

signals:
    void Moved(int value);

private:
    void ShowReadout(int value);

    CSkinSlider* m_slider;
    QLabel* m_readout;
    const char* m_format;
    const IntSetting& m_setting;
};
