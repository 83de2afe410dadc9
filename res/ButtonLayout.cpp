/*
 * Holds the main window's button table as constant data and hands it out as a span, so callers
 * walk all thirteen entries in the order written here rather than the order of the command ids.
 */
#include "res/ButtonLayout.h"

#include "res/Resources.h"

namespace {

// The file row at y 146 and 20 pixels high ends at 166. That puts it just above the guide at 167
// and just below the restore row, which ends at 145.
constexpr ButtonPlacement kMainButtons[] = {
    {ID_START, res::kBitmapStart, QRect(19, 58, 72, 49), IDS_TIP_START},
    {ID_RESTORE, res::kBitmapRestore, QRect(19, 113, 33, 32), IDS_TIP_RESTORE},
    {ID_NEW, res::kBitmapNew, QRect(57, 113, 33, 32), IDS_TIP_NEW},
    {ID_GUIDE, res::kBitmapGuide, QRect(19, 167, 72, 32), IDS_TIP_GUIDE},
    {ID_ADD, res::kBitmapAdd, QRect(334, 58, 58, 31), IDS_TIP_ADD},
    {ID_DELETE, res::kBitmapDelete, QRect(334, 92, 58, 31), IDS_TIP_DELETE},
    {ID_CLEAR, res::kBitmapClear, QRect(334, 126, 58, 31), IDS_TIP_CLEAR},
    {ID_UP, res::kBitmapUp, QRect(334, 168, 28, 31), IDS_TIP_UP},
    {ID_DOWN, res::kBitmapDown, QRect(363, 168, 28, 31), IDS_TIP_DOWN},
    {ID_OUTPUT, res::kBitmapOutput, QRect(602, 58, 33, 24), IDS_TIP_OUTPUT},
    // The mix file's commands, in one row between the mix's commands and the guide.
    {ID_OPEN, res::kBitmapOpen, QRect(19, 146, 22, 20), IDS_TIP_OPEN},
    {ID_SAVE, res::kBitmapSave, QRect(44, 146, 22, 20), IDS_TIP_SAVE},
    {ID_SAVE_AS, res::kBitmapSaveAs, QRect(69, 146, 22, 20), IDS_TIP_SAVE_AS},
};

} // namespace

std::span<const ButtonPlacement> MainWindowButtons()
{
    // The array converts to a span over all its entries; the array has static storage, so the span
    // stays valid for the whole run.
    return kMainButtons;
}
