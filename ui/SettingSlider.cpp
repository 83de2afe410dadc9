/*
 * Ties a template slider and its label to one IntSetting: a user's move updates the readout and
 * emits Moved, while Show sets range and value with signals blocked, so changes made by the
 * program report nothing.
 */
#include "ui/SettingSlider.h"

#include "engine/model/IntSetting.h"
#include "res/Resources.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CSkinSlider.h"

#include <QLabel>
#include <QSignalBlocker>

SettingSlider::SettingSlider(QWidget& window, int sliderId, int readoutId, const char* format,
                             const IntSetting& setting)
    : QObject(&window), m_slider(TemplateControl<CSkinSlider>(window, sliderId)),
      m_readout(TemplateControl<QLabel>(window, readoutId)), m_format(format), m_setting(setting)
{
    m_slider->SetBitmaps(res::kBitmapChannel, res::kBitmapThumb);
    // The readout follows every user move before Moved is emitted.
    connect(m_slider, &QAbstractSlider::valueChanged, this, [this](int value) {
        ShowReadout(value);
        emit Moved(value);
    });
}

void SettingSlider::Show(int value)
{
    const QSignalBlocker blocker(m_slider);
    // The range is read from the setting again on each Show.
    m_slider->setRange(m_setting.low, m_setting.high);
    m_slider->setValue(value);
    ShowReadout(value);
}

void SettingSlider::ShowReadout(int value)
{
    // The caller's format applied to value: "%d Hz" with 50 gives "50 Hz".
    m_readout->setText(QString::asprintf(m_format, value));
}
