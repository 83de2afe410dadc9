/*
 * Reads and writes mix files: JSON text holding the playlist, output, sound settings, beat curve
 * and optional lanes. ReadMixFile reads the file with a size limit. MixFromJson then parses it
 * while JsonFieldTracker follows the field being read, and ReadDocument's helpers check each field
 * and throw a Refusal naming it, which MixFromJson turns into the error text. MixToJson writes the
 * same fields in a fixed order, with paths relative to the mix file's folder when they lie under
 * it, and ReadPath resolves them against that folder again. The version number written depends on
 * whether a tail or lanes are present.
 */
#include "engine/model/MixFile.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/JsonFieldTracker.h"
#include "platform/CPlatformFile.h"
#include "platform/FileError.h"
#include "platform/SystemServices.h"
#include "platform/WholeFile.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Larger files are no mix files; reading them whole would only cost memory.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

// A refusal on its way out: the field's name and what is wrong with it.
struct Refusal
{
    // Holds the whole message, the quoted field name already in it; ReadDocument's helpers throw
    // it and MixFromJson catches it.
    std::string text;
};

std::string Quoted(const std::string& field)
{
    return "\"" + field + "\"";
}

// Names a value's JSON type for messages; signed and unsigned whole numbers both fall to the
// default, "a number".
const char* TypeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "true or false";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "a decimal number";
    default:
        return "a number";
    }
}

// Whole numbers come as signed or unsigned values; the highs here are never negative.
bool InRange(const Json& value, long long low, long long high)
{
    // The high test runs first, so the cast to long long only meets numbers no larger than high:
    // 2^64 - 1 with a high of 100 is refused before any cast.
    if (value.is_number_unsigned()) {
        const auto number = value.get<unsigned long long>();
        return number <= static_cast<unsigned long long>(high) &&
               static_cast<long long>(number) >= low;
    }
    // Every caller has checked that the value is a whole number first, so this never reads a
    // decimal.
    const auto number = value.get<long long>();
    return number >= low && number <= high;
}

const Json& Field(const Json& object, const char* name, const std::string& where)
{
    // where is a prefix such as "beat.", so a missing mode is named "beat.mode"; the reference
    // returned points into object.
    const auto it = object.find(name);
    if (it == object.end())
        throw Refusal{Quoted(where + name) + " is missing"};
    return *it;
}

int WholeNumber(const Json& object, const char* name, const IntSetting& setting,
                const std::string& where = "")
{
    const Json& value = Field(object, name, where);
    const std::string field = Quoted(where + name);
    // A whole number too large for 64 bits reads as a decimal one: it is out of range.
    const bool wholeDecimal =
        value.is_number_float() && value.get<double>() == std::trunc(value.get<double>());
    if (!value.is_number_integer() && !wholeDecimal)
        throw Refusal{field + " must be a whole number, not " + TypeName(value)};
    // Any decimal without a fraction, 5.0 as well as 1e20, lands here with the range message; 2.5
    // took the type message above.
    if (wholeDecimal)
        throw Refusal{field + " must be from " + std::to_string(setting.low) + " to " +
                      std::to_string(setting.high) + ", not " + value.dump()};
    if (!InRange(value, setting.low, setting.high))
        throw Refusal{field + " must be from " + std::to_string(setting.low) + " to " +
                      std::to_string(setting.high) + ", not " + value.dump()};
    // InRange kept the value within the setting's int bounds, so get<int> cannot overflow.
    return value.get<int>();
}

bool Boolean(const Json& object, const char* name)
{
    // Read only at the top level, so the field name needs no prefix.
    const Json& value = Field(object, name, "");
    if (!value.is_boolean())
        throw Refusal{Quoted(name) + " must be true or false, not " + TypeName(value)};
    return value.get<bool>();
}

std::string Text(const Json& value, const std::string& field)
{
    if (!value.is_string())
        throw Refusal{Quoted(field) + " must be a text, not " + TypeName(value)};
    return value.get<std::string>();
}

// An optional field naming one of a few choices (ToneFormNamed, NoiseColorNamed); fallback
// when it is absent, as in files from before it existed.
template <class Value, class Named>
Value Choice(const Json& object, const char* name, Value fallback, Named named,
             const std::string& names)
{
    const auto it = object.find(name);
    if (it == object.end())
        return fallback;
    // named maps the text to a value or to nothing. An unknown name is refused with the list of
    // choices and the value as written, quotes included; a value that is not a text is refused by
    // Text first.
    if (const std::optional<Value> value = named(Text(*it, name)))
        return *value;
    throw Refusal{Quoted(name) + " must be one of " + names + ", not " + it->dump()};
}

