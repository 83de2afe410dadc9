#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the whole mix's fade in and fade out, each a time (h:mm:ss) of up to the longest
// fade (kMaxFadeFrames) and no longer than the mix. A time outside that, or not a time, is kept
// as typed and refused at OK with the range named.
class FadeDialog : public QDialog
{
    Q_OBJECT

public:
    // mixSeconds: the mix's length, more than 0.
    explicit FadeDialog(double mixSeconds, QWidget* parent = nullptr);

    // The fades taken, in whole seconds (0 for none).
    int FadeInSeconds() const;
    int FadeOutSeconds() const;

    QLineEdit* m_fadeIn = nullptr;
    QLineEdit* m_fadeOut = nullptr;
    QLabel* m_refusalLabel = nullptr; // says the range of a time refused, hidden until then

    void accept() override;

private:
    int m_longest; // seconds a fade may take
};
