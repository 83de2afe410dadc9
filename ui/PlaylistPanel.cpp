/*
 * Keeps the mix's playlist entries; the table only shows them. Adding reads the chosen files on a
 * worker thread under LengthProgress and appends in one step the files that were taken. Then it
 * names, one message at a time, the files that were refused. Delete, clear, the up and down
 * buttons, and drops in the table all change m_entries first. ShowEntries then redraws the table
 * with a new selection, and Changed is emitted after that.
 */
#include "ui/PlaylistPanel.h"

#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "res/ResourceIds.h"
#include "ui/CFileDialog.h"
#include "ui/CMessageBox.h"
#include "ui/LengthProgress.h"
#include "ui/NaturalOrder.h"
#include "ui/PlaylistTable.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CHoverButton.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

PlaylistPanel::PlaylistPanel(QWidget& window)
    : QObject(&window), m_window(window),
      m_table(TemplateControl<PlaylistTable>(window, IDC_PLAYLIST))
{
    for (CHoverButton* button :
         CreateCommandButtons(window, {ID_ADD, ID_DELETE, ID_CLEAR, ID_UP, ID_DOWN})) {
        // The button's object name holds its command id as a number, which is how one lambda
        // serves all five buttons.
        const int command = button->objectName().toInt();
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            switch (command) {
            case ID_ADD:
                OnAddFiles();
                break;
            case ID_DELETE:
                OnDeleteEntry();
                break;
            case ID_CLEAR:
                OnClearPlaylist();
                break;
            // Only ID_UP and ID_DOWN reach this branch.
            default:
                MoveSelection(command == ID_UP);
                break;
            }
        });
    }
    // The table starts empty, with its header laid out.
    m_table->SetEntries({});
    connect(m_table, &PlaylistTable::DeleteRequested, this, &PlaylistPanel::OnDeleteEntry);
    connect(m_table, &PlaylistTable::MoveRequested, this, &PlaylistPanel::MoveEntries);
}

void PlaylistPanel::SetEntries(const std::vector<PlaylistEntry>& entries,
                               const std::vector<std::string>& formats)
{
    m_entries = entries;
    m_table->SetEntries(m_entries, formats);
}

void PlaylistPanel::OnAddFiles()
{
    QStringList paths = CFileDialog::GetOpenFileNames(&m_window);
    // Sorting happens before reading, so with Stop the files kept are the ones that come before
    // the first refused file in natural order.
    SortNaturally(paths);
    AddFiles(paths, AfterRefused::Stop);
}

void PlaylistPanel::AddFiles(const QStringList& paths, AfterRefused after)
{
    if (paths.isEmpty())
        return;
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(QFile::encodeName(path).toStdString());
    const QString label =
        paths.size() == 1 ? QString::fromUtf8(LoadString(IDS_COUNTING_LENGTH)) +
                                QFileInfo(paths.front()).fileName()
                          : QString::fromUtf8(LoadString(IDS_COUNTING_LENGTHS)).arg(paths.size());
    std::optional<FilesRead> read = ReadFiles(files, label);
    if (!read)
        return; // the user stopped it: the add ends without a message

    std::vector<PlaylistEntry> added;
    QStringList refusals;
    // failures and entries run parallel to files. With Stop, a refused third file of five means
    // only the first two go in and one message is shown. With GoOn, every readable file goes in
    // and each refused file gets its own message.
    for (size_t i = 0; i < files.size(); ++i) {
        if (read->failures[i].error == SourceError::None) {
            added.push_back(read->entries[i]);
            continue;
        }
        refusals << QString::fromStdString(
            RefusedFileMessage(paths[static_cast<qsizetype>(i)].toStdString(), read->failures[i]));
        if (after == AfterRefused::Stop)
            break;
    }
    if (!added.empty()) {
        m_entries.insert(m_entries.end(), added.begin(), added.end());
        // formats holds one item per readable file, in order. When Stop ended the loop early, the
        // first added.size() of them belong to the added entries, and the rest are dropped.
        read->formats.resize(added.size()); // past a refused file that ends the add
        m_table->AppendEntries(added, read->formats);
        // The last entry added is selected.
        m_table->SelectRows({static_cast<int>(m_entries.size()) - 1});
        emit Changed();
    }
    // Messages come only after the table shows the added files.
    for (const QString& refusal : refusals)
        CMessageBox::Show(&m_window, refusal);
}