// A file name: a text without NUL, which ends every name the system takes (the rest would be
// dropped, naming another file).
std::string PathText(const Json& value, const std::string& field)
{
    std::string path = Text(value, field);
    if (path.find('\0') != std::string::npos)
        throw Refusal{Quoted(field) + " holds a NUL character, which no file name holds"};
    return path;
}

// A number from 0 to a whole high.
double Decimal(const Json& value, const std::string& field, double high)
{
    if (!value.is_number())
        throw Refusal{Quoted(field) + " must be a number, not " + TypeName(value)};
    const auto number = value.get<double>();
    // The range is tested in negated form, so a value that compares false both ways, like NaN, is
    // refused too; the message prints high cut to an int.
    if (!(number >= 0.0 && number <= high))
        throw Refusal{Quoted(field) + " must be from 0 to " +
                      std::to_string(static_cast<int>(high)) + ", not " + value.dump()};
    return number;
}

// A path as written: relative to folder when it lies under it.
std::string WrittenPath(const std::string& path, const fs::path& folder)
{
    // An empty path is written empty, and ReadPath keeps it empty on the way back.
    if (path.empty())
        return path;
    std::error_code error;
    // lexically_normal folds "." and ".." parts first: with folder /m, /m/songs/../a.flac becomes
    // a.flac, while /x.flac, whose relative form is ../x.flac, is written absolute.
    const fs::path full = fs::absolute(path, error).lexically_normal();
    const fs::path relative = full.lexically_relative(folder);
    // A relative form starting with ".." lies outside folder; one inside is written by
    // generic_string with / separators.
    if (full.is_absolute() && !relative.empty() && *relative.begin() != "..")
        return relative.generic_string();
    return full.string();
}

// A path as read: relative ones are taken from folder.
std::string ReadPath(const std::string& path, const fs::path& folder)
{
    // The inverse of WrittenPath: with folder /m, "songs/a.flac" reads as /m/songs/a.flac, and an
    // absolute path is kept as written.
    if (path.empty() || fs::path(path).is_absolute())
        return path;
    return (folder / path).lexically_normal().string();
}

fs::path FolderOf(const std::string& folder)
{
    std::error_code error;
    // An empty folder, which parent_path gives for a bare file name, means the current directory;
    // when absolute fails, the folder as given is used.
    const fs::path absolute = fs::absolute(folder.empty() ? "." : folder, error);
    return (error ? fs::path(folder) : absolute).lexically_normal();
}

void ReadBeat(const Json& root, MixDocument& mix)
{
    const Json& beat = Field(root, "beat", "");
    if (!beat.is_object())
        throw Refusal{Quoted("beat") + " must be an object, not " + TypeName(beat)};
    const std::string mode = Text(Field(beat, "mode", "beat."), "beat.mode");
    // Slider mode reads only the flat beat in Hz and returns, so any points in the object are
    // neither read nor checked.
    if (mode == "slider") {
        mix.settings.beatMode = BeatMode::Slider;
        mix.settings.flatBeatHz = WholeNumber(beat, "hz", kFlatBeatSetting, "beat.");
        return;
    }
    if (mode != "graph")
        throw Refusal{Quoted("beat.mode") + " must be \"graph\" or \"slider\", not " +
                      Json(mode).dump()};
    mix.settings.beatMode = BeatMode::Graph;
    const Json& points = Field(beat, "points", "beat.");
    if (!points.is_array())
        throw Refusal{Quoted("beat.points") + " must be a list, not " + TypeName(points)};
    // Checked before reserve, so a huge list is refused without allocating for it.
    if (points.size() > static_cast<size_t>(CBeatCurve::kMaxPoints))
        throw Refusal{Quoted("beat.points") + " holds " + std::to_string(points.size()) +
                      " points; a curve holds at most " + std::to_string(CBeatCurve::kMaxPoints)};
    mix.curve.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string field = "beat.points[" + std::to_string(i) + "]";
        const Json& point = points[i];
        if (!point.is_array() || point.size() != 2)
            throw Refusal{Quoted(field) + " must be a pair [x, hz]"};
        // Each x is checked in 0..1 and each Hz in 0..kBeatScaleHz here, and y is stored as Hz /
        // kBeatScaleHz, the inverse of MixToJson's multiplication. The order rules wait for
        // CheckCurvePoints below, so a bad point is named before a broken rule.
        const double x = Decimal(point[0], field + "[0]", 1.0);
        const double hz = Decimal(point[1], field + "[1]", kBeatScaleHz);
        mix.curve.push_back({x, hz / kBeatScaleHz});
    }
    std::string rule;
    if (!CheckCurvePoints(mix.curve, rule))
        throw Refusal{Quoted("beat.points") + ": " + rule};
}

