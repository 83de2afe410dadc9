/*
 * Reads a Gnaural XML schedule with libxml2 and turns it into an ImportedSchedule. It reads the
 * root's settings, then each voice with its entries, keeps the first playing binaural voice as the
 * tone and the first playing noise voice as the noise, and lays the tone's entry start times out
 * over the loops. At every moment where a value turns it samples both voices twice, as the moment
 * is reached and as it is left, to build the beat and lane points, which TidyPoints then trims. A
 * problem that stops the import is thrown as a Refusal and becomes the "line N: reason" error. A
 * part that is not carried over is written into the ScheduleAccount, and out is written only when
 * the whole read succeeds.
 */
#include "engine/import/GnauralReader.h"

#include "engine/model/MixUnits.h"
#include "engine/text/SecondsToHMS.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// A refusal on its way out: the line (0: the whole file) and why.
struct Refusal
{
    int line;
    std::string text;
};

// An entry of a voice: its values at its start, gliding to the next entry's over its duration.
struct Entry
{
    // The entry's own source line, so notes in the account can point at it.
    int line;
    // The entry's duration in seconds, 0 or more; Starts adds these up into start times.
    double seconds;
    double left;
    double right;
    // The only value read with positive false, so it may be negative; Read uses its magnitude and
    // notes the sign.
    double beat;
    double base;
};

// A <voice> as read, before Read decides whether it is kept, noted or refused.
struct Voice
{
    int line = 0;
    // -1 when <type> is absent, which matches neither 0 nor 1, so such a voice is noted as having
    // no counterpart.
    int type = -1;
    // From <voice_state>: absent means on, and any value other than 0 counts as on.
    bool on = true;
    std::string description;
    std::vector<Entry> entries;
};

int LineOf(const xmlNode* node)
{
    // libxml2 gives the line as a long; it is narrowed to int for refusals and notes.
    return static_cast<int>(xmlGetLineNo(node));
}

