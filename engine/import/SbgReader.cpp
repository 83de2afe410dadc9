/*
 * Reads an SBaGen schedule text into an ImportedSchedule in three passes that share the reader's
 * members. Read strips comments and blank lines, reads option lines and definitions of tone-sets
 * and blocks at once, and stores time lines. Only after that are the time lines expanded, blocks
 * called recursively, into moments with absolute seconds, because a time line may name a set
 * defined below it. Build then picks one tone and one noise colour per set and turns the moments
 * into step or slide points for the beat and lanes. Refusals end the read with an error; parts
 * left out are noted in the account.
 */
#include "engine/import/SbgReader.h"

#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// Seconds in a day: the range of a clock time, the step added when a clock time wraps past
// midnight, and the most a schedule may run past its start.
constexpr int64_t kDaySeconds = 24 * 3600;

// A refusal on its way out: the line (0: the whole file) and why.
struct Refusal
{
    int line;
    std::string text;
};

std::string Trim(const std::string& text)
{
    // A carriage return is trimmed too, so Windows line ends leave nothing behind after getline.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& text)
{
    // Splits on any whitespace, so runs of blanks give no empty words.
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The length of the name that text starts with (a letter, then letters, digits, _ and -).
size_t NameLength(const std::string& text)
{
    // Example: 'alpha-1: 200/10' gives 7, while '00:10 alpha' gives 0, so a line starting with a
    // digit is never taken for a definition.
    if (text.empty() || !IsNameStart(text[0]))
        return 0;
    size_t n = 1;
    while (n < text.size() && IsNameChar(text[n]))
        ++n;
    return n;
}

// A decimal number of at least 0 at text[at], moving at past it.
bool Number(const std::string& text, size_t& at, double& value)
{
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    // Only a digit or '.' may start the number, so signs are never read; a '+' or '-' after a
    // carrier is left for the caller to read as the beat's sign.
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.'))
        return false;
    // Fixed format refuses exponents, so in '1e3' only the '1' is read and at stops at the 'e',
    // leaving the caller's end-of-item check to fail.
    const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || !std::isfinite(value) || value < 0.0)
        return false;
    at = static_cast<size_t>(result.ptr - text.data());
    return true;
}

// hh:mm or hh:mm:ss as seconds; false when text is no such time.
bool ClockSeconds(const std::string& text, int64_t& seconds)
{
    // Up to three colon-separated fields of at most six digits each; hours have no upper bound
    // here. '25:00' gives 90000, '1:2:3' gives 3723, while '10' and '10:' fail.
    int64_t fields[3] = {0, 0, 0};
    int count = 0;
    size_t at = 0;
    while (count < 3) {
        const size_t start = at;
        int64_t field = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6)
            field = field * 10 + (text[at++] - '0');
        if (at == start)
            return false;
        fields[count++] = field;
        if (at == text.size())
            break;
        if (text[at] != ':')
            return false;
        ++at;
    }
    // A fourth field, as in '1:2:3:4', leaves text unread and fails, as do minutes or seconds of
    // 60 or more.
    if (at != text.size() || count < 2 || fields[1] >= 60 || fields[2] >= 60)
        return false;
    seconds = fields[0] * 3600 + fields[1] * 60 + fields[2];
    return true;
}

std::string SecondsText(int64_t seconds)
{
    // Capped at 1 << 30 seconds before the cast to int.
    return FormatHMS(static_cast<int>(std::min<int64_t>(seconds, 1 << 30)));
}