// The optional "lanes" object: each lane present as a list of [x, value] points.
void ReadLanes(const Json& root, MixDocument& mix)
{
    const auto lanes = root.find("lanes");
    if (lanes == root.end())
        return;
    if (!lanes->is_object())
        throw Refusal{Quoted("lanes") + " must be an object, not " + TypeName(*lanes)};
    // Only lane names in kLaneInfos are looked up: other keys in the object are ignored, and an
    // absent lane keeps what MixDocument holds for it.
    for (const LaneInfo& info : kLaneInfos) {
        const auto it = lanes->find(info.name);
        if (it == lanes->end())
            continue;
        const std::string field = std::string("lanes.") + info.name;
        if (!it->is_array())
            throw Refusal{Quoted(field) + " must be a list, not " + TypeName(*it)};
        if (it->size() > static_cast<size_t>(CBeatCurve::kMaxPoints))
            throw Refusal{Quoted(field) + " holds " + std::to_string(it->size()) +
                          " points; a curve holds at most " +
                          std::to_string(CBeatCurve::kMaxPoints)};
        std::vector<CurvePoint>& points = mix.lanes[static_cast<size_t>(info.lane)];
        points.reserve(it->size());
        for (size_t i = 0; i < it->size(); ++i) {
            const std::string at = field + "[" + std::to_string(i) + "]";
            const Json& point = (*it)[i];
            if (!point.is_array() || point.size() != 2)
                throw Refusal{Quoted(at) + " must be a pair [x, " + info.range.unit + "]"};
            // Values are stored as written, without the beat's Hz scaling; their ranges and order
            // are left to CheckLanePoints for that lane.
            for (const Json& part : point)
                if (!part.is_number())
                    throw Refusal{Quoted(at) + " must be a pair of numbers, not " + TypeName(part)};
            points.push_back({point[0].get<double>(), point[1].get<double>()});
        }
        std::string rule;
        if (!CheckLanePoints(info.lane, points, rule))
            throw Refusal{Quoted(field) + ": " + rule};
    }
}

// An optional decimal field in a range; fallback when it is absent.
double Ranged(const Json& root, const char* name, const DecimalRange& range, double fallback)
{
    const auto it = root.find(name);
    if (it == root.end())
        return fallback;
    if (!it->is_number())
        throw Refusal{Quoted(name) + " must be a number, not " + TypeName(*it)};
    const auto value = it->get<double>();
    if (!range.Holds(value)) {
        // %g drops trailing zeros, so whole bounds print without decimals; snprintf cuts the text
        // rather than writing past the 96 bytes.
        char text[96];
        std::snprintf(text, sizeof text, " must be from %g to %g %s, not ", range.low, range.high,
                      range.unit);
        throw Refusal{Quoted(name) + text + it->dump()};
    }
    return value;
}

// The optional fields of the output: a quality that must suit the output's format (a WAV or
// FLAC output ignores it), the title, and a loudness target with its true-peak ceiling.
void ReadOutputFields(const Json& root, MixDocument& mix)
{
    // QualityMismatch reads mix.output, so ReadDocument must read the output before calling this.
    if (const auto it = root.find("quality"); it != root.end()) {
        if (!it->is_number())
            throw Refusal{Quoted("quality") + " must be a number, not " + TypeName(*it)};
        const auto quality = it->get<double>();
        const std::string mismatch = QualityMismatch(mix.output, quality);
        if (!mismatch.empty())
            throw Refusal{Quoted("quality") + " is " + it->dump() + ", but " + mismatch};
        mix.settings.quality = quality;
    }
    if (const auto it = root.find("title"); it != root.end())
        mix.settings.title = Text(*it, "title");
    // Loudness is read only when present, so an absent one leaves loudnessLufs unset. truePeak
    // always gets a value, the default when absent, and MixToJson writes it only when it differs,
    // so a round trip keeps it.
    if (root.contains("loudness"))
        mix.settings.loudnessLufs = Ranged(root, "loudness", kLoudnessRange, 0.0);
    mix.settings.truePeakDbtp = Ranged(root, "truePeak", kTruePeakRange, kTruePeakDefault);
}

