#pragma once

// Every number the windows, their controls, the pictures and the texts go by. Free of Qt so
// that the string table and the command-line renderer read the same numbers.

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
};

// Pictures, icon and cursor.
namespace res {

inline constexpr int kIconApp = 128;
inline constexpr int kCursorHand = 132;

inline constexpr int kBitmapThumb = 131;   // slider thumb, 8x16
inline constexpr int kBitmapChannel = 132; // slider channel, 63x20
inline constexpr int kBitmapBackground = 134;
inline constexpr int kBitmapStart = 135; // strips 135..144, in command order
inline constexpr int kBitmapRestore = 136;
inline constexpr int kBitmapNew = 137;
inline constexpr int kBitmapGuide = 138;
inline constexpr int kBitmapAdd = 139;
inline constexpr int kBitmapDelete = 140;
inline constexpr int kBitmapClear = 141;
inline constexpr int kBitmapUp = 142;
inline constexpr int kBitmapDown = 143;
inline constexpr int kBitmapOutput = 144;
inline constexpr int kBitmapPlay = 150; // the preview's button, playing or not
inline constexpr int kBitmapStop = 151;

} // namespace res

// Every text the user reads in a message box or tool tip (engine/StringTable.h).
enum StringId : int
{
    IDS_SCREEN_TOO_SMALL = 61566,
    IDS_INVALID_WAV = 61567,
    IDS_INVALID_WAV_DETAILS = 61568,
    IDS_TIP_START = 61570,
    IDS_TIP_RESTORE = 61571,
    IDS_TIP_NEW = 61572,
    IDS_TIP_GUIDE = 61573,
    IDS_TIP_ADD = 61574,
    IDS_TIP_DELETE = 61575,
    IDS_TIP_CLEAR = 61576,
    IDS_TIP_UP = 61577,
    IDS_TIP_DOWN = 61578,
    IDS_TIP_OUTPUT = 61579,
    IDS_SELECT_OUTPUT = 61580,
    IDS_MIX_COMPLETED = 61581,
    IDS_CANNOT_CREATE_OUTPUT = 61582,
    IDS_CONFIRM_CANCEL = 61583,
    IDS_CANNOT_OPEN_INPUT = 61584,
    IDS_CANNOT_READ_INPUT = 61585,
    IDS_CANNOT_WRITE_OUTPUT = 61586,
    IDS_OUTPUT_IS_INPUT = 61587,
    IDS_MIX_TOO_LONG = 61588,
    IDS_CANNOT_OPEN_MIX = 61600,
    IDS_CANNOT_SAVE_MIX = 61601,
    IDS_MISSING_ENTRIES = 61602,
    IDS_SAVE_CHANGES = 61603,
    IDS_MIX_FILE_FILTER = 61604,
    IDS_TIP_PRESET = 61630,
    IDS_CUSTOM_CURVE = 61631,
    IDS_INPUT_CHANGED = 61620,
    IDS_NO_DISPLAY = 61621,
    IDS_CONFIRM_REPLACE = 61622,  // %1: the path
    IDS_GUIDE_NOT_OPENED = 61623, // %1: the path
    IDS_CANNOT_READ_FILE = 61640,
    IDS_REASON_NOT_FOUND = 61641,
    IDS_REASON_NO_PERMISSION = 61642,
    IDS_REASON_NOT_AUDIO = 61643,
    IDS_REASON_NO_AUDIO_STREAM = 61644,
    IDS_REASON_CODEC = 61645,
    IDS_REASON_FORMAT = 61646,
    IDS_REASON_UNREADABLE_AT = 61647,
    IDS_COUNTING_LENGTH = 61648,
    IDS_TIP_PLAY = 61680,
    IDS_TIP_STOP = 61681,
    IDS_PREVIEW_NO_DEVICE = 61682,
    IDS_PREVIEW_DEVICE_LOST = 61683,
    IDS_PREVIEW_CANNOT_READ = 61684, // followed by the entry's title and the reason
};
