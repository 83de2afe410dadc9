#pragma once

#include "engine/measure/BeatAgainst.h"
#include "engine/measure/BeatSummary.h"
#include "engine/measure/FileBeat.h"
#include "engine/model/MixFile.h"

#include <string>

// A mix's output checked, once written, against the mix's own curve, carrier and form: the
// check velmira-check --against makes, told as one sentence for the completion message and
// as fields of the report.
struct MixVerify
{
    enum class Outcome
    {
        Checked,   // the file was read back whole: against and summary hold the findings
        Unread,    // it could not be read back (failure says why)
        Cancelled, // the user stopped the check
    };

    Outcome outcome = Outcome::Checked;
    SourceFailure failure;
    double toleranceHz = BeatAgainst::kDefaultTolerance;
    ToneForm form = ToneForm::Binaural; // the mix's
    BeatAgainst against;
    BeatSummary summary;

    // The file holds the mix's beat within the tolerance.
    bool Kept() const { return outcome == Outcome::Checked && against.Within(); }
};

// Whether a mix into outputPath is checked unless the user says otherwise: the lossy formats,
// whose encoders could blur the beat.
bool VerifiedByDefault(const std::string& outputPath);

// The settings the check after a mix reads the file with: the beat check's defaults.
MixVerify VerifyMix(const FileBeat& file, const MixDocument& mix,
                    double tolerance = BeatAgainst::kDefaultTolerance);

// "Beat kept within 0.034 Hz, separation 41.2 dB", or the moments where it was not kept, or
// why it was not checked. No full stop at the end.
std::string MixVerifyText(const MixVerify& verify);
