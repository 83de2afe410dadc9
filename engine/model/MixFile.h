#pragma once

#include "engine/model/CurvePoint.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"

#include <functional>
#include <string>
#include <vector>

class CBeatCurve;

// A mix as a file: versioned JSON (docs/mix-file.md), read and written whole.

inline constexpr const char* kMixFileExtension = ".velmira";
inline constexpr const char* kMixFileFormat = "velmira-mix";
// The newest version this program reads and writes: 2 adds the lanes, 3 the tail. A mix is
// written in the oldest version that holds it: without lanes or a tail as version 1, which
// every reader opens; with lanes as 2 and with a tail as 3, which a reader that does not know
// them refuses rather than play a mix other than the one saved.
inline constexpr int kMixFileVersion = 3;
inline constexpr int kMixFileVersionWithLanes = 2;
inline constexpr int kMixFileVersionWithoutLanes = 1;

// Everything a mix file holds.
struct MixDocument
{
    std::vector<std::string> playlist; // full paths, in mix order
    std::string output;                // full path; empty until one is chosen
    MixSettings settings;
    // The drawn curve in Graph mode (y a fraction of kBeatScaleHz); empty in Slider mode,
    // where the beat is settings.flatBeatHz.
    std::vector<CurvePoint> curve;
    // The lanes beside the beat (y in each lane's unit); an empty one is flat at its setting.
    LanePoints lanes;

    bool operator==(const MixDocument&) const = default;
};

// True for a name ending in ".velmira", in any case.
bool IsMixFileName(const std::string& path);

// The file's text for a mix file in folder: paths that lie under folder are written
// relative to it, others in full.
std::string MixToJson(const MixDocument& mix, const std::string& folder);

// Reads the text of a mix file in folder (relative paths are taken from there). False
// with the reason, naming the field at fault, in error; out is then left as it was.
// Fields the program does not know are ignored.
bool MixFromJson(const std::string& text, const std::string& folder, MixDocument& out,
                 std::string& error);

// The same for the file at path; error reads "<path>: <reason>".
bool ReadMixFile(const std::string& path, MixDocument& out, std::string& error);
// The text of the mix file at path: a regular file only (a pipe or a device is refused
// without waiting or reading), no larger than a mix file may be. Without followLinks a
// symbolic link is refused too. False with "<path>: <reason>" in error.
bool ReadMixFileText(const std::string& path, std::string& text, std::string& error,
                     bool followLinks = true);

// Writes the mix to a new file beside path and renames it over path once complete, so a
// failure leaves the old file as it was. False with "<path>: <reason>" in error.
bool WriteMixFile(const std::string& path, const MixDocument& mix, std::string& error);
// Writes the text `makeText` gives (it throws nlohmann's errors when a file name in the mix is
// not UTF-8) whole to path; false with the reason, led by the path, in error. Without
// followLinks a symbolic link at path is replaced, not written through.
bool WriteMixText(const std::string& path, const std::function<std::string()>& makeText,
                  std::string& error, bool followLinks = true);

// True when output names the mix file at mixPath (the same file, or the same path for one not
// yet written): a mix rendered there would replace the mix file with audio. False when either
// is empty.
bool OutputIsMixFile(const std::string& output, const std::string& mixPath);

// The curve the mix plays: its drawn points, or flat at the slider's beat.
void BuildMixCurve(const MixDocument& mix, CBeatCurve& curve);

// Whether any lane of the mix moves away from its setting (holds points).
bool HasLanes(const MixDocument& mix);
