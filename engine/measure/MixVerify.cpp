/*
 * Checks a mix's written output against its own settings, then tells the result. VerifyMix takes a
 * FileBeat read back from the file. A cancelled or unreadable read only sets the outcome.
 * Otherwise the read windows are held against the mix (HoldAgainst) and summarized
 * (SummarizeBeat). MixVerifyText turns the resulting MixVerify into one sentence, and the first
 * case that holds picks it, in this order: cancelled, unread, form differs, nothing compared, kept
 * (with separation for binaural mixes), or the moments that strayed. VerifiedByDefault decides
 * whether a check runs at all, based on the output's format.
 */
#include "engine/measure/MixVerify.h"

#include "audio/OutputFormat.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"

#include <cmath>
#include <cstdio>

namespace {

// The moments a sentence names at most; the rest are counted.
constexpr size_t kMomentsNamed = 5;

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Moment(double seconds)
{
    // Rounds to the nearest whole second before formatting, so 12.6 s is shown as 13 s.
    return FormatHMS(static_cast<int>(std::lround(seconds)));
}

} // namespace

bool VerifiedByDefault(const std::string& outputPath)
{
    const OutputFormat* format = OutputFormat::ForName(outputPath);
    // An unrecognized output name gives no format, so that file is not checked by default.
    return format != nullptr && format->lossy;
}

MixVerify VerifyMix(const FileBeat& file, const MixDocument& mix, double tolerance)
{
    MixVerify verify;
    verify.toleranceHz = tolerance;
    verify.form = mix.settings.sound.form;
    verify.failure = file.failure;
    // Tested before Checked, so a read that was stopped is reported as cancelled rather than
    // unread.
    if (file.failure.error == SourceError::Cancelled) {
        verify.outcome = MixVerify::Outcome::Cancelled;
        return verify;
    }
    if (!file.Checked()) {
        verify.outcome = MixVerify::Outcome::Unread;
        return verify;
    }
    verify.against = HoldAgainst(file.windows, file.seconds, mix, tolerance);
    verify.summary = SummarizeBeat(file.windows);
    return verify;
}

std::string MixVerifyText(const MixVerify& verify)
{
    switch (verify.outcome) {
    case MixVerify::Outcome::Cancelled:
        return LoadString(IDS_VERIFY_CANCELLED);
    case MixVerify::Outcome::Unread:
        return FillString(IDS_VERIFY_UNREAD, SourceFailureText(verify.failure));
    case MixVerify::Outcome::Checked:
        break;
    }
    const BeatAgainst& a = verify.against;
    // The order of these tests decides which sentence wins: a differing form comes before anything
    // about the beat, and a file with no compared windows says so rather than claiming the beat
    // was kept.
    if (a.formDiffers)
        return FillString(IDS_VERIFY_FORM, ToneFormName(verify.form));
    if (a.compared == 0)
        return LoadString(IDS_VERIFY_NO_BEAT);
    if (a.strays.empty()) {
        std::string text = FillString(IDS_VERIFY_KEPT, Format("%.3f", a.largestHz));
        const BeatSummary& s = verify.summary;
        if (verify.form == ToneForm::Binaural && !std::isnan(s.separationDb))
            text += FillString(s.separationAtLeast ? IDS_VERIFY_SEPARATION_AT_LEAST
                                                   : IDS_VERIFY_SEPARATION,
                               Format("%.1f", s.separationDb));
        return text;
    }
    std::string moments;
    for (size_t i = 0; i < a.strays.size() && i < kMomentsNamed; ++i) {
        const BeatAgainst::Stray& s = a.strays[i];
        // A stray whose ends round to the same second, such as 12.2 to 12.4 s, is named as a
        // single moment.
        moments += (i > 0 ? ", " : "") + Moment(s.from) +
                   (Moment(s.to) != Moment(s.from) ? " to " + Moment(s.to) : "") + " (" +
                   Format("%+.2f Hz", s.largestHz) + ")";
    }
    // With 8 strays, five are named and " and 3 more" is added.
    if (a.strays.size() > kMomentsNamed)
        moments += " and " + std::to_string(a.strays.size() - kMomentsNamed) + " more";
    std::string text = FillString(IDS_VERIFY_STRAYED, Format("%g", verify.toleranceHz), moments);
    // Carrier drift beyond its own tolerance is added as a separate clause after the strays.
    if (a.largestCarrierHz > BeatAgainst::kCarrierTolerance)
        text += "; " + FillString(IDS_VERIFY_CARRIER, Format("%.2f", a.largestCarrierHz));
    return text;
}
