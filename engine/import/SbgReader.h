#pragma once

#include "engine/import/ImportedSchedule.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Reads an SBaGen sequence file (.sbg) into a schedule, as SBaGen's manual describes the format:
// option lines (-S, -E, -m FILE and the others), tone-set definitions (name: tone ...), time
// lines (clock times hh:mm[:ss], NOW and +hh:mm[:ss] relative to the last absolute time, an
// optional fade pair such as ==, and -> for a slide to the next line over the whole stretch)
// and blocks (name: { ... }) of relative time lines, called from a time line.
//
// What maps to what: the loudest binaural (C+B/A, C-B/A) or isochronic (C@B/A) tone of each set
// gives the carrier, the beat and the tone's level (relative to the loudest tone of the
// schedule); one noise colour (pink/, white/, brown/) gives the noise and its lane (its share of
// the tone's level); mix/ the music's lane; -m files the playlist. A pair of ears keeps its two
// frequencies with the higher one in the right ear. Without -> a value steps at the next line's
// time; with it the value slides straight to the next line's. The schedule's first time line
// is the mix's start; its last, the end of the schedule.
class SbgReader
{
public:
    // Schedules larger than this are no schedules.
    static constexpr size_t kMaxBytes = 1u << 20;
    // Block calls within block calls.
    static constexpr int kMaxDepth = 16;
    // Time lines read, every block's lines counted each time it is called.
    static constexpr size_t kMaxTimeLines = 100000;

    // Reads text; music files named relative to folder are taken from there. False with
    // "line N: reason" (or a reason about the whole file) in error.
    bool Read(const std::string& text, const std::string& folder, ImportedSchedule& out,
              std::string& error);

private:
    struct Line
    {
        int number;
        std::string text; // without its comment, trimmed
    };
    // One tone of a set as written.
    struct Tone
    {
        std::string item;
        double carrier = 0.0; // SBaGen's carrier: the middle of the two ears' tones
        double beat = 0.0;
        double amp = 0.0;
        bool isochronic = false;
        bool higherLeft = false; // C+B: the higher tone in the left ear
        std::string waveform;    // other than sine
    };
    struct ToneSet
    {
        int line = 0;
        std::vector<Tone> tones;
        std::map<NoiseColor, double> noise; // amplitude by colour
        std::map<NoiseColor, std::string> noiseItem;
        bool hasMix = false;
        double mix = 0.0;
        std::vector<std::string> dropped; // items with no counterpart here, with why
    };
    struct Block
    {
        int line = 0;
        std::vector<Line> lines;
    };
    // A time line once its time is known.
    struct Moment
    {
        int line;
        int64_t seconds; // from the schedule's own clock (a day or more for wrapped clock times)
        std::string set;
        bool slide;
        char fadeIn;
        char fadeOut;
    };

    void ReadOption(const Line& line, const std::string& folder, ImportedSchedule& out);
    void ReadDefinition(const Line& line, const std::string& name, const std::string& body,
                        size_t& next, const std::vector<Line>& lines);
    ToneSet ReadToneSet(const Line& line, const std::string& body) const;
    void ReadTimeLine(const Line& line, int64_t offset, bool inBlock, int depth);
    void Build(ImportedSchedule& out);

    std::map<std::string, ToneSet> m_sets;
    std::map<std::string, Block> m_blocks;
    std::vector<Line> m_timeLines; // at the top level, in order
    std::vector<Moment> m_moments;
    std::vector<int> m_calls; // the lines of the block calls being expanded
    int64_t m_lastAbsolute = 0;
    size_t m_expanded = 0; // time lines read, blocks' lines each time they are called
    bool m_end = false;    // -E
    int m_musicLine = 0;
    bool m_ended = false; // a clock time wrapped past a day: the lines after it are left out
    ScheduleAccount m_account;
};
