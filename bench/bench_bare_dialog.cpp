// The floor for bench_startup: a bare Qt dialog of 60 plain controls (labels, line edits, check
// boxes, buttons; about as many as Kestrim's window has), linked with Qt Widgets alone and shown
// on the same platform, measured the same way from process start to its first paint. It is
// started by bench_startup, never alone: the start time comes in KESTRIM_BENCH_START_NS.
#include "firstpaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const qint64 mainEntered = MonotonicNanoseconds();
    const qint64 processStarted = qEnvironmentVariable("KESTRIM_BENCH_START_NS").toLongLong();
    // The offscreen platform's notes (propagateSizeHints) would mix into bench_startup's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication application(argc, argv);
    QDialog dialog;
    auto *grid = new QGridLayout(&dialog);
    for (int row = 0; row < 15; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(row)), row, 0);
        grid->addWidget(new QLineEdit(QStringLiteral("%1").arg(row * 7)), row, 1);
        grid->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(row)), row, 2);
        grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(row)), row, 3);
    }
    QEventLoop loop;
    FirstPaint painted(&dialog, loop);
    dialog.show();
    loop.exec();
    std::printf("%.2f %.2f\n", double(painted.at - processStarted) / 1e6,
                double(painted.at - mainEntered) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}
