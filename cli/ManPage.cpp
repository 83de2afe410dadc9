#include "cli/ManPage.h"

#include "cli/OptionTable.h"
#include "engine/model/CurvePresets.h"
#include "platform/InstallPath.h"

// Text as roff prints it: backslashes and hyphens escaped, no line read as a request.
std::string Roff(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string RoffParagraphs(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& text : texts)
        out += (out.empty() ? "" : ".PP\n") + Roff(text) + "\n";
    return out;
}

namespace {

struct Example
{
    const char* command;
    const char* what;
};

const Example kExamples[] = {
    {"velmira-render -o mix.wav --fade 10 --carrier 110 song1.wav song2.wav",
     "Two songs cross-faded over 10 seconds, with a 110 Hz carrier and the default curve."},
    {"velmira-render -o mix.flac --preset sleep *.flac",
     "Every FLAC file of the folder, under the Sleep preset, into a FLAC file with chapters."},
    {"velmira-render -o mix.wav --curve 0:20,0.1:4,0.9:4,1:16 *.wav", "A curve of four points."},
    {"velmira-render evening.velmira", "A mix file saved by the window, into its own output."},
};

} // namespace

std::string ManPageText(const std::string& version)
{
    std::string page =
        ".TH VELMIRA\\-RENDER 1 \"\" \"Velmira Mixer " + Roff(version) + "\" \"User Commands\"\n";
    page += ".SH NAME\nvelmira\\-render \\- " + Roff(rendertext::kSummary) + "\n";
    page += ".SH SYNOPSIS\n";
    for (const std::string& form : rendertext::UsageForms())
        page += ".B velmira\\-render\n" + Roff(form) + "\n.br\n";
    page += ".SH DESCRIPTION\n" + RoffParagraphs(rendertext::Description());
    page += ".SH OPTIONS\n";
    for (const OptionRow& row : OptionTable()) {
        std::string names = row.shortName != nullptr ? Roff(row.shortName) + ", " : "";
        names += Roff(row.longName);
        page += ".TP\n.B " + names;
        page += row.value.empty() ? "\n" : " \\fI" + Roff(row.value) + "\\fR\n";
        page += Roff(row.text) + "\n";
    }
    page += ".SH PRESETS\n";
    for (const CurvePreset& preset : CurvePresets())
        page += ".TP\n.B " + Roff(preset.name) + "\n" + Roff(preset.description) + "\n";
    page += ".SH NOTES\n" + RoffParagraphs(rendertext::OutputNotes());
    page += ".SH EXIT STATUS\n" + RoffParagraphs(rendertext::ExitStatus());
    page += ".SH EXAMPLES\n";
    for (const Example& example : kExamples)
        page += ".PP\n" + Roff(example.what) + "\n.RS\n.nf\n\\fB" + Roff(example.command) +
                "\\fR\n.fi\n.RE\n";
    page += ".SH SEE ALSO\nThe user's guide, \\fI" + Roff(kUserGuideFileName) +
            "\\fR, in share/velmira beside the program's bin folder; the mixer's window, "
            "\\fBvelmira\\fR.\n";
    return page;
}