MixDocument ReadDocument(const Json& root, const fs::path& folder)
{
    if (!root.is_object())
        throw Refusal{"a mix file holds an object, not " + std::string(TypeName(root))};
    // The format is checked before any other field, so another kind of JSON object is refused on
    // its format first.
    if (Text(Field(root, "format", ""), "format") != kMixFileFormat)
        throw Refusal{Quoted("format") + " must be \"" + kMixFileFormat + "\""};
    const Json& version = Field(root, "version", "");
    if (!version.is_number_integer())
        throw Refusal{Quoted("version") + " must be a whole number, not " + TypeName(version)};
    // With low at LLONG_MIN, only a version beyond kMixFileVersion is refused here, with its own
    // message, and the test below takes the low side. An unsigned value that passed fits get<long
    // long>.
    if (!InRange(version, LLONG_MIN, kMixFileVersion))
        throw Refusal{Quoted("version") + " is " + version.dump() +
                      ": the file was written by a newer version of the program, which this "
                      "one cannot read (it reads version " +
                      std::to_string(kMixFileVersion) + ")"};
    if (version.get<long long>() < 1)
        throw Refusal{Quoted("version") + " must be 1 or more, not " + version.dump()};

    // Optional fields that are absent keep MixDocument's own defaults.
    MixDocument mix;
    const Json& playlist = Field(root, "playlist", "");
    if (!playlist.is_array())
        throw Refusal{Quoted("playlist") + " must be a list, not " + TypeName(playlist)};
    for (size_t i = 0; i < playlist.size(); ++i) {
        const std::string field = "playlist[" + std::to_string(i) + "]";
        const std::string path = PathText(playlist[i], field);
        // An empty entry is refused; relative entries are resolved against the mix file's folder.
        if (path.empty())
            throw Refusal{Quoted(field) + " is empty"};
        mix.playlist.push_back(ReadPath(path, folder));
    }
    // The output may be empty: PathText allows it and ReadPath keeps it.
    mix.output = ReadPath(PathText(Field(root, "output", ""), "output"), folder);
    mix.settings.fadeSeconds = WholeNumber(root, "fade", kFadeSetting);
    mix.settings.sound.carrierHz = WholeNumber(root, "carrier", kCarrierSetting);
    mix.settings.sound.mediumTone = Boolean(root, "mediumTone");
    mix.settings.sound.highTone = Boolean(root, "highTone");
    mix.settings.sound.minVolume = WholeNumber(root, "minVolume", kMinVolumeSetting);
    mix.settings.sound.dynamics = WholeNumber(root, "dynamics", kDynamicsSetting);
    mix.settings.sound.form =
        Choice(root, "tone", ToneForm::Binaural, ToneFormNamed, ToneFormNames(", "));
    mix.settings.sound.noise =
        Choice(root, "noise", NoiseColor::Off, NoiseColorNamed, NoiseColorNames(", "));
    // noiseLevel and musicBeatDepth are optional whole numbers: when absent they keep
    // MixDocument's values, and when present WholeNumber checks them as usual.
    if (root.contains("noiseLevel"))
        mix.settings.sound.noiseLevel = WholeNumber(root, "noiseLevel", kNoiseLevelSetting);
    mix.settings.sound.musicBeat =
        Choice(root, "musicBeat", MusicBeat::Off, MusicBeatNamed, MusicBeatNames(", "));
    if (root.contains("musicBeatDepth"))
        mix.settings.sound.musicBeatDepth =
            WholeNumber(root, "musicBeatDepth", kMusicBeatDepthSetting);
    ReadOutputFields(root, mix);
    if (root.contains("tail")) {
        const double seconds =
            Ranged(root, "tail", {0.0, static_cast<double>(kMaxMixSeconds), "seconds"}, 0.0);
        // Seconds become frames rounded to the nearest one. MixToJson writes frames / kOutputRate,
        // so multiplying back and rounding gives the same count.
        mix.settings.tailFrames = static_cast<uint32_t>(std::lround(seconds * kOutputRate));
    }
    // Beat and lanes come last, so a refusal in any earlier field is reported before one in the
    // curve.
    ReadBeat(root, mix);
    ReadLanes(root, mix);
    return mix;
}

} // namespace

