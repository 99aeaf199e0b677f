// Tells when a slider's value is taken: when the operator lets go of the mouse (after a drag or
// a click), or at once when the value moves without the mouse, by the keyboard, the wheel or a
// screen reader's value, which have no release to wait for.
#pragma once

#include <QObject>

class QAbstractSlider;

class ReleasedCapture : public QObject {
    Q_OBJECT

public:
    explicit ReleasedCapture(QAbstractSlider *slider);

signals:
    void released();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onValueChanged();

    QAbstractSlider *m_slider = nullptr;
    // A mouse button is down on the slider: its moves wait for the release.
    bool m_mouseDown = false;
};
