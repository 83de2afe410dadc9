#pragma once

#include "engine/model/MixFile.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QTimer;
class QWidget;

// Keeps a window's mix in its recovery file (see RecoveryFile.h) while the mix has unsaved
// changes: once a second it compares the mix with the saved one and with the one last kept,
// writes it when it differs from both, and removes the file when nothing is unsaved. At the
// start it offers the mixes that runs which ended without saving them kept.
class MixRecovery : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        MixDocument current;
        MixDocument saved;   // the mix as its file holds it, or a new mix's defaults
        std::string mixFile; // empty for a mix never saved
    };
    using StateSource = std::function<State()>;
    // Shows mix as the window's mix, unsaved against saved, kept in mixFile (empty for a mix
    // never saved); false when the user cancels the reading of its playlist.
    using ShowMix = std::function<bool(const MixDocument& mix, const std::string& mixFile,
                                       const MixDocument& saved)>;

    // Keeps the file of this run in folder stateDir (nothing when it is empty).
    MixRecovery(QObject* parent, std::string stateDir, StateSource source);
    ~MixRecovery() override;

    // Brings the file up to date now.
    void Check();
    // The mix was saved or discarded, or the program ends: the file goes.
    void Remove();

    // Offers, one after the other in window, each mix kept by a run that ended without saving
    // it; the first the user takes is shown, unsaved against its file as that is now (against
    // the window's saved mix for a mix never saved or a file that cannot be read). Each one
    // declined is removed, and the one taken once it is shown and kept here. Cancelling the
    // reading of its playlist ends the offers: that mix and the ones after it stay kept for
    // the next start. A kept file that cannot be read is named in a message and kept.
    void Offer(QWidget* window, const ShowMix& show);

    const std::string& Path() const { return m_path; }

private:
    StateSource m_source;
    std::string m_stateDir;
    std::string m_path;
    QTimer* m_timer;
    std::optional<MixDocument> m_kept; // what the file holds, when there is one
    std::string m_keptMixFile;
    bool m_failureTold = false; // a failure to write is told once, in a message
};
