#pragma once

#include <QLabel>

// A one-line label that shows a text too long for its field cut at a letter's end with an
// ellipsis, never in the middle of a letter. text() stays the whole text.
class ElidingLabel : public QLabel
{
public:
    using QLabel::QLabel;

    // The text as the label paints it.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRect() const;
};
