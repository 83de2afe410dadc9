#pragma once

#include "engine/model/PlaylistEntry.h"

#include <QTableWidget>

#include <map>
#include <string>
#include <vector>

// The playlist as a table: one row per entry with its number, title, length and format, the
// full path as its tip; an entry whose file is gone is struck through and its tip says so.
// Rows are selected as in a file list (Shift, Ctrl); Delete asks for the selection to go, and
// rows dragged within the table ask to be moved. The table only shows: the window keeps the
// entries and answers the requests.
class PlaylistTable : public QTableWidget
{
    Q_OBJECT

public:
    enum Column
    {
        kNumber,
        kTitle,
        kLength,
        kFormat,
        kColumns
    };

    explicit PlaylistTable(QWidget* parent = nullptr);

    // Shows exactly these entries, in order. formats, when given, holds each entry's format as
    // ReadFormats read it; otherwise the table reads them itself.
    void SetEntries(const std::vector<PlaylistEntry>& entries,
                    const std::vector<std::string>& formats = {});
    // Appends these rows after the others, in one step; formats as for SetEntries.
    void AppendEntries(const std::vector<PlaylistEntry>& entries,
                       const std::vector<std::string>& formats = {});
    // The format column's text of each file (empty for a file that holds no music), the files
    // read on all cores at once. Safe on any thread.
    static std::vector<std::string> ReadFormats(const std::vector<std::string>& paths);
    int count() const { return rowCount(); }
    const std::vector<PlaylistEntry>& Entries() const { return m_entries; }
    // A row as the list showed it, "[hh:mm:ss]  title", and its file's full path.
    QString EntryText(int row) const;
    QString EntryPath(int row) const;
    bool IsMissing(int row) const;
    // Selected rows in ascending order; selects exactly these rows, the first made current.
    std::vector<int> SelectedRows() const;
    void SelectRows(const std::vector<int>& rows);
    // Looks again whether each entry's file is there (done whenever the window is activated).
    void RecheckFiles();

    // The drop of dragged rows, as a drop at pos over the table asks: rows go before row
    // before (rowCount() for the end).
    void DropRows(const std::vector<int>& rows, QPoint pos);

signals:
    void DeleteRequested();
    void MoveRequested(std::vector<int> rows, int before);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTableWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Each column as wide as its widest text, the title also taking whatever room the table
    // has left; a table too narrow for them scrolls sideways rather than cut a title.
    void FitColumns();
    void KeepFormats(const std::vector<PlaylistEntry>& entries,
                     const std::vector<std::string>& formats);
    void FillRow(int row, const PlaylistEntry& entry);
    void MarkRow(int row);
    QString FormatOf(const QString& path) const;

    std::vector<PlaylistEntry> m_entries;         // as shown
    mutable std::map<QString, QString> m_formats; // by path: read once per file
};
