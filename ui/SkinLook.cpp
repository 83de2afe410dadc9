/*
 * Sets palette and font on the window; its children inherit both.
 */
#include "ui/SkinLook.h"

#include "res/DialogTemplate.h"
#include "res/Resources.h"

#include <QWidget>

void ApplySkinLook(QWidget& window)
{
    window.setPalette(res::SkinPalette());
    window.setFont(DialogFont());
}
