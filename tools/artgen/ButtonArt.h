#pragma once

#include <QImage>
#include <QSize>

#include <span>

namespace art {

enum class Glyph
{
    Play,
    Restore,
    NewPage,
    Book,
    Plus,
    Minus,
    Trash,
    ArrowUp,
    ArrowDown,
    Folder,
    OpenFolder,
    Disk,
    DiskPencil,
    Stop,
};

struct ButtonDesign
{
    int stripId;
    QSize cell;
    const char* label; // "" for a symbol-only button
    Glyph glyph;
    bool primary; // the gold face of the main command
};

// The thirteen command buttons, in command order.
// The ten command buttons, in command order, then the preview's Play and Stop faces.
std::span<const ButtonDesign> ButtonDesigns();

// Three cells side by side: normal, pressed, hover; at scale 1 or 2 (twice the pixels).
QImage PaintStrip(const ButtonDesign& design, int scale);

} // namespace art
