/*
 * Turns a file_error code or an errno into a short lower-case phrase for messages. Several errnos
 * share one phrase, and any number not listed falls back to the system's description.
 */
#include "platform/FileError.h"

#include <cerrno>
#include <cstring>

std::string FileErrorText(int error)
{
    switch (error) {
    case file_error::kNotRegularFile:
        return "not a regular file";
    case file_error::kChanged:
        return "changed while in use";
    case file_error::kTerminal:
        return "is a terminal";
    case file_error::kEncoderFailed:
        return "the encoder failed";
    case file_error::kFormatUnavailable:
        return "this format cannot be written here";
    case ENOSPC:
    case EDQUOT:
        return "disk full";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "read-only disk";
    case ENOENT:
    case ENOTDIR:
        return "no such folder";
    case EISDIR:
        return "is a folder";
    case EFBIG:
        return "file too large";
    // This is what CPlatformFile's non-blocking flock reports when another holder has the file.
    case EWOULDBLOCK:
        return "in use by another program";
    case ENAMETOOLONG:
        return "name too long";
    case EIO:
        return "input/output error";
    default:
        break;
    }
    // strerrordesc_np is thread-safe and never localised, unlike strerror.
    const char* text = strerrordesc_np(error);
    // When the system has no description, the number itself is shown, for example "error -9" for
    // an unlisted negative code.
    if (text == nullptr)
        return "error " + std::to_string(error);
    std::string phrase = text;
    // Only the first letter is lowered, and only when the second letter is not a capital, so a
    // phrase that opens with an abbreviation stays as it is.
    if (!phrase.empty() && phrase[0] >= 'A' && phrase[0] <= 'Z' &&
        (phrase.size() < 2 || !(phrase[1] >= 'A' && phrase[1] <= 'Z')))
        phrase[0] = static_cast<char>(phrase[0] - 'A' + 'a');
    return phrase;
}
