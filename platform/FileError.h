#pragma once

#include <string>

// Why a file could not be created, written, read or renamed: the system's error number
// (errno), or one of the program's own codes below (negative, so never an errno).
namespace file_error {

// A device, pipe, socket or other special file where a regular file was expected.
constexpr int kNotRegularFile = -1;
// The file shrank or was replaced while it was being read.
constexpr int kChanged = -2;
// A terminal where a file was expected.
constexpr int kTerminal = -3;
// The encoder or the container writer of an encoded output failed for a reason of its own
// (not the file's).
constexpr int kEncoderFailed = -4;
// This system's libraries lack the encoder or the container the output's format needs.
constexpr int kFormatUnavailable = -5;

} // namespace file_error

// The reason as a short lower-case phrase for a message ("disk full", "permission
// denied", "no such folder", "is a folder", ...), worded for creating and writing a file
// (a missing name there is a missing folder); the system's own text for an error number
// the program does not word itself.
std::string FileErrorText(int error);