std::string Amp(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// Resets every member by assigning a fresh reader, so one reader can be used again; out is
// replaced only on success.
bool SbgReader::Read(const std::string& text, const std::string& folder, ImportedSchedule& out,
                     std::string& error)
{
    *this = SbgReader();
    ImportedSchedule schedule;
    try {
        if (text.size() > kMaxBytes)
            throw Refusal{0, "too large for an SBaGen schedule"};
        // A NUL byte marks input that is not text, refused before any line is looked at.
        if (text.find('\0') != std::string::npos)
            throw Refusal{0, "not an SBaGen schedule: it holds bytes that are not text"};
        std::vector<Line> lines;
        std::istringstream in(text);
        std::string raw;
        // Numbers count every line, blank and comment lines included, so refusals point at the
        // file's own lines. '#' starts a comment anywhere on a line, and only non-empty bodies are
        // kept.
        for (int number = 1; std::getline(in, raw); ++number) {
            const size_t hash = raw.find('#');
            const std::string body = Trim(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (!body.empty())
                lines.push_back({number, body});
        }
        // Definitions and options are read at once, while time lines are only stored, since they
        // may name sets or blocks defined further down.
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            const size_t name = NameLength(line.text);
            const size_t colon = line.text.find_first_not_of(" \t", name);
            // A name, optional blanks, then ':' make a definition, as in 'alpha: 200+10/40' or 'b1
            // : {'. Names start with a letter, so clock times never match this branch.
            if (name > 0 && colon != std::string::npos && line.text[colon] == ':') {
                // i is passed by reference: a block definition moves it to its '}', and the loop's
                // ++i resumes after it.
                ReadDefinition(line, line.text.substr(0, name), Trim(line.text.substr(colon + 1)),
                               i, lines);
            } else if (line.text[0] == '-') {
                ReadOption(line, folder, schedule);
            } else if ((line.text[0] >= '0' && line.text[0] <= '9') || line.text[0] == '+' ||
                       line.text.rfind("NOW", 0) == 0) {
                m_timeLines.push_back(line);
            } else if (line.text == "}") {
                throw Refusal{line.number, "a '}' with no block open"};
            } else {
                throw Refusal{line.number, "not a line of an SBaGen schedule: '" + line.text +
                                               "' (an option, a tone-set, a block or a time "
                                               "line)"};
            }
        }
        // Expanded in file order once every definition is known.
        for (const Line& line : m_timeLines)
            ReadTimeLine(line, 0, false, 0);
        Build(schedule);
    } catch (const Refusal& refusal) {
        error = refusal.line > 0 ? "line " + std::to_string(refusal.line) + ": " + refusal.text
                                 : refusal.text;
        return false;
    }
    out = std::move(schedule);
    return true;
}

void SbgReader::ReadOption(const Line& line, const std::string& folder, ImportedSchedule& out)
{
    const std::vector<std::string> words = Words(line.text);
    // Options may be bundled: '-SE' sets both. A valued letter takes the rest of its word
    // ('-mfile.mp3') or, if none, the next word ('-m file.mp3').
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string& word = words[w];
        if (word.size() < 2 || word[0] != '-')
            throw Refusal{line.number, "'" + word +
                                           "' is no option (an option line holds only "
                                           "options and their values)"};
        for (size_t c = 1; c < word.size(); ++c) {
            const char letter = word[c];
            const std::string option = std::string("-") + letter;
            // The options that take a value take the rest of the word, or the next word.
            const std::string valued = "mLTVwrbRFcoqip";
            std::string value;
            if (valued.find(letter) != std::string::npos) {
                if (c + 1 < word.size())
                    value = word.substr(c + 1);
                else if (w + 1 < words.size())
                    value = words[++w];
                else
                    throw Refusal{line.number, option + " needs a value"};
                // After a valued letter the rest of the word is its value, so c jumps to the end
                // and no later letter of that word is read as an option.
                c = word.size();
            }
            switch (letter) {
            case 'S':
                break; // the mix starts at the schedule's first time line in any case
            case 'E':
                // Build reads this to decide whether to note that the last tone-set would play on.
                m_end = true;
                break;
            case 'm': {
                std::filesystem::path path(value);
                // Relative paths are taken from the schedule's folder, then normalised; each -m
                // adds one file in order.
                if (path.is_relative())
                    path = std::filesystem::path(folder) / path;
                out.music.push_back(path.lexically_normal().string());
                // The first -m line is kept for the note made when no tone-set mixes the music.
                m_musicLine = m_musicLine != 0 ? m_musicLine : line.number;
                break;
            }
            case 'i':
            case 'p':
                m_account.Leave(line.number,
                                option + ": " +
                                    (letter == 'p' ? "a built-in program of SBaGen's"
                                                   : "a tone-set given on the command line") +
                                    " has no counterpart here; the file's own time lines are the "
                                    "schedule");
                return; // its words are the rest of the line
            case 'w':
                if (value != "sine")
                    m_account.Leave(line.number, "-w " + value +
                                                     ": a waveform other than sine; the tone here "
                                                     "is a sine");
                break;
            case 'V':
                m_account.Leave(line.number, "-V " + value +
                                                 ": a global volume; the mix's level comes from "
                                                 "its music and the tone's settings here");
                break;
            case 'L':
            case 'T':
                m_account.Leave(line.number, option + " " + value +
                                                 ": a clock start or a length of output; the mix "
                                                 "runs from the schedule's first time line to its "
                                                 "last");
                break;
            case 'Q':
            case 'D':
                m_account.Leave(line.number, option + ": SBaGen's own display");
                break;
            // Letters not handled above are only noted, never refused.
            default:
                m_account.Leave(line.number, option + (value.empty() ? "" : " " + value) +
                                                 ": a setting of SBaGen's output or player, with "
                                                 "no counterpart here");
                break;
            }
        }
    }
}

