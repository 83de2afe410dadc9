#pragma once

#include "engine/model/MixFile.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QTimer;

// Keeps a window's mix in its recovery file (see RecoveryFile.h) while the mix has unsaved
// changes: once a second it compares the mix with the saved one and with the one last kept,
// writes it when it differs from both, and removes the file when nothing is unsaved.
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

    // Keeps the file of this run in folder stateDir (nothing when it is empty).
    MixRecovery(QObject* parent, std::string stateDir, StateSource source);
    ~MixRecovery() override;

    // Brings the file up to date now.
    void Check();
    // The mix was saved or discarded, or the program ends: the file goes.
    void Remove();

    const std::string& Path() const { return m_path; }

private:
    StateSource m_source;
    std::string m_path;
    QTimer* m_pTimer;
    std::optional<MixDocument> m_kept; // what the file holds, when there is one
    std::string m_keptMixFile;
    bool m_bFailureTold = false; // a failure to write is told once, in a message
};
