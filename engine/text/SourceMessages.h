#pragma once

#include "audio/FrameSource.h"

#include <string>

// Why a file cannot serve as music, in a user's words: "file not found", "codec not
// supported: wmapro", "unreadable at 00:03:12". Empty for SourceError::None and for a
// count the user cancelled.
std::string SourceFailureText(const SourceFailure& failure);

// The message for a file refused when it is added: what went wrong, the file and the
// reason, and the formats that are read when the file's content is at fault.
std::string RefusedFileMessage(const std::string& path, const SourceFailure& failure);
