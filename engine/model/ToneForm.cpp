/*
 * Three tables pair each enum value with its lower-case name, and three generic helpers walk any
 * of them: value to name, name to value with letter case ignored, and all names joined. Each
 * public function only picks a table and a helper, so a pair added to a table reaches every
 * direction at once.
 */
#include "engine/model/ToneForm.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

// A table's order is the order NamesIn lists its names in, and its first pair is NameIn's
// fallback.
constexpr std::array<std::pair<ToneForm, const char*>, 3> kForms = {{
    {ToneForm::Binaural, "binaural"},
    {ToneForm::Monaural, "monaural"},
    {ToneForm::Isochronic, "isochronic"},
}};

constexpr std::array<std::pair<NoiseColor, const char*>, 4> kColors = {{
    {NoiseColor::Off, "off"},
    {NoiseColor::White, "white"},
    {NoiseColor::Pink, "pink"},
    {NoiseColor::Brown, "brown"},
}};

constexpr std::array<std::pair<MusicBeat, const char*>, 4> kMusicBeats = {{
    {MusicBeat::Off, "off"},
    {MusicBeat::Pulse, "pulse"},
    {MusicBeat::Swell, "swell"},
    {MusicBeat::Shift, "shift"},
}};

bool SameLetters(std::string_view a, std::string_view b)
{
    // std::ranges::equal also compares lengths, so "pinkish" never matches "pink"; the cast to
    // unsigned char keeps tolower defined for bytes above 127.
    return std::ranges::equal(a, b, [](char p, char q) {
        return std::tolower(static_cast<unsigned char>(p)) ==
               std::tolower(static_cast<unsigned char>(q));
    });
}

template <class Table, class Value> const char* NameIn(const Table& table, Value value)
{
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    // A value found in no table, such as one cast from an out-of-range int, gets the first name
    // ("binaural" or "off") rather than a null.
    return table.front().second;
}

template <class Table>
auto ValueIn(const Table& table, std::string_view name)
    -> std::optional<typename Table::value_type::first_type>
{
    // The first case-insensitive match wins: "WHITE" gives NoiseColor::White.
    for (const auto& [v, n] : table)
        if (SameLetters(n, name))
            return v;
    return std::nullopt;
}

template <class Table> std::string NamesIn(const Table& table, std::string_view sep)
{
    std::string names;
    for (const auto& [v, name] : table) {
        // The separator goes only between names: with ", " the forms read "binaural, monaural,
        // isochronic".
        if (!names.empty())
            names += sep;
        names += name;
    }
    return names;
}

} // namespace

const char* ToneFormName(ToneForm form)
{
    return NameIn(kForms, form);
}

std::optional<ToneForm> ToneFormNamed(std::string_view name)
{
    return ValueIn(kForms, name);
}

const char* NoiseColorName(NoiseColor color)
{
    return NameIn(kColors, color);
}

std::optional<NoiseColor> NoiseColorNamed(std::string_view name)
{
    return ValueIn(kColors, name);
}

std::string ToneFormNames(std::string_view sep)
{
    return NamesIn(kForms, sep);
}

std::string NoiseColorNames(std::string_view sep)
{
    return NamesIn(kColors, sep);
}

const char* MusicBeatName(MusicBeat beat)
{
    return NameIn(kMusicBeats, beat);
}

std::optional<MusicBeat> MusicBeatNamed(std::string_view name)
{
    return ValueIn(kMusicBeats, name);
}

std::string MusicBeatNames(std::string_view sep)
{
    return NamesIn(kMusicBeats, sep);
}