void SbgReader::ReadDefinition(const Line& line, const std::string& name, const std::string& body,
                               size_t& next, const std::vector<Line>& lines)
{
    // Tone-sets and blocks share one set of names, so a name used by either is refused a second
    // time.
    if (m_sets.count(name) != 0 || m_blocks.count(name) != 0)
        throw Refusal{line.number, "'" + name + "' is defined twice"};
    // A block is exactly 'name: {'; its lines up to the next bare '}' are kept raw and read as
    // time lines only when a time line calls the block.
    if (body == "{") {
        Block block;
        block.line = line.number;
        // next is the caller's index, so on return it points at the '}'.
        for (++next; next < lines.size() && lines[next].text != "}"; ++next) {
            const std::string& text = lines[next].text;
            // Any '{' inside a block is refused, so block definitions never nest.
            if (text.find('{') != std::string::npos)
                throw Refusal{lines[next].number, "a block is defined inside block '" + name + "'"};
            block.lines.push_back(lines[next]);
        }
        // Running out of lines means the block was never closed; the refusal points at its opening
        // line.
        if (next == lines.size())
            throw Refusal{line.number, "block '" + name + "' has no closing '}'"};
        m_blocks[name] = std::move(block);
        return;
    }
    // waveNN: a user-defined waveform, a list of samples rather than tones.
    if (name.size() == 6 && name.rfind("wave", 0) == 0 &&
        std::isdigit(static_cast<unsigned char>(name[4])) &&
        std::isdigit(static_cast<unsigned char>(name[5]))) {
        m_account.Leave(line.number, name + ": a waveform of your own; the tone here is a sine");
        return;
    }
    m_sets[name] = ReadToneSet(line, body);
}

