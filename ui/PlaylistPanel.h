#pragma once

#include "engine/model/PlaylistEntry.h"

#include <QObject>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class PlaylistTable;
class QWidget;

// The playlist panel: the table of the mix's entries and the buttons that add, delete, clear
// and move them. It holds the entries (the table only shows them), reads the files added on
// all cores under a progress dialog, and tells each change of the entries (Changed).
class PlaylistPanel : public QObject
{
    Q_OBJECT

public:
    // What a refused file does to the files after it in an add.
    enum class AfterRefused
    {
        Stop, // they are left out, as Add and a drop do
        GoOn, // they still go in, as the files of the command line do
    };
    // A batch of music files as read: each file's entry and failure in the batch's order, and
    // the format of each file taken, in their order.
    struct FilesRead
    {
        std::vector<PlaylistEntry> entries;
        std::vector<SourceFailure> failures;
        std::vector<std::string> formats;
    };

    explicit PlaylistPanel(QWidget& window);

    PlaylistTable* Table() const { return m_table; }
    const std::vector<PlaylistEntry>& Entries() const { return m_entries; }
    // Shows exactly these entries, formats as ReadFiles read them; nothing is told.
    void SetEntries(const std::vector<PlaylistEntry>& entries,
                    const std::vector<std::string>& formats);

    // Asks for music files and adds them in natural order.
    void OnAddFiles();
    // Reads paths on all cores under one progress dialog and appends the files taken in this
    // order, in one step; each refused file is named with its reason once they are in. A
    // cancelled add adds nothing and says nothing.
    void AddFiles(const QStringList& paths, AfterRefused after);
    // Reads files on all cores under one progress dialog that says label; nothing once the
    // user cancels it.
    std::optional<FilesRead> ReadFiles(const std::vector<std::string>& files, const QString& label);
    void OnDeleteEntry();
    void OnClearPlaylist();
    // Each selected entry one place up (or down) past its unselected neighbour; nothing when
    // the selection already touches that end.
    void MoveSelection(bool up);
    // The entries of rows (ascending) moved together to stand before row before (the count
    // for the end), in their order; they stay selected.
    void MoveEntries(const std::vector<int>& rows, int before);

    // Names the controls; the controls in Tab order.
    std::vector<QWidget*> SetUpKeyboard();

signals:
    void Changed(); // the entries changed

private:
    // The table shows the entries again, with these rows selected.
    void ShowEntries(const std::vector<int>& selected);

    QWidget& m_window;
    PlaylistTable* m_table;
    std::vector<PlaylistEntry> m_entries;
};
