/*
 * Builds flat-beat mixes and hand-made beat windows, runs VerifyMix on each case and checks Kept
 * and the sentence MixVerifyText makes from the result. The beat a file is held against is not
 * taken as the nominal 7 Hz but found by MeantBeat, which runs HoldAgainst on one window at
 * exactly 7 Hz and, if that window strays, subtracts the stray's largestHz from 7. Each case then
 * places its windows at offsets from that beat, so the 0.1 Hz tolerance is tested around what the
 * mix's curve really holds.
 */
#include "engine/measure/MixVerify.h"

#include <gtest/gtest.h>

namespace {

// A flat 7 Hz binaural mix at 110 Hz.
MixDocument FlatMix(ToneForm form = ToneForm::Binaural)
{
    MixDocument mix;
    mix.settings.beatMode = BeatMode::Slider;
    mix.settings.flatBeatHz = 7;
    mix.settings.sound.carrierHz = 110;
    mix.settings.sound.form = form;
    return mix;
}

BeatWindow Window(double time, double beat, ToneForm form = ToneForm::Binaural,
                  double carrier = 110.0)
{
    // Each window is sure, has its right carrier above the left by exactly the beat, and a
    // separation of 40 dB, which the first case reports.
    BeatWindow w;
    w.time = time;
    w.form = form;
    w.sure = true;
    w.beatHz = beat;
    w.carrierLeftHz = carrier;
    w.carrierRightHz = carrier + beat;
    w.separationDb = 40.0;
    return w;
}

// The beat the flat mix's tone really makes, which a file is held against.
double MeantBeat(ToneForm form = ToneForm::Binaural)
{
    const BeatAgainst a = HoldAgainst({Window(4.0, 7.0, form)}, 100.0, FlatMix(form), 0.0);
    return a.strays.empty() ? 7.0 : 7.0 - a.strays.front().largestHz;
}

FileBeat Windows(std::vector<BeatWindow> windows)
{
    FileBeat file;
    file.seconds = 100.0;
    file.windows = std::move(windows);
    return file;
}

} // namespace

// What the sentence says for each way a file can hold (or not hold) its mix's beat.
TEST(MixVerify, SaysWhetherTheBeatWasKeptAndWhereNot)
{
    const double meant = MeantBeat();
    std::vector<BeatWindow> strays;
    for (int k = 0; k < 7; ++k) { // seven stretches apart: five named, two counted
        // Windows at 4, 16, 28 s and so on are 0.3 Hz off, and each is followed by an on-beat
        // window, so no two strays join into one stretch.
        strays.push_back(Window(4.0 + 12.0 * k, meant + 0.3));
        strays.push_back(Window(8.0 + 12.0 * k, meant));
    }
    FileBeat unread;
    unread.failure.error = SourceError::NotFound;
    FileBeat cancelled;
    cancelled.failure.error = SourceError::Cancelled;
    FileBeat none = Windows({Window(4.0, meant)});
    none.windows[0].sure = false; // an unsure window is not held against the curve
    struct Case
    {
        FileBeat file;
        MixDocument mix;
        bool kept;
        std::string text;
    };
    // The strays at 8 s and 12 s are consecutive, so they form one stretch reported from its first
    // to its last window with its largest offset, +0.25 Hz; the carrier case moves only the
    // carriers by 1 Hz, so the beat itself is on.
    const std::vector<Case> cases = {
        {Windows({Window(4.0, meant + 0.02), Window(8.0, meant - 0.03)}), FlatMix(), true,
         "Beat kept within 0.030 Hz, separation 40.0 dB"},
        {Windows({Window(4.0, MeantBeat(ToneForm::Isochronic) + 0.02, ToneForm::Isochronic)}),
         FlatMix(ToneForm::Isochronic), true, "Beat kept within 0.020 Hz"},
        {Windows({Window(4.0, meant), Window(8.0, meant + 0.25), Window(12.0, meant - 0.2),
                  Window(16.0, meant)}),
         FlatMix(), false, "Beat not kept within 0.1 Hz at 00:00:08 to 00:00:12 (+0.25 Hz)"},
        {Windows(strays), FlatMix(), false,
         "Beat not kept within 0.1 Hz at 00:00:04 (+0.30 Hz), 00:00:16 (+0.30 Hz), 00:00:28 "
         "(+0.30 Hz), 00:00:40 (+0.30 Hz), 00:00:52 (+0.30 Hz) and 2 more"},
        {Windows({Window(4.0, meant, ToneForm::Binaural, 111.0)}), FlatMix(), false,
         "Beat not kept within 0.1 Hz at 00:00:04 (+0.00 Hz); the carrier lies up to 1.00 Hz "
         "off"},
        {Windows({Window(4.0, meant, ToneForm::Monaural)}), FlatMix(), false,
         "Beat not kept: the file holds another tone than the mix's binaural one"},
        {none, FlatMix(), false,
         "Beat not found: no stretch of the file holds it surely enough to check"},
        {unread, FlatMix(), false,
         "Beat not checked: the file could not be read back (file not "
         "found)"},
        {cancelled, FlatMix(), false, "Beat not checked: the check was cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MixVerify verify = VerifyMix(c.file, c.mix);
        EXPECT_EQ(verify.Kept(), c.kept);
        EXPECT_EQ(MixVerifyText(verify), c.text);
    }
}
