/*
 * Shows the playlist entries it is handed in four columns: number, title, length and format. It
 * caches each path's format and marks rows whose file is gone. It turns Delete key presses into
 * DeleteRequested and drags of its own rows into MoveRequested with a target row, and it moves
 * nothing itself. Columns are refitted whenever rows change or the view resizes. A file's presence
 * is checked again whenever the window becomes active.
 */
#include "ui/PlaylistTable.h"

#include "audio/AudioFormat.h"
#include "engine/text/StringTable.h"
#include "platform/EveryCore.h"

#include <QDataStream>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <set>

namespace {

// Rows dragged inside the table, as their numbers.
const QString kRowsMime = QStringLiteral("application/x-velmira-playlist-rows");

QString Text(int id)
{
    return QString::fromUtf8(LoadString(id));
}

// Reads the row numbers that mimeData wrote, as consecutive qint32 values. Data without this type,
// such as files dragged in from elsewhere, gives no rows.
std::vector<int> DecodeRows(const QMimeData* data)
{
    std::vector<int> rows;
    if (data == nullptr || !data->hasFormat(kRowsMime))
        return rows;
    QByteArray bytes = data->data(kRowsMime);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    while (!stream.atEnd()) {
        qint32 row = 0;
        stream >> row;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

PlaylistTable::PlaylistTable(QWidget* parent) : QTableWidget(0, kColumns, parent)
{
    setHorizontalHeaderLabels({Text(IDS_PLAYLIST_NUMBER), Text(IDS_PLAYLIST_TITLE),
                               Text(IDS_PLAYLIST_LENGTH), Text(IDS_PLAYLIST_FORMAT)});
    verticalHeader()->hide();
    // Rows as tall as the text, as the list's were.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed to one line of text plus 2 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setHighlightSections(false);
    // The columns follow what they show (FitColumns), whenever the rows or the size change.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    // Inserting, removing and changing rows all refit the columns, so a long title widens the
    // table at once.
    for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model(), change, this, &PlaylistTable::FitColumns);
    connect(model(), &QAbstractItemModel::dataChanged, this, &PlaylistTable::FitColumns);
    FitColumns();
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrows walk the rows.
    setTabKeyNavigation(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    // A drag within the table moves rows by default; Ctrl still makes it a copy, which dropEvent
    // handles in the same way.
    setDefaultDropAction(Qt::MoveAction);
}

void PlaylistTable::SetEntries(const std::vector<PlaylistEntry>& entries,
                               const std::vector<std::string>& formats)
{
    // Formats are stored before the rows are filled, so FormatOf finds them and does not read the
    // files again.
    KeepFormats(entries, formats);
    m_entries = entries;
    // Every row is rebuilt, including rows whose entry did not change.
    setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < rowCount(); ++row)
        FillRow(row, m_entries[static_cast<size_t>(row)]);
}

void PlaylistTable::AppendEntries(const std::vector<PlaylistEntry>& entries,
                                  const std::vector<std::string>& formats)
{
    KeepFormats(entries, formats);
    // Only the rows after the existing ones are filled.
    const int first = rowCount();
    m_entries.insert(m_entries.end(), entries.begin(), entries.end());
    setRowCount(static_cast<int>(m_entries.size()));
    for (int row = first; row < rowCount(); ++row)
        FillRow(row, m_entries[static_cast<size_t>(row)]);
}

void PlaylistTable::KeepFormats(const std::vector<PlaylistEntry>& entries,
                                const std::vector<std::string>& formats)
{
    // Entries and formats are paired by index, and pairing stops at the shorter list. A path seen
    // again has its stored format replaced.
    for (size_t i = 0; i < formats.size() && i < entries.size(); ++i)
        m_formats[QFile::decodeName(entries[i].path.c_str())] = QString::fromStdString(formats[i]);
}

void PlaylistTable::FillRow(int row, const PlaylistEntry& entry)
{
    const QString path = QFile::decodeName(entry.path.c_str());
    const std::string text = entry.Text();
    // "[hh:mm:ss]  title": the length is its first ten characters.
    const QString texts[kColumns] = {QString::number(row + 1), QString::fromStdString(entry.title),
                                     QString::fromStdString(text.substr(1, 8)), FormatOf(path)};
    for (int column = 0; column < kColumns; ++column) {
        auto* cell = new QTableWidgetItem(texts[column]);
        // Cells cannot be edited; they can only be selected and dragged.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        if (column == kNumber || column == kLength)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, cell);
    }
    MarkRow(row);
}

void PlaylistTable::MarkRow(int row)
{
    const QString path = EntryPath(row);
    // The file is looked up on disk every time the row is marked.
    const bool missing = !QFileInfo::exists(path);
    for (int column = 0; column < kColumns; ++column) {
        QTableWidgetItem* cell = item(row, column);
        QFont font = cell->font();
        font.setStrikeOut(missing);
        cell->setFont(font);
        cell->setToolTip(missing ? Text(IDS_FILE_NOT_FOUND).arg(path) : path);
        // The missing flag is stored in every cell; IsMissing reads it from the title cell.
        cell->setData(Qt::UserRole, missing);
    }
}

QString PlaylistTable::FormatOf(const QString& path) const
{
    // A path not in the cache is read here on the calling thread, and the result is stored for the
    // next time.
    auto known = m_formats.find(path);
    if (known == m_formats.end())
        known = m_formats
                    .emplace(path, QString::fromStdString(
                                       DescribeAudioFormat(QFile::encodeName(path).toStdString())))
                    .first;
    return known->second;
}

std::vector<std::string> PlaylistTable::ReadFormats(const std::vector<std::string>& paths)
{
    std::vector<std::string> formats(paths.size());
    // Each call writes only its own slot in formats, and the function touches no member of the
    // table. ReadFiles can therefore call it from its reading thread.
    ForEachOnEveryCore(paths.size(), [&](size_t i) { formats[i] = DescribeAudioFormat(paths[i]); });
    return formats;
}

QString PlaylistTable::EntryText(int row) const
{
    // A row outside the entries gives an empty string, as EntryPath does.
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return QString();
    return QString::fromStdString(m_entries[static_cast<size_t>(row)].Text());
}

QString PlaylistTable::EntryPath(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return QString();
    return QFile::decodeName(m_entries[static_cast<size_t>(row)].path.c_str());
}

bool PlaylistTable::IsMissing(int row) const
{
    const QTableWidgetItem* cell = item(row, kTitle);
    // A row that does not exist counts as not missing.
    return cell != nullptr && cell->data(Qt::UserRole).toBool();
}

std::vector<int> PlaylistTable::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Callers rely on ascending order: MoveSelection uses the first and last row, and MoveEntries
    // uses binary_search.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PlaylistTable::SelectRows(const std::vector<int>& rows)
{
    clearSelection();
    if (rows.empty())
        return;
    // The first row becomes the current row and clears any selection left over. The loop then adds
    // every row, including the first one again.
    setCurrentCell(rows.front(), kTitle,
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int row : rows)
        selectionModel()->select(model()->index(row, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void PlaylistTable::RecheckFiles()
{
    for (int row = 0; row < rowCount(); ++row)
        MarkRow(row);
}

QStringList PlaylistTable::mimeTypes() const
{
    // The table takes and offers only its own row drags.
    return {kRowsMime};
}

QMimeData* PlaylistTable::mimeData(const QList<QTableWidgetItem*>& items) const
{
    // A dragged row brings one item for each column; the set keeps each row once, in ascending
    // order.
    std::set<int> rows;
    for (const QTableWidgetItem* cell : items)
        rows.insert(cell->row());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int row : rows)
        stream << static_cast<qint32>(row);
    auto* data = new QMimeData;
    data->setData(kRowsMime, bytes);
    return data;
}

void PlaylistTable::dragEnterEvent(QDragEnterEvent* event)
{
    // Files dragged in from elsewhere are the window's to take.
    if (event->mimeData()->hasFormat(kRowsMime))
        QTableWidget::dragEnterEvent(event);
    else
        event->ignore();
}

void PlaylistTable::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kRowsMime))
        QTableWidget::dragMoveEvent(event);
    else
        event->ignore();
}

void PlaylistTable::dropEvent(QDropEvent* event)
{
    const std::vector<int> rows = DecodeRows(event->mimeData());
    // Data without rows is refused, so nothing happens.
    if (rows.empty()) {
        event->ignore();
        return;
    }
    DropRows(rows, event->position().toPoint());
    // The window moves the entries itself: the view removes nothing after the drop.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PlaylistTable::DropRows(const std::vector<int>& rows, QPoint pos)
{
    // A point below the last row drops at the end. With 20-pixel rows and row 3 starting at y 60,
    // a drop at y 70 gives before 4, and a drop at y 65 gives 3.
    int before = rowAt(pos.y());
    if (before < 0)
        before = rowCount();
    else if (pos.y() >= rowViewportPosition(before) + rowHeight(before) / 2)
        ++before; // the lower half of a row drops after it
    emit MoveRequested(rows, before);
}

void PlaylistTable::keyPressEvent(QKeyEvent* event)
{
    // Only Delete without modifiers asks for a delete; Shift+Delete and other keys go to the table
    // as usual.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit DeleteRequested();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void PlaylistTable::FitColumns()
{
    QHeaderView* header = horizontalHeader();
    int widths[kColumns] = {};
    int others = 0;
    for (int column = 0; column < kColumns; ++column) {
        // Each column is as wide as the wider of its cells and its header.
        widths[column] = std::max(sizeHintForColumn(column), header->sectionSizeHint(column));
        if (column != kTitle)
            others += widths[column];
    }
    // The title column takes the width left over, but never less than it needs. With a 600-pixel
    // viewport, 200 pixels for the other columns and a title that needs 150, it gets 400. With 500
    // pixels for the others it keeps 150, and the view scrolls sideways.
    widths[kTitle] = std::max(widths[kTitle], viewport()->width() - others);
    bool changed = false;
    for (int column = 0; column < kColumns; ++column) {
        // Only columns whose width changes are resized.
        if (header->sectionSize(column) != widths[column]) {
            header->resizeSection(column, widths[column]);
            changed = true;
        }
    }
    // The scroll bars follow the new widths at once, not at the next layout.
    if (changed)
        updateGeometries();
}

void PlaylistTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // The base class resizes the viewport first, so the widths are fitted to its new size.
    FitColumns();
}

void PlaylistTable::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    // A file deleted or restored while the window was in the background shows as missing, or not,
    // once the window is active again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RecheckFiles();
}