bool IsMixFileName(const std::string& path)
{
    // Only the path's ending is lowered before the letter-by-letter compare, so kMixFileExtension
    // itself must be lower case. A path no longer than the extension, the bare extension included,
    // is refused.
    const std::string extension = kMixFileExtension;
    if (path.size() <= extension.size())
        return false;
    const std::string end = path.substr(path.size() - extension.size());
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != extension[i])
            return false;
    return true;
}

std::string MixToJson(const MixDocument& mix, const std::string& folder)
{
    const fs::path base = FolderOf(folder);
    OrderedJson root;
    root["format"] = kMixFileFormat;
    // The tail decides first: any tail gives kMixFileVersion. Otherwise lanes give
    // kMixFileVersionWithLanes, and a mix with neither gives kMixFileVersionWithoutLanes.
    root["version"] = mix.settings.tailFrames > 0 ? kMixFileVersion
                      : HasLanes(mix)             ? kMixFileVersionWithLanes
                                                  : kMixFileVersionWithoutLanes;
    // An empty playlist is still written as a list, which ReadDocument requires.
    root["playlist"] = OrderedJson::array();
    for (const std::string& path : mix.playlist)
        root["playlist"].push_back(WrittenPath(path, base));
    root["output"] = WrittenPath(mix.output, base);
    root["fade"] = mix.settings.fadeSeconds;
    root["carrier"] = mix.settings.sound.carrierHz;
    root["mediumTone"] = mix.settings.sound.mediumTone;
    root["highTone"] = mix.settings.sound.highTone;
    root["minVolume"] = mix.settings.sound.minVolume;
    root["dynamics"] = mix.settings.sound.dynamics;
    root["tone"] = ToneFormName(mix.settings.sound.form);
    root["noise"] = NoiseColorName(mix.settings.sound.noise);
    // noiseLevel is written even with noise off, so the level survives a round trip.
    root["noiseLevel"] = mix.settings.sound.noiseLevel;
    // Written only when on: a mix without it reads as before, in any version.
    if (mix.settings.sound.musicBeat != MusicBeat::Off) {
        root["musicBeat"] = MusicBeatName(mix.settings.sound.musicBeat);
        root["musicBeatDepth"] = mix.settings.sound.musicBeatDepth;
    }
    // These optional fields are written only when set, so reading the file back leaves them absent
    // and their defaults apply again.
    if (mix.settings.quality)
        root["quality"] = *mix.settings.quality;
    if (!mix.settings.title.empty())
        root["title"] = mix.settings.title;
    if (mix.settings.loudnessLufs)
        root["loudness"] = *mix.settings.loudnessLufs;
    if (mix.settings.truePeakDbtp != kTruePeakDefault)
        root["truePeak"] = mix.settings.truePeakDbtp;
    // Seconds; a double holds every frame count exactly, so the frames read back are these.
    if (mix.settings.tailFrames > 0)
        root["tail"] = static_cast<double>(mix.settings.tailFrames) / kOutputRate;
    OrderedJson beat;
    if (mix.settings.beatMode == BeatMode::Slider) {
        beat["mode"] = "slider";
        beat["hz"] = mix.settings.flatBeatHz;
    } else {
        beat["mode"] = "graph";
        beat["points"] = OrderedJson::array();
        // Back from y to Hz, the inverse of ReadBeat's division; a slider mix writes no points.
        for (const CurvePoint& point : mix.curve)
            beat["points"].push_back({point.x, point.y * kBeatScaleHz});
    }
    root["beat"] = beat;
    if (HasLanes(mix)) {
        OrderedJson lanes = OrderedJson::object();
        for (const LaneInfo& info : kLaneInfos) {
            const std::vector<CurvePoint>& points = mix.lanes[static_cast<size_t>(info.lane)];
            // Empty lanes are skipped; HasLanes made sure at least one is written.
            if (points.empty())
                continue;
            OrderedJson list = OrderedJson::array();
            for (const CurvePoint& point : points)
                list.push_back({point.x, point.y});
            lanes[info.name] = list;
        }
        root["lanes"] = lanes;
    }
    // OrderedJson keeps the fields in the order set above. dump throws on text that is not valid
    // UTF-8, which WriteMixText catches.
    return root.dump(2) + "\n";
}

