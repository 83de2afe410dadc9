#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The program's file dialogs: music files to open (the audio formats, or all files), the
// output to save as WAV or FLAC, and mix files to open and save. All are Qt's own
// (non-native) dialogs, opened at a size where the file list's columns show whole. After a
// successful dialog the current directory moves to the chosen file's folder, so the
// free-space readout follows the folder the user last chose.
class CFileDialog
{
public:
    enum class Mode
    {
        OpenFiles, // several existing files
        Save,      // one file; asks before an existing file is replaced
        OpenMix,   // one existing mix file
        SaveMix,   // one mix file; asks before an existing file is replaced
    };
    struct Request
    {
        Mode mode = Mode::OpenFiles;
        QString filter;
        QString defaultSuffix;
        QString initialName; // the name box's text when the dialog opens
        QWidget* owner = nullptr;
    };
    // Returns the chosen full paths; an empty list means cancelled.
    using Answerer = std::function<QStringList(const Request&)>;

    // The dialog's name filters, ";;" between two. The save dialog's come WAV first; the
    // chosen one gives a name without an extension its extension.
    static QString Filter(Mode mode);

    // The chosen files in the order the dialog returns them; empty when cancelled.
    static QStringList GetOpenFileNames(QWidget* owner);
    // The chosen full path, with the chosen filter's extension (".wav" when there is no
    // dialog to choose one) added when the name has no extension; empty when cancelled.
    // The name box starts with "*.wav".
    static QString GetSaveFileName(QWidget* owner);

    // The chosen mix file; Save adds ".velmira" to a name without it. Empty when cancelled.
    static QString GetOpenMixName(QWidget* owner);
    static QString GetSaveMixName(QWidget* owner);
    // The output path for a name chosen in the save dialog: kept as it is when it holds
    // ".wav" anywhere in the path or ends in ".flac" (in any case), else with ".wav" added.
    static QString OutputPath(const QString& chosen);

    // Test seam: while an answerer is set it is asked instead of showing a dialog. An empty
    // answerer brings the real dialog back.
    static void SetAnswerer(Answerer answerer);
};
