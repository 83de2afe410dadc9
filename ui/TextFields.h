#pragma once

class QWidget;

// Lays out the texts among a window's direct children so that every text shows whole and no
// control covers another: each fixed label (one without an object name) becomes as wide as
// its text; each right-aligned readout keeps its right edge and reaches left up to the
// control before it on its row, a small gap apart.
void FitTextFields(QWidget& window);
