/*
 * Mouse presses and releases on a slider are watched, so that its value changes are reported as
 * one released signal once the value settles. The filter object is the slider's child, so it goes
 * away with the slider.
 */
#include "releasedcapture.h"

#include <QAbstractSlider>
#include <QEvent>

ReleasedCapture::ReleasedCapture(QAbstractSlider *slider)
    : QObject(slider)
    , m_slider(slider)
{
    slider->installEventFilter(this);
    connect(slider, &QAbstractSlider::valueChanged, this, &ReleasedCapture::onValueChanged);
}

void ReleasedCapture::onValueChanged()
{
    // Keyboard, wheel or screen reader moves report at once; mouse moves wait for the release.
    if (!m_mouseDown && !m_slider->isSliderDown())
        emit released();
}

bool ReleasedCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_mouseDown = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_mouseDown = false;
        // Let the control take the release first, so that its value is final.
        QMetaObject::invokeMethod(this, &ReleasedCapture::released, Qt::QueuedConnection);
    }
    // The event is not consumed, so the slider still handles it.
    return QObject::eventFilter(watched, event);
}