bool Named(const xmlNode* node, const char* name)
{
    // Only element nodes match, so text, whitespace and comment nodes between elements are passed
    // over.
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string TextOf(const xmlNode* node)
{
    // xmlNodeGetContent gathers all text beneath the node into a copy that must be freed with
    // xmlFree, so it is copied into a std::string first.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    // Spaces, tabs and line ends are cut at both ends; all-blank text gives an empty string rather
    // than a failed substr.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

const xmlNode* Child(const xmlNode* parent, const char* name)
{
    // Returns the first child element of that name or nullptr, so a repeated element after the
    // first is never looked at.
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next)
        if (Named(node, name))
            return node;
    return nullptr;
}

bool Decimal(const std::string& text, double& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars rejects a leading '+', so it is skipped here; the whole text must then be used
    // and the value finite, so '+2.5' gives 2.5 while '3x', 'inf' and '' fail.
    if (begin != end && *begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// A number in an element's text; fallback when the element is absent.
double Number(const xmlNode* parent, const char* name, double fallback)
{
    const xmlNode* node = Child(parent, name);
    // Absence gives the fallback, but a present element whose text is not a number refuses the
    // whole file instead of falling back.
    if (node == nullptr)
        return fallback;
    double value = 0.0;
    if (!Decimal(TextOf(node), value))
        throw Refusal{LineOf(node),
                      "<" + std::string(name) + "> holds '" + TextOf(node) + "', not a number"};
    return value;
}

// A number in an entry's attribute, at least 0 where asked.
double Attribute(const xmlNode* entry, const char* name, bool positive)
{
    xmlChar* raw = xmlGetProp(entry, reinterpret_cast<const xmlChar*>(name));
    // There is no default for an entry's values: a missing attribute refuses the file at that
    // entry's line.
    if (raw == nullptr)
        throw Refusal{LineOf(entry), "an <entry> without \"" + std::string(name) + "\""};
    const std::string text = reinterpret_cast<const char*>(raw);
    xmlFree(raw);
    double value = 0.0;
    // A negative value is refused only where positive is asked, so '-4' passes for beatfreq but
    // not for a volume.
    if (!Decimal(text, value) || (positive && value < 0.0))
        throw Refusal{LineOf(entry), "an <entry>'s \"" + std::string(name) + "\" is '" + text +
                                         "', not a number" + (positive ? " of 0 or more" : "")};
    return value;
}

std::string Figure(double value)
{
    char text[32];
    // %g keeps numbers in notes short: -4 prints as -4 and 2.5 as 2.5.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A voice's value at a time, as the time is reached (before: the value just before it, which
// differs only where an entry of no duration steps) or left: each entry's values glide in a
// straight line to the next entry's (across the loops), the last entry's hold. `starts` are the
// entries' start times over the loops.
double ValueAt(const std::vector<Entry>& entries, const std::vector<double>& starts,
               double Entry::*value, double seconds, bool before)
{
    // lower_bound finds the first start at or after the time, and upper_bound the first start
    // after it. Example: durations 10, 0 and 10 give starts 0, 10, 10. At 10, 'before' lands on
    // index 1 and takes the middle entry's value (its glide from entry 0 has arrived). 'Left'
    // lands past the end, takes i of 2 and the third entry's value, so the zero-length entry shows
    // as a step.
    const auto next = before ? std::lower_bound(starts.begin(), starts.end(), seconds)
                             : std::upper_bound(starts.begin(), starts.end(), seconds);
    // The first entry's value holds at or before the first start.
    if (next == starts.begin())
        return entries.front().*value;
    const size_t i = static_cast<size_t>(next - starts.begin()) - 1;
    // i counts starts over every loop; taking it modulo the entry count maps it back to an entry,
    // so the last entry of one loop glides into the first of the next.
    const Entry& from = entries[i % entries.size()];
    // Past the last start nothing follows, so the last entry's value holds.
    if (i + 1 >= starts.size())
        return from.*value;
    const Entry& to = entries[(i + 1) % entries.size()];
    const double span = starts[i + 1] - starts[i];
    // A zero span (an entry of no duration) counts as already arrived. Otherwise, with values 2
    // and 6 at starts 0 and 10, time 2.5 gives share 0.25 and value 2 + 4 × 0.25 = 3.
    const double share = span > 0.0 ? (seconds - starts[i]) / span : 1.0;
    if (share >= 1.0)
        return to.*value;
    return from.*value + (to.*value - from.*value) * share;
}

// The entries' start times over `loops` repeats, and the end of the last one.
std::vector<double> Starts(const std::vector<Entry>& entries, int loops, double& end)
{
    // Example: durations 5 and 10 over 2 loops give starts 0, 5, 15, 20 and end 30. The vector
    // holds loops × entries values, a count Read checks before calling.
    std::vector<double> starts;
    double t = 0.0;
    for (int loop = 0; loop < loops; ++loop) {
        for (const Entry& entry : entries) {
            starts.push_back(t);
            t += entry.seconds;
        }
    }
    end = t;
    return starts;
}

} // namespace

bool GnauralReader::Read(const std::string& text, ImportedSchedule& out, std::string& error)
{
    // Both are built locally and moved out only at the end, so a refusal leaves out unchanged.
    ImportedSchedule schedule;
    ScheduleAccount account;
    try {
        // The size is checked before libxml2 sees the text, which also keeps the int cast of the
        // size below in range.
        if (text.size() > kMaxBytes)
            throw Refusal{0, "too large for a Gnaural schedule"};
        // The unique_ptr frees the document with xmlFreeDoc whenever this scope ends, a thrown
        // Refusal included. XML_PARSE_NONET keeps the parser off the network, and the two other
        // flags stop libxml2 from printing its own messages.
        const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
            xmlReadMemory(text.data(), static_cast<int>(text.size()), "schedule.gnaural", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            xmlFreeDoc);
        if (doc == nullptr) {
            // The parser's last error gives the message and line; trailing newlines and spaces are
            // cut so the message fits on one line after 'not XML: '.
            const xmlError* failure = xmlGetLastError();
            std::string why = failure != nullptr && failure->message != nullptr ? failure->message
                                                                                : "not well-formed";
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            throw Refusal{failure != nullptr ? failure->line : 0, "not XML: " + why};
        }
        const xmlNode* root = xmlDocGetRootElement(doc.get());
        if (root == nullptr || !Named(root, "schedule"))
            throw Refusal{root != nullptr ? LineOf(root) : 0,
                          "not a Gnaural schedule: its root element is not <schedule>"};

        // Absent means one play. The value is clamped to 0 through 1000 and then truncated, so 2.7
        // gives 2, while 0.5 or -3 give 0.
        const double loopsGiven = Number(root, "loops", 1.0);
        int loops = static_cast<int>(std::clamp(loopsGiven, 0.0, 1000.0));
        // 0 (also reached from any value below 1) is Gnaural's endless repeat; the import plays
        // once and notes it.
        if (loops == 0) {
            account.Leave(LineOf(Child(root, "loops")),
                          "<loops>0</loops>: the schedule repeats until stopped; here it plays "
                          "once");
            loops = 1;
        }
        // Equal volumes, or both absent, give no note; the note points at the left volume's
        // element.
        if (Number(root, "overallvolume_left", 1.0) != Number(root, "overallvolume_right", 1.0))
            account.Leave(LineOf(Child(root, "overallvolume_left")),
                          "a balance between the ears' overall volumes; here both ears are "
                          "alike");
        if (Number(root, "stereoswap", 0.0) != 0.0)
            account.Leave(LineOf(Child(root, "stereoswap")),
                          "<stereoswap>: the ears swapped; here the higher tone is in the right "
                          "ear");

        std::vector<Voice> voices;
        // Voices are read in document order, which decides which tone and noise voice come first
        // below.
        for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
            if (!Named(node, "voice"))
                continue;
            Voice voice;
            voice.line = LineOf(node);
            // A fractional type is truncated, so 0.5 counts as type 0.
            voice.type = static_cast<int>(Number(node, "type", -1.0));
            voice.on = Number(node, "voice_state", 1.0) != 0.0;
            if (const xmlNode* description = Child(node, "description"))
                voice.description = TextOf(description);
            if (const xmlNode* entries = Child(node, "entries")) {
                for (const xmlNode* e = entries->children; e != nullptr; e = e->next) {
                    if (!Named(e, "entry"))
                        continue;
                    // A braced list evaluates left to right, so the first bad attribute in the
                    // order duration, volume_left, volume_right, beatfreq, basefreq is the one
                    // refused.
                    voice.entries.push_back(
                        {LineOf(e), Attribute(e, "duration", true),
                         Attribute(e, "volume_left", true), Attribute(e, "volume_right", true),
                         Attribute(e, "beatfreq", false), Attribute(e, "basefreq", true)});
                }
            }
            voices.push_back(std::move(voice));
        }

        // The first binaural voice and the first noise voice that play; the rest said.
        const Voice* tone = nullptr;
        const Voice* noise = nullptr;
        // Pointers into voices are taken only after the vector is complete, so no later growth can
        // move what they point at.
        for (const Voice& voice : voices) {
            const std::string name =
                "voice '" + voice.description + "' (type " + std::to_string(voice.type) + ")";
            // Off or empty voices are noted first, so a later playing voice of the same type can
            // still be the one kept.
            if (!voice.on || voice.entries.empty()) {
                account.Leave(voice.line, name + ": turned off or without entries");
            } else if (voice.type == 0 && tone == nullptr) {
                tone = &voice;
            } else if (voice.type == 1 && noise == nullptr) {
                noise = &voice;
            } else if (voice.type == 0 || voice.type == 1) {
                account.Leave(voice.line, name + ": a second " +
                                              (voice.type == 0 ? "binaural" : "noise") +
                                              " voice beyond the one kept");
            } else {
                account.Leave(voice.line, name + ": neither a binaural tone nor pink noise; it "
                                                 "has no counterpart here");
            }
        }
        // A noise voice alone is not enough: every lane and the length come from the tone.
        if (tone == nullptr)
            throw Refusal{0, "the schedule has no binaural voice (type 0) with entries"};
        // Start times number loops × entries; this is checked before Starts builds them, so 600
        // entries over 3 loops need room for 1800 points.
        if (static_cast<size_t>(loops) * tone->entries.size() >
            static_cast<size_t>(CBeatCurve::kMaxPoints))
            throw Refusal{0, "the schedule changes more often than a lane holds (" +
                                 std::to_string(CBeatCurve::kMaxPoints) + " points)"};
        double end = 0.0;
        const std::vector<double> starts = Starts(tone->entries, loops, end);
        // All durations are 0 or more, so end is 0 only when every duration is 0.
        if (!(end > 0.0))
            throw Refusal{tone->line, "the binaural voice lasts no time"};
        // The limit is kMaxMixSeconds.
        if (end > kMaxMixSeconds)
            throw Refusal{tone->line, "the schedule lasts longer than a day"};
        double noiseEnd = 0.0;
        // The noise uses the same loop count, so its own cycle may end before or after the tone's;
        // only the tone's length counts.
        const std::vector<double> noiseStarts =
            noise != nullptr ? Starts(noise->entries, loops, noiseEnd) : std::vector<double>();

        // Every moment where a value turns: the tone's entries, the noise's inside the tone's
        // length, and the end.
        std::vector<double> moments = starts;
        // Noise starts at or past the tone's end are dropped, because the schedule ends there.
        for (const double t : noiseStarts)
            if (t < end)
                moments.push_back(t);
        moments.push_back(end);
        std::sort(moments.begin(), moments.end());
        // Equal times merge into one moment: a noise change at the same second as a tone change,
        // or the two starts around an entry of no duration.
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        // Checked again after merging, because the noise can add moments beyond the tone's own
        // count.
        if (moments.size() > static_cast<size_t>(CBeatCurve::kMaxPoints))
            throw Refusal{0, "the schedule changes more often than a lane holds (" +
                                 std::to_string(CBeatCurve::kMaxPoints) + " points)"};

        // The loudest mean of the ears' volumes over the tone's entries becomes 100 on the Tone
        // lane, since a glide never exceeds its ends. Example: entries at 0.2/0.4 and 0.6/0.6 give
        // 0.3 and 0.6, so the first plays at 50.
        double loudest = 0.0;
        for (const Entry& entry : tone->entries) {
            loudest = std::max(loudest, (entry.left + entry.right) / 2.0);
            if (entry.beat < 0.0)
                account.Leave(entry.line, "a beat of " + Figure(entry.beat) +
                                              " Hz puts the higher tone in the other ear; here "
                                              "it is in the right");
        }
        if (loudest <= 0.0)
            throw Refusal{tone->line, "every entry of the binaural voice has a volume of 0"};
        const DecimalRange& carrierRange = InfoOf(Lane::Carrier).range;
        bool noiseCut = false;
        std::array<std::vector<TimedPoint>, kLaneCount> lanes;
        std::vector<TimedPoint> beat;
        for (const double t : moments) {
            // Seconds times the output rate, rounded to the nearest frame, so both points of a
            // moment share one frame.
            const auto frame = static_cast<uint64_t>(std::llround(t * kOutputRate));
            // Two points per moment, the value as it is reached and then as it is left. At a step
            // these differ and make the jump; elsewhere they match, and TidyPoints merges them.
            for (const bool before : {true, false}) {
                const auto at = [&](const Voice& voice, const std::vector<double>& from,
                                    double Entry::*value) {
                    return ValueAt(voice.entries, from, value, t, before);
                };
                // The beat's sign is dropped and its size capped at kBeatScaleHz. The carrier is
                // the lower ear's tone, base minus half the capped beat, clamped to the Carrier
                // lane's range: base 200 with beat 10 gives 195.
                const double hz = std::min(std::abs(at(*tone, starts, &Entry::beat)), kBeatScaleHz);
                const double base = at(*tone, starts, &Entry::base);
                const double level =
                    (at(*tone, starts, &Entry::left) + at(*tone, starts, &Entry::right)) / 2.0;
                beat.push_back({frame, hz});
                lanes[static_cast<size_t>(Lane::Carrier)].push_back(
                    {frame, std::clamp(base - hz / 2.0, carrierRange.low, carrierRange.high)});
                lanes[static_cast<size_t>(Lane::Tone)].push_back({frame, level / loudest * 100.0});
                if (noise != nullptr) {
                    const double n = (at(*noise, noiseStarts, &Entry::left) +
                                      at(*noise, noiseStarts, &Entry::right)) /
                                     2.0;
                    // The noise is a percent of the tone's level at the same instant: noise 0.3
                    // under a tone of 0.6 gives 50, and 0.9 gives 150, which is capped at 100 and
                    // noted. A silent tone gives 0.
                    const double share = level > 0.0 ? n / level * 100.0 : 0.0;
                    noiseCut = noiseCut || share > 100.0;
                    lanes[static_cast<size_t>(Lane::Noise)].push_back(
                        {frame, std::min(share, 100.0)});
                }
            }
        }
        // These notes use each entry's raw values, while the lanes above were already clamped; the
        // carrier note subtracts half the uncapped beat.
        for (const Entry& entry : tone->entries) {
            const double lower = entry.base - std::abs(entry.beat) / 2.0;
            if (!carrierRange.Holds(lower))
                account.Leave(entry.line, "a carrier of " + Figure(lower) +
                                              " Hz is beyond 20 to 1000 Hz; brought to the "
                                              "nearest end");
            if (std::abs(entry.beat) > kBeatScaleHz)
                account.Leave(entry.line, "a beat beyond 30 Hz; brought to 30 Hz");
        }
        // noiseCut is set only inside the noise branch, so noise is set whenever this note is
        // made.
        if (noiseCut)
            account.Leave(noise->line, "the noise is louder than the tone at times; the noise "
                                       "here is at most as loud as the tone");

        // Rounded the same way as each moment's frame, so the end moment's points land exactly on
        // the length.
        schedule.frames = static_cast<uint64_t>(std::llround(end * kOutputRate));
        schedule.beat = TidyPoints(beat);
        // Lanes never filled stay empty, which ImportedSchedule reads as a lane flat at its
        // setting.
        for (size_t i = 0; i < lanes.size(); ++i)
            if (!lanes[i].empty())
                schedule.lanes[i] = TidyPoints(lanes[i]);
        ToneSound& sound = schedule.settings.sound;
        sound.form = ToneForm::Binaural;
        sound.noise = noise != nullptr ? NoiseColor::Pink : NoiseColor::Off;
        sound.minVolume = kMinVolumeSetting.high; // the tone alone stands at its floor
        // The setting takes the first point of the first lane, rounded to whole Hz and clamped
        // into the carrier setting's range.
        sound.carrierHz = std::clamp(static_cast<int>(std::lround(schedule.lanes[0].front().value)),
                                     kCarrierSetting.low, kCarrierSetting.high);
        // The length in the summary is truncated to whole seconds.
        account.taken.push_back(std::to_string(tone->entries.size()) + " entries of the " +
                                "binaural voice, played " + std::to_string(loops) +
                                (loops == 1 ? " time" : " times") + " over " +
                                FormatHMS(static_cast<int>(end)) +
                                ", gliding from each to the "
                                "next");
        if (noise != nullptr)
            account.taken.push_back("pink noise, its level a share of the tone's");
        account.taken.push_back("no music: the tone alone, at the highest minimum volume");
    } catch (const Refusal& refusal) {
        // Only a line above 0 is printed; 0 marks a refusal about the whole file.
        error = refusal.line > 0 ? "line " + std::to_string(refusal.line) + ": " + refusal.text
                                 : refusal.text;
        return false;
    }
    // The account is moved in only on success, together with the schedule.
    schedule.account = std::move(account);
    out = std::move(schedule);
    return true;
}
