#pragma once

// Every number the windows, their controls, the pictures and the texts go by. The texts'
// numbers live beside their table in engine/, which reads nothing from res/.

#include "engine/text/StringIds.h"

// Window layouts.
inline constexpr int kDialogMain = 102;
inline constexpr int kDialogMixing = 129;
inline constexpr int kDialogGraph = 131;

// Controls, by the window that holds them.
enum ControlId : int
{
    // Main window.
    IDC_SLIDER_MODE = 1010,
    IDC_GRAPH_MODE = 1011,
    IDC_PLAYLIST = 1019,
    IDC_LENGTH = 1020,
    IDC_REQUIRED_SPACE = 1021,
    IDC_FREE_SPACE = 1022,
    IDC_MEDIUM_TONE = 1035,
    IDC_HIGH_TONE = 1036,
    IDC_CARRIER = 1065,
    IDC_CARRIER_TEXT = 1066,
    IDC_FLAT_BEAT = 1067,
    IDC_FLAT_BEAT_TEXT = 1068,
    IDC_FADE = 1069,
    IDC_FADE_TEXT = 1070,
    IDC_DYNAMICS = 1071,
    IDC_DYNAMICS_TEXT = 1072,
    IDC_MIN_VOLUME = 1075,
    IDC_MIN_VOLUME_TEXT = 1076,
    IDC_OUTPUT_NAME = 1117,
    IDC_GRAPH_FRAME = 1130, // also the graph editor's own sunken frame
    IDC_PRESET = 1140,
    IDC_TONE_FORM = 1141,
    IDC_NOISE = 1142,
    IDC_NOISE_LEVEL = 1143,
    IDC_NOISE_LEVEL_TEXT = 1144,
    IDC_LOUDNESS = 1145,
    IDC_VERIFY = 1146, // check the beat of the file after a mix
                       // Mixing window.
    IDC_CANCEL = 2,
    IDC_PROGRESS_CURRENT = 1006,
    IDC_PROGRESS_TOTAL = 1007,
    IDC_COMPLETED = 1023,
    IDC_CURRENT = 1024,
    IDC_FILES = 1025,
    IDC_FILE_NAME = 1026,
    IDC_ELAPSED = 1027,
    IDC_REMAINING = 1028,
};

// The main window's command buttons.
enum CommandId : int
{
    ID_START = 20000,
    ID_RESTORE = 20001,
    ID_NEW = 20002,
    ID_GUIDE = 20003,
    ID_ADD = 20004,
    ID_DELETE = 20005,
    ID_CLEAR = 20006,
    ID_UP = 20007,
    ID_DOWN = 20008,
    ID_OUTPUT = 20009,
    ID_OPEN = 20010,
    ID_SAVE = 20011,
    ID_SAVE_AS = 20012,
};

// Pictures, icon and cursor.
namespace res {

inline constexpr int kIconApp = 128;
inline constexpr int kCursorHand = 132;

inline constexpr int kBitmapThumb = 131;   // slider thumb, 8x16
inline constexpr int kBitmapChannel = 132; // slider channel, 63x20
inline constexpr int kBitmapBackground = 134;
inline constexpr int kBitmapStart = 135; // strips 135..147, in command order
inline constexpr int kBitmapRestore = 136;
inline constexpr int kBitmapNew = 137;
inline constexpr int kBitmapGuide = 138;
inline constexpr int kBitmapAdd = 139;
inline constexpr int kBitmapDelete = 140;
inline constexpr int kBitmapClear = 141;
inline constexpr int kBitmapUp = 142;
inline constexpr int kBitmapDown = 143;
inline constexpr int kBitmapOutput = 144;
inline constexpr int kBitmapOpen = 145;
inline constexpr int kBitmapSave = 146;
inline constexpr int kBitmapSaveAs = 147;
inline constexpr int kBitmapPlay = 150; // the preview's button, playing or not
inline constexpr int kBitmapStop = 151;

} // namespace res
