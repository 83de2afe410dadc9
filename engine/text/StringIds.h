#pragma once

// The number of every text the user reads in a message box or tool tip; the texts are in
// engine/StringTable.cpp. Free of Qt, so that the windows and the command-line renderer read
// the same numbers.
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
    IDS_TIP_OPEN = 61605,
    IDS_TIP_SAVE = 61606,
    IDS_TIP_SAVE_AS = 61607,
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
    IDS_REPORT_LENGTH = 61700,       // %1: hh:mm:ss, %2: frames
    IDS_REPORT_PEAK = 61701,         // %1: the sample, %2: dBFS
    IDS_REPORT_LOUDNESS = 61702,     // %1: LUFS
    IDS_REPORT_RANGE = 61703,        // %1: LU
    IDS_REPORT_FULL_SCALE = 61704,   // %1: samples
    IDS_CANNOT_WRITE_REPORT = 61705,
    IDS_TIP_TONE_FORM = 61720,
    IDS_TIP_NOISE = 61721,
    IDS_TONE_BINAURAL = 61722, // the tone chooser's items, in ToneForm's order
    IDS_TONE_MONAURAL = 61723,
    IDS_TONE_ISOCHRONIC = 61724,
    IDS_NOISE_OFF = 61725, // the noise chooser's items, in NoiseColor's order
    IDS_NOISE_WHITE = 61726,
    IDS_NOISE_PINK = 61727,
    IDS_NOISE_BROWN = 61728,
    IDS_READOUT_BEAT = 61729,  // after the readout's Hz: what the curve sets
    IDS_READOUT_PULSE = 61730, // the same for isochronic pulses
};
