#pragma once

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixLanes.h"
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

class CarrierPanel;
class CommandPanel;
class CurvePanel;
class MixRecovery;
class OutputPanel;
class PlaylistPanel;
class PreviewControl;

// The main window: the skin's background picture under five panels, each a class that owns
// its controls (CommandPanel, PlaylistPanel, OutputPanel, CurvePanel, CarrierPanel). It shows
// and edits one mix (settings, curve, entries, output), which it holds as data; the panels
// only show it and tell what the user changes. Run modally by CMixerApp; the program ends when
// it closes.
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
    PreviewControl* GetPreview() const;
    void SetPreviewStart(uint32_t frame);

    // Offers the mixes kept by runs that ended without saving them (MixRecovery::Offer); the
    // one the user takes becomes the window's mix, unsaved. The program calls it once the
    // window shows.
    void OfferRecovery();
    MixRecovery* GetRecovery() const { return m_pRecovery; }

    // The window's size and place, kept between runs in the desktop's settings store (nothing
    // of the mix is kept there). DoModal restores them (the first time, it opens at
    // WindowLayout::FirstSize of its screen); closing the window saves them.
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
    void OnSound(const ToneSound& sound);
    void OnFade(int seconds);
    void OnFlatBeat(int hertz);
    void OnBeatMode(BeatMode mode);
    void RestoreDefaults();
    void OnNewMix();
    void OnChooseOutput();
    // The check after a mix as the output's format has it by default.
    void VerifyAsFormatDoes();
    void OnStartMix();

    // Mix files. The save handlers return true once the mix is in its file.
    void OnOpenMix();
    bool OnSaveMix();
    bool OnSaveMixAs();
    // False when the file cannot be read (said in a message) or its reading is cancelled (said
    // nothing): the window keeps the mix it had.
    bool OpenMix(const QString& path);
    // Another program's schedule, imported as an unsaved mix titled after the file; its
    // account of what did not come along is shown once the mix is open.
    bool OpenSchedule(const std::string& file);
    // Reads mix's playlist under a progress dialog, then shows mix as the window's mix, kept in
    // mixPath (empty for a mix never saved) whose file holds saved; the playlist files that
    // cannot be read are left out and named in one message. False when the user cancels the
    // reading: the window keeps everything it had.
    bool ShowMix(const MixDocument& mix, const std::string& mixPath, const MixDocument& saved);
    bool SaveMixTo(const std::string& path);
    // True when the mix may be left: nothing unsaved, or the user saved or discarded it.
    bool ConfirmLeaveMix();

    // The length, the space and the curve's music after a change of the playlist or the fade.
    void UpdateLength();
    void UpdateRequiredSpace();

private:
    void CreateShortcuts();
    // Accessible names and the Tab order: the panels as they are read.
    void SetUpKeyboardAccess();
    // Every setting's control and readout from m_settings.
    void ShowSettings();
    MixDocument CurrentMix() const;
    void ShowTitle();
    const std::vector<PlaylistEntry>& Entries() const;

    CommandPanel* m_pCommands = nullptr;
    PlaylistPanel* m_pPlaylist = nullptr; // holds the mix's entries
    OutputPanel* m_pOutput = nullptr;
    CurvePanel* m_pCurvePanel = nullptr;
    CarrierPanel* m_pCarrier = nullptr;
    MixRecovery* m_pRecovery = nullptr;
    QPixmap m_bmpBackground;
    std::optional<WindowLayout> m_layout;
    // Every control's rectangle at the base size, from which each size places it.
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_baseRects;

    // The mix, each part held once (the entries by the playlist panel).
    MixSettings m_settings;
    CBeatCurve m_curve;       // edited in place by the graph editor
    MixLanes m_lanes;         // as the mix file gave them: played and saved again
    std::string m_outputPath; // file-system encoding; empty until chosen
    bool m_bVerify = false;   // check the beat of the output after a mix

    std::string m_mixPath;  // the mix file, file-system encoding; empty until saved or opened
    QString m_importedName; // the schedule an unsaved mix was imported from, for the title
    MixDocument m_savedMix; // the mix as its file holds it (the defaults before any file)
};
