// What the start-up benches measure a start by: the system's monotonic clock, and the first
// paint of a widget.
#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <chrono>

// The steady clock is the system's monotonic one (CLOCK_MONOTONIC, QueryPerformanceCounter),
// the same in every process, so a time taken in one process can be compared in another.
inline qint64 MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of a widget and ends `loop`.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *widget, QEventLoop &loop)
        : m_loop(loop)
    {
        widget->installEventFilter(this);
    }
    qint64 at = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at == 0) {
            at = MonotonicNanoseconds();
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};