SbgReader::ToneSet SbgReader::ReadToneSet(const Line& line, const std::string& body) const
{
    ToneSet set;
    set.line = line.number;
    const std::vector<std::string> items = Words(body);
    // '-' is the way to write silence: an empty body is refused, while '-' alone gives a set with
    // no tones.
    if (items.empty())
        throw Refusal{line.number, "the tone-set holds no tone (write '-' for silence)"};
    for (const std::string& item : items) {
        if (item == "-")
            continue;
        std::string rest = item;
        std::string waveform;
        // An optional waveform prefix is cut off: 'square:200+10/30' leaves '200+10/30' with
        // waveform 'square'. The length minus 1 drops the colon.
        for (const char* wave : {"sine:", "square:", "triangle:", "sawtooth:"}) {
            if (rest.rfind(wave, 0) == 0) {
                waveform = std::string(wave, std::char_traits<char>::length(wave) - 1);
                rest = rest.substr(waveform.size() + 1);
                break;
            }
        }
        // Needs '/' at at, then a number that ends the item: in 'pink/40' with at 4 it gives 40,
        // while 'pink/40x' and 'pink40' are refused.
        const auto amplitude = [&](size_t at) {
            double amp = 0.0;
            if (at >= rest.size() || rest[at] != '/' || !Number(rest, ++at, amp) ||
                at != rest.size())
                throw Refusal{line.number, "'" + item +
                                               "' is no tone: the amplitude after '/' "
                                               "is missing or not a number"};
            return amp;
        };
        bool known = false;
        // A colour given twice keeps its larger amplitude, and the last item's text for notes.
        for (const NoiseColor colour : {NoiseColor::Pink, NoiseColor::White, NoiseColor::Brown}) {
            const std::string word = std::string(NoiseColorName(colour));
            if (rest.rfind(word + "/", 0) == 0) {
                set.noise[colour] = std::max(set.noise[colour], amplitude(word.size()));
                set.noiseItem[colour] = item;
                known = true;
            }
        }
        if (known)
            continue;
        // mix/A gives the music's level; a later mix item replaces an earlier one.
        if (rest.rfind("mix/", 0) == 0) {
            set.mix = amplitude(3);
            set.hasMix = true;
            continue;
        }
        bool effect = false;
        // Effects are known only by prefix and need a '/' somewhere, but their values are not
        // read; each becomes a note that Build writes at the set's line.
        for (const char* name : {"bell", "spin:", "bspin:", "wspin:", "mixspin:", "mixpulse:"})
            effect = effect || rest.rfind(name, 0) == 0;
        if (effect) {
            if (rest.find('/') == std::string::npos)
                throw Refusal{line.number, "'" + item + "' is no tone: it has no '/' amplitude"};
            set.dropped.push_back(item + ": a spin, pulse or bell effect, which has no "
                                         "counterpart here");
            continue;
        }
        if (rest.size() > 7 && rest.rfind("wave", 0) == 0 && rest[6] == ':') {
            set.dropped.push_back(item + ": a tone on a waveform of your own; left out");
            continue;
        }
        Tone tone;
        tone.item = item;
        // The tone here is always a sine, so only other waveforms are remembered for a note.
        tone.waveform = waveform == "sine" ? std::string() : waveform;
        size_t at = 0;
        // The carrier must be above 0, so '0/10' is refused.
        if (!Number(rest, at, tone.carrier) || tone.carrier <= 0.0)
            throw Refusal{line.number, "'" + item +
                                           "' is no tone (pink/A, white/A, brown/A, "
                                           "mix/A, C+B/A, C-B/A, C@B/A or C/A)"};
        // '+' or '-' after the carrier gives a beat and which ear is higher, '@' an isochronic
        // pulse. Example: '200+10/30' gives carrier 200, beat 10, higherLeft and amplitude 30.
        if (at < rest.size() && (rest[at] == '+' || rest[at] == '-' || rest[at] == '@')) {
            tone.isochronic = rest[at] == '@';
            tone.higherLeft = rest[at] == '+';
            ++at;
            if (!Number(rest, at, tone.beat))
                throw Refusal{line.number,
                              "'" + item + "' is no tone: the beat is missing or not a number"};
        }
        tone.amp = amplitude(at);
        set.tones.push_back(tone);
    }
    return set;
}

