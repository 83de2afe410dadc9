#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;
struct OutputFormat;

// The program's file dialogs: music files to open (the audio formats, or all files), the
// output to save in one of the output formats, and mix files to open and save. All are Qt's own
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
        QString folder;        // the folder it opens in; empty: the current directory
        QString initialFilter; // the name filter chosen as it opens; empty: the first
    };
    // The chosen full paths (an empty list means cancelled) and the name filter chosen
    // with them (empty: the first one).
    struct Answer
    {
        Answer(QStringList chosen = {}, QString chosenFilter = {})
            : files(std::move(chosen)), filter(std::move(chosenFilter))
        {
        }
        QStringList files;
        QString filter;
    };
    using Answerer = std::function<Answer(const Request&)>;

    // The output chosen in the save dialog: the name as the dialog gave it, and the path it
    // stands for (OutputPath with the chosen filter's extension). Both empty when cancelled.
    struct OutputChoice
    {
        QString chosen;
        QString path;
    };

    // The dialog's name filters, ";;" between two. The save dialog offers one for each
    // output format, WAV first; the chosen one gives a name without an extension its
    // extension.
    static QString Filter(Mode mode);
    // The save dialog's filter of an output format: "MP3 (*.mp3)".
    static QString OutputFilter(const OutputFormat& format);

    // The chosen files in the order the dialog returns them; empty when cancelled.
    static QStringList GetOpenFileNames(QWidget* owner);
    // The output file chosen. The dialog opens with the current output's name (or the mix's
    // name, mixName, with the ending of the current output's format, WAV for none) in the
    // current output's folder, else in the folder the last output was chosen in, else in the
    // user's music folder: a folder that cannot be written to is passed over (the folder
    // of the music added is never offered for that reason).
    static OutputChoice ChooseOutput(QWidget* owner, const QString& current,
                                     const QString& mixName);

    // The chosen mix file; Save adds ".velmira" to a name without it. Empty when cancelled.
    static QString GetOpenMixName(QWidget* owner);
    static QString GetSaveMixName(QWidget* owner);
    // The output path for a name chosen in the save dialog with the filter of `format`
    // (null: the first, WAV): kept as it is when it ends in any output format's extension
    // (in any case), else with the filter's extension added.
    static QString OutputPath(const QString& chosen, const OutputFormat* format);

    // Test seam: while an answerer is set it is asked instead of showing a dialog. An empty
    // answerer brings the real dialog back.
    static void SetAnswerer(Answerer answerer);
};