bool MixFromJson(const std::string& text, const std::string& folder, MixDocument& out,
                 std::string& error)
{
    Json root;
    JsonFieldTracker tracker;
    // A parse error at byte 11 of a 10-byte text lies past its end, so it reads as a file cut
    // short.
    try {
        // std::ref hands the parser this tracker rather than a copy, so its position can still be
        // read in the catch below.
        root = Json::parse(text, std::ref(tracker));
    } catch (const Json::parse_error& parseError) {
        // The end of the input counts as one byte past the last: an error at the last byte
        // itself is a wrong byte, not a file cut short.
        error = parseError.byte > text.size()
                    ? "the file ends too early (is it cut short?)"
                    : "not a mix file: not JSON (at byte " + std::to_string(parseError.byte) + ")";
        return false;
    } catch (const Json::out_of_range&) {
        // A number beyond a double's range (1e400, a 400-digit whole number), in any field,
        // even one that is ignored.
        const std::string field = tracker.Field();
        // An empty field means no object or list was open: the whole text is that one number.
        error = field.empty() ? "a mix file holds an object, not a number too large to read"
                              : Quoted(field) + " is a number too large to read";
        return false;
    }
    try {
        // out is assigned only after the whole document is read, so a refusal leaves it untouched.
        out = ReadDocument(root, FolderOf(folder));
    } catch (const Refusal& refusal) {
        error = refusal.text;
        return false;
    }
    return true;
}

bool ReadMixFileText(const std::string& path, std::string& text, std::string& error,
                     bool followLinks)
{
    // Opened without blocking and only as a regular file: a pipe would wait for a writer, a
    // device (/dev/zero) never ends.
    CPlatformFile file;
    // On failure GetError gives the reason as an errno value.
    if (file.OpenRead(path, followLinks) != 0) {
        const int failure = file.GetError();
        // The file's own absence, not its folder's: reading names the file.
        error = path + ": " + (failure == ENOENT ? "no such file" : FileErrorText(failure));
        return false;
    }
    const int64_t size = file.GetSize();
    // The size is checked before the buffer is made, so a large file costs no memory; a negative
    // size gets the same text.
    if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxFileBytes) {
        error = path + ": too large for a mix file";
        return false;
    }
    std::string read(static_cast<size_t>(size), '\0');
    // Read may return fewer bytes than asked, and the text is cut to the count read. A failure
    // with no error code is reported as EIO.
    const int64_t count = file.Read(read.data(), size);
    if (count < 0) {
        error = path + ": " + FileErrorText(file.GetError() != 0 ? file.GetError() : EIO);
        return false;
    }
    read.resize(static_cast<size_t>(count));
    text = std::move(read);
    return true;
}

bool ReadMixFile(const std::string& path, MixDocument& out, std::string& error)
{
    std::string text;
    if (!ReadMixFileText(path, text, error))
        return false;
    // Relative paths in the file are taken from the mix file's own folder, and every error gets
    // the path in front.
    if (!MixFromJson(text, fs::path(path).parent_path().string(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WriteMixFile(const std::string& path, const MixDocument& mix, std::string& error)
{
    // The text is built inside WriteMixText, where a UTF-8 failure in dump is caught.
    return WriteMixText(
        path, [&] { return MixToJson(mix, fs::path(path).parent_path().string()); }, error);
}

bool WriteMixText(const std::string& path, const std::function<std::string()>& makeText,
                  std::string& error, bool followLinks)
{
    std::string text;
    try {
        text = makeText();
    } catch (const nlohmann::json::exception&) {
        // JSON text is UTF-8; a name that is not cannot be written as it is.
        error = path + ": a file name in the mix is not UTF-8 text";
        return false;
    }
    // WriteWholeFile returns 0 on success and an error number otherwise.
    const int failure = WriteWholeFile(path, text, followLinks);
    if (failure != 0) {
        error = path + ": " + FileErrorText(failure);
        return false;
    }
    return true;
}

bool OutputIsMixFile(const std::string& output, const std::string& mixPath)
{
    return NamesSameFile(output, mixPath);
}

void BuildMixCurve(const MixDocument& mix, CBeatCurve& curve)
{
    // A slider mix, or a graph mix with fewer than two points, gets a flat curve at the slider's
    // level. Otherwise the points go to BuildCurveFromPoints; a mix read by ReadBeat has already
    // passed them through CheckCurvePoints.
    if (mix.settings.beatMode == BeatMode::Slider || mix.curve.size() < 2)
        curve.SetConstant(FlatBeatLevel(mix.settings.flatBeatHz));
    else
        BuildCurveFromPoints(mix.curve, curve);
}

bool HasLanes(const MixDocument& mix)
{
    // True when any lane holds a point. In MixToJson both the version chosen and whether a lanes
    // object is written depend on it.
    for (const std::vector<CurvePoint>& points : mix.lanes)
        if (!points.empty())
            return true;
    return false;
}
