/*
 * Maps string ids to fixed English texts and fills in the %1 and %2 marks. The table is a constant
 * array searched in order on each call. Texts that end in ": ", a space or a blank line are
 * prefixes: the caller appends a path, reason or detail, as SourceFailureText does. LoadString
 * returns pointers into string literals, which live for the whole program, so callers may keep
 * them. FillString builds a new std::string from such a text.
 */
#include "engine/text/StringTable.h"

#include <iterator>
#include <utility>

namespace {

// One id with its text, as the table lists them.
struct Entry
{
    // Compared against the id that LoadString is given, so it holds StringId values stored as int.
    int id;
    // Points to a string literal with static storage; it is never freed or changed.
    const char* text;
};

constexpr Entry kStrings[] = {
    {IDS_SCREEN_TOO_SMALL,
     // One requirement a line: message boxes lay out no tab stops.
     "Velmira Mixer needs at least this screen setting:\n\n"
     "- Screen width: 800 pixels\n"
     "- Screen height: 600 pixels\n"
     "- Color quality: 16/24/32 bits\n\n"
     "Please change the screen setting and start the program again.\n"},
    {IDS_INVALID_WAV, "Velmira Mixer cannot recognize the file as a valid sound file."},
    {IDS_INVALID_WAV_DETAILS,
     "\n\nPlease make sure the file is a sound file in one of these formats:\t\n\n- WAV, "
     "AIFF, FLAC, WavPack\n- MP3, AAC/M4A, Ogg Vorbis, Opus"},
    {IDS_CANNOT_READ_FILE, "Velmira Mixer cannot read the file."},
    {IDS_REASON_NOT_FOUND, "file not found"},
    {IDS_REASON_NO_PERMISSION, "no permission to read the file"},
    {IDS_REASON_NOT_AUDIO, "not an audio file"},
    {IDS_REASON_NO_AUDIO_STREAM, "no audio stream in the file"},
    {IDS_REASON_CODEC, "codec not supported: "},
    {IDS_REASON_FORMAT, "format not supported: "},
    {IDS_REASON_UNREADABLE_AT, "unreadable at "},
    {IDS_COUNTING_LENGTH, "Measuring the length of "},
    {IDS_COUNTING_LENGTHS, "Measuring the lengths of %1 files"},
    {IDS_OPENING_MIX, "Opening %1"},
    {IDS_TIP_PLAY, "Play the mix from the marked moment (Space)"},
    {IDS_TIP_STOP, "Stop playing (Space)"},
    {IDS_PREVIEW_NO_DEVICE,
     "Velmira Mixer cannot play the mix: no sound output device was found.\n\nConnect or "
     "switch on a sound device (or start the sound server) and press Play again."},
    {IDS_PREVIEW_DEVICE_LOST, "Playing stopped: the sound output device is no longer available."},
    {IDS_PREVIEW_CANNOT_READ, "Playing stopped: Velmira Mixer cannot read"},
    {IDS_TIP_START, "Mix the playlist into the output file"},
    {IDS_TIP_RESTORE, "Set every value back to its default"},
    {IDS_TIP_NEW, "Start a new mix"},
    {IDS_TIP_GUIDE, "Open the user's guide"},
    {IDS_TIP_ADD, "Add music files to the playlist"},
    {IDS_TIP_DELETE, "Remove the selected entries from the playlist"},
    {IDS_TIP_CLEAR, "Empty the playlist"},
    {IDS_TIP_UP, "Move the selected entries up"},
    {IDS_TIP_DOWN, "Move the selected entries down"},
    {IDS_TIP_OUTPUT, "Choose the output file: its folder, name and format"},
    {IDS_TIP_OPEN, "Open a saved mix (Ctrl+O)"},
    {IDS_TIP_SAVE, "Save the mix (Ctrl+S)"},
    {IDS_TIP_SAVE_AS, "Save the mix under a new name (Ctrl+Shift+S)"},
    {IDS_SELECT_OUTPUT, "Select a name for the output file."},
    {IDS_MIX_COMPLETED, "The mix is complete."},
    {IDS_REPORT_LENGTH, "Length: %1 (%2 frames)"},
    {IDS_REPORT_PEAK, "Peak sample: %1 (%2 dBFS)"},
    {IDS_REPORT_LOUDNESS, "Integrated loudness: %1 LUFS"},
    {IDS_REPORT_RANGE, "Loudness range: %1 LU"},
    {IDS_REPORT_FULL_SCALE, "Samples at full scale: %1"},
    {IDS_CANNOT_WRITE_REPORT, "Cannot write the report "},
    {IDS_CANNOT_CREATE_OUTPUT, "Cannot create output file."},
    {IDS_CONFIRM_CANCEL, "Stop mixing? The part mixed so far is kept as a complete file."},
    {IDS_CANNOT_OPEN_INPUT, "Cannot open input file: "},
    {IDS_CANNOT_READ_INPUT, "Cannot read from input file."},
    {IDS_CANNOT_WRITE_OUTPUT, "Cannot write to output file."},
    {IDS_OUTPUT_IS_INPUT,
     "The output file is one of the playlist's files. Please choose another name for the "
     "output file."},
    {IDS_MIX_TOO_LONG, "The mix is too long. Please keep the total length to 24 hours at most."},
    {IDS_NO_MUSIC, "The mix has no music."},
    {IDS_TAIL_PART, "The tone after the music"},
    {IDS_OUTPUT_IS_MIX_FILE,
     "The output file is the mix file. Please choose another name for the output file."},
    {IDS_CANNOT_OPEN_MIX, "Cannot open the mix file. The mix stays as it was.\n\n"},
    {IDS_CANNOT_SAVE_MIX, "Cannot save the mix file. The file on the disk stays as it was.\n\n"},
    {IDS_MISSING_ENTRIES,
     "These playlist files cannot be opened; the mix is opened without them:\n\n"},
    {IDS_SAVE_CHANGES, "The mix has changes that are not saved. Save them?"},
    {IDS_MIX_FILE_FILTER, "Velmira mix (*.velmira)"},
    {IDS_TIP_PRESET, "Replace the curve with a preset for a purpose (Ctrl+Z takes it back)"},
    {IDS_CUSTOM_CURVE, "Custom curve"},
    {IDS_TIP_TONE_FORM,
     "How the beat reaches the ears: binaural needs headphones; monaural and isochronic tones "
     "pulse in both ears, so the beat is heard on speakers too"},
    {IDS_TIP_NOISE, "A white, pink or brown noise under the music, following its loudness as the "
                    "tone does"},
    {IDS_TONE_BINAURAL, "Binaural \u2014 headphones"},
    {IDS_TONE_MONAURAL, "Monaural \u2014 speakers"},
    {IDS_TONE_ISOCHRONIC, "Isochronic \u2014 speakers"},
    {IDS_NOISE_OFF, "Off"},
    {IDS_NOISE_WHITE, "White"},
    {IDS_NOISE_PINK, "Pink"},
    {IDS_NOISE_BROWN, "Brown"},
    {IDS_READOUT_BEAT, "beat"},
    {IDS_READOUT_PULSE, "pulse"},
    {IDS_NAME_START, "Start"},
    {IDS_NAME_RESTORE, "Restore defaults"},
    {IDS_NAME_NEW, "New mix"},
    {IDS_NAME_GUIDE, "User's guide"},
    {IDS_NAME_ADD, "Add files"},
    {IDS_NAME_DELETE, "Delete"},
    {IDS_NAME_CLEAR, "Clear playlist"},
    {IDS_NAME_UP, "Move up"},
    {IDS_NAME_DOWN, "Move down"},
    {IDS_NAME_OUTPUT, "Choose output file"},
    {IDS_NAME_OPEN, "Open mix"},
    {IDS_NAME_SAVE, "Save mix"},
    {IDS_NAME_SAVE_AS, "Save mix as"},
    {IDS_NAME_PLAY, "Play"},
    {IDS_NAME_STOP, "Stop"},
    {IDS_NAME_PLAYLIST, "Playlist"},
    {IDS_NAME_FADE, "Fade"},
    {IDS_NAME_CARRIER, "Carrier frequency"},
    {IDS_NAME_FLAT_BEAT, "Beat frequency"},
    {IDS_NAME_MIN_VOLUME, "Minimum volume"},
    {IDS_NAME_DYNAMICS, "Dynamics"},
    {IDS_NAME_NOISE_LEVEL, "Noise level"},
    {IDS_NAME_PRESET, "Curve preset"},
    {IDS_NAME_TONE_FORM, "Tone"},
    {IDS_NAME_NOISE, "Noise"},
    {IDS_NAME_CURVE, "Beat curve"},
    {IDS_CURVE_POINTS, "%1 points: %2"},
    {IDS_RECOVER_MIX, "Velmira Mixer ended without saving a mix. The mix was kept as it stood at "
                      "%1:\n\n%2\n\nRestore it? (No discards it.)"},
    {IDS_RECOVER_NEW_MIX, "a new mix, not saved yet"},
    {IDS_RECOVERY_NOT_KEPT,
     "Unsaved changes cannot be kept for a restore: they are lost if Velmira Mixer ends "
     "without saving.\n\n"},
    {IDS_LOUDNESS_AS_MIXED, "As mixed"},
    {IDS_LOUDNESS_STREAMING, "-14 LUFS (streaming)"},
    {IDS_LOUDNESS_PODCASTS, "-16 LUFS (podcasts, Apple)"},
    {IDS_LOUDNESS_BROADCAST, "-23 LUFS (broadcast)"},
    {IDS_LOUDNESS_OTHER, "%1 LUFS"},
    {IDS_TIP_LOUDNESS,
     "Bring the whole mix to this loudness with one gain, a limiter holding the peaks that "
     "gain would push over the true-peak ceiling; the mix is measured first, then written"},
    {IDS_REPORT_TARGET, "Loudness target: %1 LUFS (gain %2 dB)"},
    {IDS_REPORT_CEILING_HELD,
     "The true-peak ceiling of %1 dBTP held the gain back: the target is missed by %2 LU"},
    {IDS_REPORT_LIMITER, "Limiter: %1 s, at most %2 dB"},
    {IDS_REPORT_TARGET_NOT_APPLIED, "Loudness target: %1 LUFS not applied: the mix is too short "
                                    "or too quiet to have a loudness"},
    {IDS_MIX_WRITTEN_AS_MIXED, "The mix is written as mixed, not brought to its loudness target."},
    {IDS_NAME_LOUDNESS, "Loudness"},
    {IDS_POINT_TITLE, "Curve point"},
    {IDS_POINT_TIME, "&Time (h:mm:ss):"},
    {IDS_POINT_POSITION, "&Position (% of the mix):"},
    {IDS_POINT_BEAT, "&Beat (Hz):"},
    {IDS_POINT_PULSE, "&Pulse (Hz):"},
    {IDS_POINT_OUT_OF_RANGE, "Please enter a value from %1 to %2."},
    {IDS_BUTTON_SAVE, "&Save"},
    {IDS_BUTTON_DISCARD, "&Discard"},
    {IDS_BUTTON_CANCEL, "&Cancel"},
    {IDS_MIX_KEPT, "%1 of %2 kept in %3"},
    {IDS_KEPT_CHAPTERS, " (%1 chapters)"},
    {IDS_KEPT_ONE_CHAPTER, " (1 chapter)"},
    {IDS_OUTPUT_NAME, "mix"},
    {IDS_TIP_NOISE_LEVEL, "How loud the noise is, in percent of the tone's level"},
    {IDS_NAME_OUTPUT_FILE, "Output file"},
    {IDS_NAME_CURVE_FRAME, "Beat curve frame"},
    {IDS_NAME_CURVE_SCROLL, "Time shown of the beat curve"},
    {IDS_NAME_PLAY_HEAD, "Moment playing"},
    {IDS_LANE_BEAT, "Beat"},
    {IDS_LANE_CARRIER, "Carrier"},
    {IDS_LANE_TONE, "Tone"},
    {IDS_LANE_NOISE, "Noise"},
    {IDS_LANE_MUSIC, "Music"},
    {IDS_LABEL_LANE, "Curve &lane"},
    {IDS_NAME_LANE, "Curve lane"},
    {IDS_POINT_LANE, "&%1 (%2):"},
    {IDS_NAME_LANE_CURVE, "%1 curve"},
    {IDS_BUTTON_FADES, "F&ade in and out\u2026"},
    {IDS_TIP_FADES, "The whole mix rises from silence at the start and falls to silence at the "
                    "end, as shapes on the tone and music lanes"},
    {IDS_FADES_TITLE, "Fade In and Out"},
    {IDS_FADE_IN, "Fade &in (h:mm:ss):"},
    {IDS_FADE_OUT, "Fade &out (h:mm:ss):"},
    {IDS_PLAYLIST_NUMBER, "#"},
    {IDS_PLAYLIST_TITLE, "Title"},
    {IDS_PLAYLIST_LENGTH, "Length"},
    {IDS_PLAYLIST_FORMAT, "Format"},
    {IDS_FILE_NOT_FOUND, "%1\nFile not found"},
    {IDS_OUTPUT_FORMAT_UNKNOWN,
     "The output file's name does not say which format to write. Please choose the output "
     "file again with the folder button."},
    {IDS_INPUT_CHANGED, "Input file changed while mixing: "},
    {IDS_NO_DISPLAY, "Velmira Mixer cannot open its window: no display could be reached."},
    {IDS_CONFIRM_REPLACE, "%1 already exists.\nDo you want to replace it?"},
    {IDS_VERIFY_KEPT, "Beat kept within %1 Hz"},
    {IDS_VERIFY_SEPARATION, ", separation %1 dB"},
    {IDS_VERIFY_SEPARATION_AT_LEAST, ", separation at least %1 dB"},
    {IDS_VERIFY_STRAYED, "Beat not kept within %1 Hz at %2"},
    {IDS_VERIFY_CARRIER, "the carrier lies up to %1 Hz off"},
    {IDS_VERIFY_FORM, "Beat not kept: the file holds another tone than the mix's %1 one"},
    {IDS_VERIFY_NO_BEAT, "Beat not found: no stretch of the file holds it surely enough to check"},
    {IDS_VERIFY_UNREAD, "Beat not checked: the file could not be read back (%1)"},
    {IDS_VERIFY_CANCELLED, "Beat not checked: the check was cancelled"},
    {IDS_VERIFY_PROGRESS, "Checking the beat %1%"},
    {IDS_TIP_VERIFY,
     "Once the mix is written, read it back and check that the beat in it follows the curve "
     "(on by default for MP3, Ogg, Opus and M4A, whose encoders could blur it)"},
    {IDS_GUIDE_NOT_OPENED,
     "No program on this computer could open the User's Guide. You can open it yourself from:\n%1"},
};

} // namespace

