#pragma once

class QWidget;

// Dresses one of the program's own windows or message boxes like the main window: the
// skin's ground colour and the dialog font, inherited by every control on it.
void ApplySkinLook(QWidget& window);
