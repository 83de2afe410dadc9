#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixSettings.h"
#include "engine/model/PlaylistEntry.h"
#include "res/ResourceIds.h"
#include "ui/WindowLayout.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CGraphDlg;
class MixRecovery;
class PreviewControl;
class QAbstractSlider;
class QButtonGroup;
class QComboBox;
class PlaylistTable;

// The main window: playlist, output file, mix settings, the beat-frequency curve and
// the thirteen command buttons on the skin's background picture. It shows and edits one mix
// (settings, curve, entries, output), which it holds as data; the controls only show it.
// Run modally by CMixerApp; the program ends when it closes.
class CMixerDlg : public QDialog
{
    Q_OBJECT

public:
    // Command ids of the thirteen buttons.
    using enum CommandId;

    explicit CMixerDlg(QWidget* parent = nullptr);
    ~CMixerDlg() override;

    int DoModal();

    // The control with a control id or a command id; null for an unknown id.
    QWidget* GetDlgItem(int id) const;

    const CBeatCurve& GetCurve() const { return m_curve; }
    int GetTotalSeconds() const;
    QString GetOutputPath() const;

    // The live preview; playing starts from output frame `frame` of the mix.
    PreviewControl* GetPreview() const { return m_pPreview; }
    void SetPreviewStart(uint32_t frame);

    // Offers, one after the other, each mix kept by a run that ended without saving it; the
    // first the user takes becomes the window's mix, unsaved. Each one declined is removed, and
    // the one taken once the window shows it. Cancelling the reading of its playlist leaves the
    // window as it was and ends the offers: that mix and the ones after it stay kept for the
    // next start. The program calls it once the window shows.
    void OfferRecovery();
    MixRecovery* GetRecovery() const { return m_pRecovery; }

    // The window's size and place, kept between runs in the desktop's settings store (nothing
    // of the mix is kept there). DoModal restores them; closing the window saves them.
    void RestoreWindowPlace();
    void SaveWindowPlace() const;

    // The files the program was started with: the first mix file among them opens as the
    // mix, then the music files join its playlist in the order given. Each file refused is
    // named as Add names it and the others still go in; cancelling the measuring adds none
    // of the music files.
    void OpenFiles(const QStringList& paths);

public slots:
    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    bool OnInitDialog();
    bool PreTranslateMessage(QObject* receiver, QEvent* event);
    void OnPaint();
    void OnCtlColor(QWidget* control);
    void OnOK();
    void OnCancel();
    void OnCommand(int id);
    void OnUserGuide();

    // Settings and Start.
    void OnHScroll(QAbstractSlider* slider);
    void OnMediumTone();
    void OnHighTone();
    void OnToneForm(int index);
    void OnNoise(int index);
    void OnLoudness(int index);
    void OnGraphMode();
    void OnSliderMode();
    void RestoreDefaults();
    void OnNewMix();
    void OnChooseOutput();
    void OnStartMix();

    // Mix files. The save handlers return true once the mix is in its file.
    void OnOpenMix();
    bool OnSaveMix();
    bool OnSaveMixAs();
    // False when the file cannot be read (said in a message) or its reading is cancelled (said
    // nothing): the window keeps the mix it had.
    bool OpenMix(const QString& path);
    // Reads mix's playlist under a progress dialog, then shows mix as the window's mix, kept in
    // mixPath (empty for a mix never saved) whose file holds saved; the playlist files that
    // cannot be read are left out and named in one message. False when the user cancels the
    // reading: the window keeps everything it had.
    bool ShowMix(const MixDocument& mix, const std::string& mixPath, const MixDocument& saved);
    bool SaveMixTo(const std::string& path);
    // True when the mix may be left: nothing unsaved, or the user saved or discarded it.
    bool ConfirmLeaveMix();

    // Curve presets; Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) undo and redo the curve's changes.
    void OnPresetChosen(int index);
    // The preset the curve holds, or the custom-curve text when it holds none.
    void ShowPreset();

    // Playlist.
    void OnAddFiles();
    // What a refused file does to the files after it in an add.
    enum class AfterRefused
    {
        Stop, // they are left out, as Add and a drop do
        GoOn, // they still go in, as the files of the command line do
    };
    // Reads paths on all cores under one progress dialog and appends the files taken to the
    // playlist in this order, in one step; each refused file is named with its reason once
    // they are in. A cancelled add adds nothing and says nothing.
    void AddFiles(const QStringList& paths, AfterRefused after);
    // A batch of music files as read: each file's entry and failure in the batch's order, and
    // the format of each file taken, in their order.
    struct FilesRead
    {
        std::vector<PlaylistEntry> entries;
        std::vector<SourceFailure> failures;
        std::vector<std::string> formats;
    };
    // Reads files on all cores under one progress dialog that says label; nothing once the user
    // cancels it.
    std::optional<FilesRead> ReadFiles(const std::vector<std::string>& files, const QString& label);
    void OnDeleteEntry();
    void DeleteEntry(int i);
    void OnClearPlaylist();
    void OnMoveUp();
    void OnMoveDown();
    // The entries of rows (ascending) moved together to stand before row before (the count
    // for the end), in their order; they stay selected.
    void MoveEntries(const std::vector<int>& rows, int before);
    // Each selected entry one place up (or down) past its unselected neighbour; nothing when
    // the selection already touches that end.
    void MoveSelection(bool up);
    // The table shows m_entries again, with these rows selected.
    void ShowEntries(const std::vector<int>& selected);
    void UpdateLength();
    void UpdateRequiredSpace(uint64_t totalFrames);
    void UpdateFreeSpace();

private:
    void CreateControls();
    void LoadBackground();
    void CreateButtons();
    void PlaceGraphEditor();
    void CreatePresetChooser();
    void CreateToneChoosers();
    void CreateLoudnessChooser();
    // The loudness chooser on m_settings' target, with an item of its own for a target
    // that none of the presets names.
    void ShowLoudness();
    void CreatePreview();
    // Accessible names and the Tab order, one table.
    void SetUpKeyboardAccess();
    void ConnectControls();
    // Every setting's control and readout from m_settings.
    void ShowSettings();
    MixDocument CurrentMix() const;
    void ShowTitle();
    void CreateShortcuts();
    int SelectedEntry() const;
    template <class Control> Control* Item(int id) const;

    PlaylistTable* m_listPlaylist = nullptr;
    QButtonGroup* m_beatModeGroup = nullptr;
    QComboBox* m_comboPreset = nullptr;
    CGraphDlg* m_graph = nullptr;
    PreviewControl* m_pPreview = nullptr;
    MixRecovery* m_pRecovery = nullptr;
    QPixmap m_bmpBackground;
    std::optional<WindowLayout> m_layout;
    // Every control's rectangle at the base size, from which each size places it.
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_baseRects;

    // The mix, each part held once.
    MixSettings m_settings;
    CBeatCurve m_curve;                   // edited in place by the graph editor
    std::vector<PlaylistEntry> m_entries; // the list box shows them in this order
    std::string m_outputPath;             // file-system encoding; empty until chosen

    std::string m_mixPath;  // the mix file, file-system encoding; empty until saved or opened
    MixDocument m_savedMix; // the mix as its file holds it (the defaults before any file)
};