// Linear search: each call scans up to every entry, which is cheap for a table of this size read
// only when a message is shown.
const char* LoadString(int id)
{
    // Stops at the first matching entry, so any later entry with the same id is never reached.
    for (const Entry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    // An id without an entry gives an empty C string rather than null, so callers can append to it
    // or build a std::string from it without a check.
    return "";
}

// Fills one text by id, putting first at its %1 mark and second at its %2 mark.
std::string FillString(int id, const std::string& first, const std::string& second)
{
    // Copies the table's text so the replacements never touch the constant table.
    std::string text = LoadString(id);
    // Pointers to the arguments avoid copying them. %1 is filled before %2, so if first itself
    // contains "%2", that inserted mark is the one the second step replaces.
    for (const auto& [mark, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}}) {
        // Only the first occurrence of each mark is found. A second %1 in a text would stay as it
        // is, and a missing mark leaves its argument unused.
        const size_t at = text.find(mark);
        // The 2 is the length of the mark. For "%1 points: %2" with "5" and "0:00, 1:00", the
        // result is "5 points: 0:00, 1:00".
        if (at != std::string::npos)
            text.replace(at, 2, *value);
    }
    // A text with neither mark, or an unknown id, comes back unchanged, the latter as an empty
    // string.
    return text;
}