std::optional<PlaylistPanel::FilesRead>
PlaylistPanel::ReadFiles(const std::vector<std::string>& files, const QString& label)
{
    FilesRead read;
    LengthProgress progress(&m_window, label);
    // The lambda runs on the worker thread and fills read there. Run returns only after that
    // thread has ended, so read is complete when it is used below.
    const bool finished = progress.Run([&](const CountProgress& goOn) {
        read.failures = ReadEntries(files, read.entries, goOn);
        const auto cancelled = [](const SourceFailure& failure) {
            return failure.error == SourceError::Cancelled;
        };
        // A failure marked Cancelled means the user stopped the reading; the dialog's answer then
        // makes Run return false.
        if (std::any_of(read.failures.begin(), read.failures.end(), cancelled))
            return; // the formats would be read for nothing
        std::vector<std::string> taken;
        for (size_t i = 0; i < files.size(); ++i)
            if (read.failures[i].error == SourceError::None)
                taken.push_back(files[i]);
        // Formats are read only for files without a failure, in the files' order. This is the
        // order AddFiles relies on when it trims them.
        read.formats = PlaylistTable::ReadFormats(taken);
    });
    if (!finished)
        return std::nullopt;
    return read;
}

void PlaylistPanel::OnDeleteEntry()
{
    const std::vector<int> rows = m_table->SelectedRows();
    if (rows.empty() || m_entries.empty())
        return;
    // Erasing from the highest row down keeps the lower row numbers valid: for rows {1,3}, row 3
    // goes first, then row 1.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (*row < static_cast<int>(m_entries.size()))
            m_entries.erase(m_entries.begin() + *row);
    // The entry before the first one deleted is selected, or the first.
    ShowEntries(m_entries.empty() ? std::vector<int>{}
                                  : std::vector<int>{rows.front() > 0 ? rows.front() - 1 : 0});
    emit Changed();
}

void PlaylistPanel::OnClearPlaylist()
{
    m_entries.clear();
    ShowEntries({});
    emit Changed();
}

void PlaylistPanel::MoveSelection(bool up)
{
    std::vector<int> rows = m_table->SelectedRows();
    const int count = static_cast<int>(m_entries.size());
    // Nothing moves when no row is selected, a selected row lies past the entries, or the
    // selection already touches the end it would move towards.
    if (rows.empty() || rows.back() >= count || (up ? rows.front() == 0 : rows.back() == count - 1))
        return;
    // Moving down, the rows are taken highest first, so the row nearest the end is always the one
    // that moves first.
    if (!up)
        std::reverse(rows.begin(), rows.end());
    // Nearest the end first: each swaps with the entry beyond it, which is never selected
    // once the ones nearer the end have moved.
    for (int& row : rows) {
        // Up with rows {2,3}: 2 swaps with 1, then 3 swaps with the old entry 1, which now sits at
        // 2, giving {1,2}.
        const int to = up ? row - 1 : row + 1;
        std::swap(m_entries[static_cast<size_t>(row)], m_entries[static_cast<size_t>(to)]);
        row = to;
    }
    // Moving down leaves rows in reverse order; SelectRows makes the first row current, so they go
    // back to ascending order.
    std::sort(rows.begin(), rows.end());
    ShowEntries(rows);
    emit Changed();
}

void PlaylistPanel::MoveEntries(const std::vector<int>& rows, int before)
{
    const int count = static_cast<int>(m_entries.size());
    std::vector<PlaylistEntry> moved;
    std::vector<PlaylistEntry> rest;
    // insertAt becomes a position among the rows that do not move. With five rows, rows {0,1} and
    // before 4, the rest is [2,3,4]. insertAt starts at 4 and drops to 2, giving [2,3,0,1,4], with
    // rows 2 and 3 selected.
    int insertAt = std::clamp(before, 0, count);
    for (int row = 0; row < count; ++row) {
        // binary_search needs rows in ascending order, as SelectedRows and DecodeRows supply them.
        const bool chosen = std::binary_search(rows.begin(), rows.end(), row);
        (chosen ? moved : rest).push_back(m_entries[static_cast<size_t>(row)]);
        if (chosen && row < before)
            --insertAt;
    }
    // No row in rows lies inside the playlist, so there is nothing to move.
    if (moved.empty())
        return;
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    m_entries = std::move(rest);
    std::vector<int> selected;
    for (int k = 0; k < static_cast<int>(moved.size()); ++k)
        selected.push_back(insertAt + k);
    ShowEntries(selected);
    emit Changed();
}

void PlaylistPanel::ShowEntries(const std::vector<int>& selected)
{
    // Only entries are passed here. Each row's format comes from the table's cache, or is read
    // there for a path the cache does not hold.
    m_table->SetEntries(m_entries);
    m_table->SelectRows(selected);
}

std::vector<QWidget*> PlaylistPanel::SetUpKeyboard()
{
    // The buttons are looked up again by id; the constructor did not keep them.
    const auto button = [this](int id) { return TemplateControl<QWidget>(m_window, id); };
    return NameTabStops({{m_table, IDS_NAME_PLAYLIST},
                         {button(ID_ADD), IDS_NAME_ADD},
                         {button(ID_DELETE), IDS_NAME_DELETE},
                         {button(ID_CLEAR), IDS_NAME_CLEAR},
                         {button(ID_UP), IDS_NAME_UP},
                         {button(ID_DOWN), IDS_NAME_DOWN}});
}
