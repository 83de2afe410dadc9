/*
 * Turns a SourceFailure into user text built from the string table. Content faults get the
 * invalid-file headline plus the list of readable formats.
 */
#include "engine/text/SourceMessages.h"

#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"
#include "platform/FileError.h"

namespace {

// A refusal that lies in the file's content rather than in reaching it.
bool ContentIsAtFault(SourceError error)
{
    // These four errors concern what the file holds; the rest concern opening or reading it.
    return error == SourceError::NotAudio || error == SourceError::NoAudioStream ||
           error == SourceError::UnsupportedCodec || error == SourceError::UnsupportedFormat;
}

} // namespace

std::string SourceFailureText(const SourceFailure& failure)
{
    switch (failure.error) {
    // Both yield empty text, so RefusedFileMessage then ends right after the path and colon.
    case SourceError::None:
    case SourceError::Cancelled:
        return {};
    case SourceError::NotFound:
        return LoadString(IDS_REASON_NOT_FOUND);
    case SourceError::NoPermission:
        return LoadString(IDS_REASON_NO_PERMISSION);
    case SourceError::NotAudio:
        return LoadString(IDS_REASON_NOT_AUDIO);
    case SourceError::NotRegularFile:
        return FileErrorText(file_error::kNotRegularFile);
    case SourceError::NoAudioStream:
        return LoadString(IDS_REASON_NO_AUDIO_STREAM);
    case SourceError::UnsupportedCodec:
        // The table's text ends in ": " so that the detail follows it directly.
        return LoadString(IDS_REASON_CODEC) + failure.detail;
    case SourceError::UnsupportedFormat:
        return LoadString(IDS_REASON_FORMAT) + failure.detail;
    case SourceError::Unreadable:
    case SourceError::Changed:
        // Both fall through to the position message, which gives where reading failed.
        break;
    }
    // Integer division truncates the frame to whole seconds before FormatHMS gives hh:mm:ss.
    return LoadString(IDS_REASON_UNREADABLE_AT) +
           FormatHMS(static_cast<int>(failure.atFrame / FrameSource::kRate));
}

std::string RefusedFileMessage(const std::string& path, const SourceFailure& failure)
{
    const bool content = ContentIsAtFault(failure.error);
    // The headline, a blank line, then the path and reason; for content faults, the format list,
    // whose text begins with its own blank line.
    return std::string(LoadString(content ? IDS_INVALID_WAV : IDS_CANNOT_READ_FILE)) + "\n\n" +
           path + ": " + SourceFailureText(failure) +
           (content ? LoadString(IDS_INVALID_WAV_DETAILS) : "");
}