void SbgReader::ReadTimeLine(const Line& line, int64_t offset, bool inBlock, int depth)
{
    // Once a line lies past a day, every later line, from the file or from a block, is skipped.
    if (m_ended)
        return;
    // Every line expanded counts, so that blocks of empty blocks cannot run on for ever.
    if (++m_expanded > kMaxTimeLines)
        throw Refusal{0, "the schedule holds more than " + std::to_string(kMaxTimeLines) +
                             " time lines once its blocks are expanded"};
    std::vector<std::string> words = Words(line.text);
    // The time: an absolute part (a clock time or NOW) and relative parts, joined by '+'.
    const std::string item = words[0];
    const auto bad = [&] {
        return Refusal{line.number, "'" + item +
                                        "' is no time (hh:mm, hh:mm:ss, NOW, +hh:mm "
                                        "and sums of them such as NOW+00:10)"};
    };
    // Splitting on '+': 'NOW+00:10' gives 'NOW' and '00:10', while '+00:10' gives an empty first
    // part, which marks a relative time.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t plus = item.find('+', start);
        parts.push_back(item.substr(start, plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    const bool absolute = !parts[0].empty();
    if (absolute && inBlock)
        throw Refusal{line.number, "a time in a block is relative (+hh:mm), not '" + item + "'"};
    int64_t seconds = 0;
    if (absolute) {
        int64_t clock = 0;
        if (parts[0] == "NOW") {
            // NOW is the schedule's start: the first time line's time.
            clock = m_moments.empty() ? 0 : m_moments.front().seconds;
        } else if (!ClockSeconds(parts[0], clock) || clock >= kDaySeconds) {
            throw bad();
        } else {
            // A clock time earlier than the line before it is on the next day.
            const int64_t previous = m_moments.empty() ? clock : m_moments.back().seconds;
            // Example: lines at 23:00 then 01:00 give 82800, then 3600 + 86400 = 90000.
            while (clock < previous)
                clock += kDaySeconds;
        }
        m_lastAbsolute = clock;
    }
    // Outside a block, relative parts add to the last absolute time, not to the line before:
    // '22:00 a', '+00:10 b', '+00:20 c' give 22:10 and 22:20. Inside a block the calling line's
    // time is the base.
    seconds = inBlock ? offset : m_lastAbsolute;
    for (size_t p = 1; p < parts.size(); ++p) {
        int64_t relative = 0;
        if (!ClockSeconds(parts[p], relative))
            throw bad();
        seconds += relative;
    }
    // Checked against the last stored moment; an equal time is allowed.
    if (!m_moments.empty() && seconds < m_moments.back().seconds)
        throw Refusal{line.number,
                      item + " comes before the time line above it (at " +
                          SecondsText(m_moments.back().seconds - m_moments.front().seconds) +
                          " of the schedule): time lines go in order"};
    // Measured from the first moment, so a schedule spans at most a day and the lines past that
    // are dropped, not refused.
    if (!m_moments.empty() && seconds - m_moments.front().seconds > kDaySeconds) {
        m_account.Leave(line.number,
                        item + " lies more than a day after the schedule's start (a clock time "
                               "that wraps past midnight a second time): this line and those "
                               "after it are left out");
        m_ended = true;
        return;
    }
    words.erase(words.begin());
    if (words.empty())
        throw Refusal{line.number, "the time line names no tone-set or block"};
    // '-' in both fade fields means no fade.
    Moment moment{line.number, seconds, std::string(), false, '-', '-'};
    const std::string& first = words[0];
    // An optional two-character fade: the first character from '<-=', the second from '>-=', as in
    // '<>' or '=-'.
    if (first.size() == 2 && std::string("<-=").find(first[0]) != std::string::npos &&
        std::string(">-=").find(first[1]) != std::string::npos) {
        moment.fadeIn = first[0];
        moment.fadeOut = first[1];
        words.erase(words.begin());
    }
    // A trailing '->' marks a straight slide from this moment's values to the next moment's.
    if (!words.empty() && words.back() == "->") {
        moment.slide = true;
        words.pop_back();
    }
    if (words.size() != 1)
        throw Refusal{line.number,
                      "a time line is: time [fade] name [->], not '" + line.text + "'"};
    moment.set = words[0];
    // A block expands in place: each of its lines is read with this line's time as its base.
    if (const auto block = m_blocks.find(moment.set); block != m_blocks.end()) {
        if (moment.slide || moment.fadeIn != '-' || moment.fadeOut != '-')
            throw Refusal{line.number, "a block is called with a time alone, without a fade or ->"};
        // m_calls is the chain of blocks being expanded, by definition line; a block already in
        // it, or a chain at kMaxDepth, is refused as recursion.
        if (depth >= kMaxDepth || std::count(m_calls.begin(), m_calls.end(), block->second.line))
            throw Refusal{line.number, "block '" + moment.set + "' calls itself"};
        m_calls.push_back(block->second.line);
        for (const Line& inner : block->second.lines)
            ReadTimeLine(inner, seconds, true, depth + 1);
        m_calls.pop_back();
        return;
    }
    // Names are resolved only here, after every definition has been read.
    if (m_sets.count(moment.set) == 0)
        throw Refusal{line.number, "no tone-set or block is named '" + moment.set + "'"};
    m_moments.push_back(moment);
}

void SbgReader::Build(ImportedSchedule& out)
{
    // Two moments at least, so the schedule has a start and an end to give its length.
    if (m_moments.size() < 2)
        throw Refusal{0, "the schedule needs two time lines at least: where it starts and where "
                         "it ends"};
    const int64_t first = m_moments.front().seconds;
    const int64_t length = m_moments.back().seconds - first;
    if (length <= 0)
        throw Refusal{m_moments.back().line, "the schedule lasts no time: its last time line is "
                                             "at its first one's time"};
    const ToneSet& last = m_sets.at(m_moments.back().set);
    // A set with no tone, no noise and no mix, as '-' gives, counts as silence.
    const bool lastSilent = last.tones.empty() && last.noise.empty() && !last.hasMix;
    if (!m_end && !lastSilent)
        m_account.Leave(m_moments.back().line,
                        "without -E SBaGen would play '" + m_moments.back().set +
                            "' on until stopped; the mix ends at this last time line");

    // Each set as it is heard: the loudest tone kept, one noise colour, and the parts left out
    // said at the set's line. Only the sets the schedule plays are looked at.
    struct Heard
    {
        bool tone = false;
        double left = 0.0; // the lower of the two ears' tones: the carrier here
        double beat = 0.0;
        // The kept tone's amplitude as a percent of the loudest tone in the schedule.
        double amp = 0.0;
        double noise = 0.0;
        double mix = 0.0;
    };
    // Each played name appears once, so each set's notes are made once however often it plays.
    std::map<std::string, const ToneSet*> used;
    for (const Moment& moment : m_moments)
        used[moment.set] = &m_sets.at(moment.set);
    // The form: the first tone's; the noise colour: the loudest one anywhere.
    bool formChosen = false;
    bool isochronic = false;
    NoiseColor colour = NoiseColor::Off;
    double loudestNoise = -1.0;
    double loudestTone = 0.0;
    bool anyMix = false;
    // Moments are walked in time order, so the form comes from the first tone heard. The noise
    // colour is the one with the loudest amplitude anywhere, and a tie keeps the one found first.
    for (const Moment& moment : m_moments) {
        const ToneSet& set = *used[moment.set];
        for (const Tone& tone : set.tones) {
            if (!formChosen) {
                isochronic = tone.isochronic;
                formChosen = true;
            }
            loudestTone = std::max(loudestTone, tone.amp);
        }
        for (const auto& [noiseColour, amp] : set.noise) {
            if (amp > loudestNoise) {
                loudestNoise = amp;
                colour = noiseColour;
            }
        }
        anyMix = anyMix || set.hasMix;
    }
    if (!formChosen)
        throw Refusal{0, "the schedule plays no tone (C+B/A, C-B/A, C@B/A or C/A)"};
    if (loudestTone <= 0.0)
        throw Refusal{0, "every tone of the schedule has an amplitude of 0"};

    std::map<std::string, Heard> heard;
    for (const auto& [name, setPointer] : used) {
        const ToneSet& set = *setPointer;
        Heard h;
        for (const std::string& dropped : set.dropped)
            m_account.Leave(set.line, dropped);
        const Tone* kept = nullptr;
        // The loudest tone of a set is kept; on a tie the first listed stays.
        for (const Tone& tone : set.tones)
            if (kept == nullptr || tone.amp > kept->amp)
                kept = &tone;
        for (const Tone& tone : set.tones)
            if (&tone != kept)
                m_account.Leave(set.line, tone.item + ": a second tone beyond the one kept (" +
                                              kept->item + ", the loudest)");
        if (kept != nullptr) {
            if (!kept->waveform.empty())
                m_account.Leave(set.line, kept->item + ": a " + kept->waveform +
                                              " wave; the tone here is a sine");
            if (kept->isochronic != isochronic)
                m_account.Leave(set.line, kept->item + ": " +
                                              (kept->isochronic ? "an isochronic" : "a binaural") +
                                              " tone in a schedule whose first tone is " +
                                              (isochronic ? "isochronic" : "binaural") +
                                              "; played as the mix's one form");
            if (kept->higherLeft && kept->beat > 0.0 && !isochronic)
                m_account.Leave(set.line, kept->item +
                                              ": the higher tone was in the left ear; here it is "
                                              "in the right (the pair of frequencies is kept)");
            h.tone = true;
            h.beat = kept->beat;
            // Binaural: the carrier here is the lower tone, carrier minus half the beat, so
            // '200+10/30' gives 195. Isochronic keeps 200.
            h.left = isochronic ? kept->carrier : kept->carrier - kept->beat / 2.0;
            // Example: tones of amplitude 20 and 40 across the schedule give 50 and 100.
            h.amp = kept->amp / loudestTone * 100.0;
            const DecimalRange& carrierRange = InfoOf(Lane::Carrier).range;
            if (!carrierRange.Holds(h.left)) {
                const double asked = h.left;
                h.left = std::clamp(h.left, carrierRange.low, carrierRange.high);
                m_account.Leave(set.line, kept->item + ": a carrier of " + Amp(asked) +
                                              " Hz is beyond 20 to 1000 Hz; brought to " +
                                              Amp(h.left) + " Hz");
            }
            if (h.beat > kBeatScaleHz) {
                m_account.Leave(set.line, kept->item + ": a beat beyond 30 Hz; brought to 30 Hz");
                h.beat = kBeatScaleHz;
            }
        }
        for (const auto& [noiseColour, amp] : set.noise) {
            if (noiseColour != colour) {
                m_account.Leave(set.line, set.noiseItem.at(noiseColour) +
                                              ": a second noise colour; the mix has one noise, " +
                                              NoiseColorName(colour));
                continue;
            }
            if (amp <= 0.0)
                continue;
            // The noise is a share of the tone's level, so a set whose tone is absent or silent
            // can carry no noise.
            if (!h.tone || h.amp <= 0.0) {
                m_account.Leave(set.line, set.noiseItem.at(noiseColour) +
                                              ": noise without a tone; the noise here lies under "
                                              "the tone and is silent with it");
                continue;
            }
            // kept is set whenever h.tone is true. Example: pink/10 under a kept tone at /40 gives
            // 25, and pink/60 gives 150, which is capped at 100.
            const double share = amp / kept->amp * 100.0;
            if (share > 100.0)
                m_account.Leave(set.line, set.noiseItem.at(noiseColour) +
                                              ": louder than the tone; the noise here is at most "
                                              "as loud as the tone");
            h.noise = std::min(share, 100.0);
        }
        if (set.hasMix && out.music.empty())
            m_account.Leave(set.line, "mix/" + Amp(set.mix) + ": no music (-m) to mix");
        // mix/ values above 100 are capped.
        h.mix = std::min(set.mix, 100.0);
        heard[name] = h;
    }
    if (!out.music.empty() && !anyMix)
        m_account.Leave(m_musicLine, "no tone-set plays the music (mix/); it plays here at its "
                                     "full level");

    // A set without a tone keeps the frequencies around it: the last ones heard, or the first
    // ones to come.
    std::vector<Heard> at;
    // One Heard per moment in time order, the source of every curve below.
    for (const Moment& moment : m_moments)
        at.push_back(heard[moment.set]);
    // A toneless moment borrows carrier and beat from the nearest earlier moment with a tone, else
    // from the nearest later one, so silence makes no frequency jump: sets at 200 and 300 with a
    // '-' between keep 200 across it. Its level stays 0. A tone was checked to exist above, so a
    // source is always found.
    for (size_t i = 0; i < at.size(); ++i) {
        if (at[i].tone)
            continue;
        size_t from = i;
        while (from > 0 && !at[from].tone)
            --from;
        if (!at[from].tone)
            while (from + 1 < at.size() && !at[from].tone)
                ++from;
        at[i].left = at[from].left;
        at[i].beat = at[from].beat;
    }

    // The points: a step at each line's time, or a straight slide to it from a line with ->.
    int slides = 0;
    int steps = 0;
    // Each moment gives a point at its frame. When the moment before has no '->', that moment's
    // value is first repeated at this frame, which makes a step. With '->' only the new value is
    // added, so the curve runs straight from the earlier point. Example: a 10 Hz set at 0 s with
    // '->', then a 4 Hz set at 60 s, slides from 10 to 4.
    const auto points = [&](double Heard::*value) {
        std::vector<TimedPoint> line;
        for (size_t i = 0; i < m_moments.size(); ++i) {
            // Whole seconds times the output rate, so frames are exact.
            const uint64_t frame =
                static_cast<uint64_t>(m_moments[i].seconds - first) * uint64_t{kOutputRate};
            if (i > 0 && !m_moments[i - 1].slide)
                line.push_back({frame, at[i - 1].*value});
            line.push_back({frame, at[i].*value});
        }
        return TidyPoints(line);
    };
    // The last moment is skipped, as nothing follows it to step or slide to.
    for (size_t i = 0; i + 1 < m_moments.size(); ++i) {
        const Moment& moment = m_moments[i];
        if (!moment.slide) {
            ++steps;
            continue;
        }
        ++slides;
        // A fade out on the sliding line, or a fade in on the next, is noted, since a slide plays
        // no silence between the two.
        if (moment.fadeOut == '>' || m_moments[i + 1].fadeIn == '<')
            m_account.Leave(moment.line, "a fade to silence between '" + moment.set + "' and '" +
                                             m_moments[i + 1].set +
                                             "'; here the one slides into the other");
    }
    if (m_moments.back().slide)
        m_account.Leave(m_moments.back().line, "'->' on the last time line slides to nothing");
    // One note for all steps, placed at the second moment's line.
    if (steps > 0)
        m_account.Leave(m_moments[1].line,
                        std::to_string(steps) + " change" + (steps == 1 ? "" : "s") +
                            " without '->' step at their time; SBaGen fades each over the minute "
                            "around it");
    const size_t most = static_cast<size_t>(CBeatCurve::kMaxPoints);
    out.beat = points(&Heard::beat);
    out.lanes[static_cast<size_t>(Lane::Carrier)] = points(&Heard::left);
    out.lanes[static_cast<size_t>(Lane::Tone)] = points(&Heard::amp);
    if (colour != NoiseColor::Off)
        out.lanes[static_cast<size_t>(Lane::Noise)] = points(&Heard::noise);
    if (anyMix && !out.music.empty())
        out.lanes[static_cast<size_t>(Lane::Music)] = points(&Heard::mix);
    // Checked after TidyPoints, which may have merged points.
    if (out.beat.size() > most)
        throw Refusal{0, "the schedule changes more often than a curve holds (" +
                             std::to_string(most) + " points)"};
    for (const auto& lane : out.lanes)
        if (lane.size() > most)
            throw Refusal{0, "the schedule changes more often than a lane holds (" +
                                 std::to_string(most) + " points)"};

    out.frames = static_cast<uint64_t>(length) * uint64_t{kOutputRate};
    ToneSound& sound = out.settings.sound;
    sound.form = isochronic ? ToneForm::Isochronic : ToneForm::Binaural;
    sound.noise = colour;
    // The setting takes the first moment's carrier, rounded to whole Hz and clamped into the
    // setting's range.
    sound.carrierHz = std::clamp(static_cast<int>(std::lround(at.front().left)),
                                 kCarrierSetting.low, kCarrierSetting.high);
    // With no music the tone stands at its floor the whole time: the floor at its highest.
    if (out.music.empty())
        sound.minVolume = kMinVolumeSetting.high;

    // Starting at 1e9 and 0, so any heard value replaces them; borrowed values of silent moments
    // count too.
    double lowHz = 1e9, highHz = 0.0, lowBeat = 1e9, highBeat = 0.0;
    for (const Heard& h : at) {
        lowHz = std::min(lowHz, h.left);
        highHz = std::max(highHz, h.left);
        lowBeat = std::min(lowBeat, h.beat);
        highBeat = std::max(highBeat, h.beat);
    }
    const auto range = [](double low, double high) {
        return low == high ? Amp(low) : Amp(low) + " to " + Amp(high);
    };
    // The account is copied into out first, and the summary lines go into out's copy.
    out.account = m_account;
    const auto count = [](int n, const std::string& word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    out.account.taken.push_back(std::to_string(m_moments.size()) + " time lines over " +
                                SecondsText(length) + ": " + count(slides, "slide") + ", " +
                                count(steps, "step"));
    out.account.taken.push_back(std::string(isochronic ? "an isochronic" : "a binaural") +
                                " tone: carrier " + range(lowHz, highHz) + " Hz, " +
                                (isochronic ? "pulse " : "beat ") + range(lowBeat, highBeat) +
                                " Hz, its level relative to the loudest tone (/" +
                                Amp(loudestTone) + ")");
    if (colour != NoiseColor::Off)
        out.account.taken.push_back(std::string(NoiseColorName(colour)) +
                                    " noise, its level a share of the tone's");
    if (out.music.empty()) {
        out.account.taken.push_back("no music: the tone alone, at the highest minimum volume");
    } else {
        std::string files;
        for (const std::string& path : out.music)
            files += (files.empty() ? "" : ", ") + std::filesystem::path(path).filename().string();
        out.account.taken.push_back("music: " + files + (anyMix ? ", its level from mix/" : ""));
    }
}
