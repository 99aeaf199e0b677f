// How long Kestrim takes to start: from the moment the process is started to the window's first
// paint, as the program starts it (application set-up, font substitutes, the real CKestrimDlg
// with its real clock, prompts and speech engine, initialised and shown), on the offscreen
// platform (QT_QPA_PLATFORM is set to offscreen unless it is set already), in an empty working
// folder (a first start at a desk: no Kestrim.ini, no index, no records).
//
// This program starts itself kRuns times, taking turns with bench_bare_dialog (a bare Qt dialog
// of 60 plain controls, the floor Qt sets), and reports for each the first start and the median
// of the others, before main() and from it, and Kestrim's ratio to the floor; each start is
// measured from just before its process is created.
#include "benchsupport.h"
#include "controls/fonts.h"
#include "firstpaint.h"
#include "window/ckestrimdlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRuns = 15;
constexpr char kStartVariable[] = "KESTRIM_BENCH_START_NS";

// One start, as main() and CKestrimApp::InitInstance do it, up to the window's first paint.
int Start(int argc, char **argv, qint64 processStarted)
{
    const qint64 mainEntered = MonotonicNanoseconds();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrim"));
    QApplication::setApplicationDisplayName(QStringLiteral("QUELLOR   V2.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kestrim.Kestrim"));
    const qint64 applicationMade = MonotonicNanoseconds();
    InstallFontSubstitutes();
    const qint64 fontsInstalled = MonotonicNanoseconds();
    CKestrimDlg dialog;
    const qint64 windowMade = MonotonicNanoseconds();
    QEventLoop loop;
    FirstPaint painted(&dialog, loop);
    dialog.show();
    const qint64 shown = MonotonicNanoseconds();
    loop.exec();
    // The whole, then the steps after main(): the application, the font substitutes, the
    // window's construction, show() (its initialisation: port probe, preferences, speech, the
    // central store), and the event loop up to the first paint.
    const auto ms = [](qint64 from, qint64 to) {
        return double(to - from) / 1e6;
    };
    std::printf("%.2f %.2f %.2f %.2f %.2f %.2f %.2f\n", ms(processStarted, painted.at),
                ms(mainEntered, painted.at), ms(mainEntered, applicationMade),
                ms(applicationMade, fontsInstalled), ms(fontsInstalled, windowMade),
                ms(windowMade, shown), ms(shown, painted.at));
    std::fflush(stdout);
    std::_Exit(0); // the start is measured; how the program ends is another matter
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kStartVariable))
        return Start(argc, argv, qEnvironmentVariable(kStartVariable).toLongLong());

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    // Kestrim and the bare dialog take turns, so that both meet the same load on the machine.
    struct Measured {
        std::vector<double> total, inMain;
        std::vector<std::vector<double>> steps; // Kestrim's steps after main(), in order
        double first = 0, firstInMain = 0;
    };
    Measured kestrim, bare;
    const auto start = [](const QString &program, Measured &into, int run) {
        QTemporaryDir folder;
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kStartVariable), QString::number(MonotonicNanoseconds()));
        process.setProcessEnvironment(environment);
        process.start(program, {});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            std::fprintf(stderr, "start %d of %s failed\n", run + 1, qPrintable(program));
            return false;
        }
        const QList<QByteArray> times = process.readAllStandardOutput().trimmed().split(' ');
        const double shown = times.value(0).toDouble();
        const double fromMain = times.value(1).toDouble();
        if (run == 0) {
            into.first = shown;
            into.firstInMain = fromMain;
        } else {
            into.total.push_back(shown);
            into.inMain.push_back(fromMain);
            into.steps.resize(std::max<size_t>(into.steps.size(), size_t(times.size() - 2)));
            for (qsizetype step = 2; step < times.size(); ++step)
                into.steps[size_t(step - 2)].push_back(times[step].toDouble());
        }
        return true;
    };
    for (int run = 0; run < kRuns; ++run) {
        if (!start(QCoreApplication::applicationFilePath(), kestrim, run) ||
            !start(QStringLiteral(KESTRIM_BARE_DIALOG_PATH), bare, run))
            return 1;
    }
    std::printf("process start to the first paint (%d starts each, taking turns):\n", kRuns);
    const auto report = [](const char *name, const Measured &measured) {
        std::vector<double> beforeMain;
        for (size_t i = 0; i < measured.total.size(); ++i)
            beforeMain.push_back(measured.total[i] - measured.inMain[i]);
        std::printf("  %-28s first %7.1f ms (%.1f ms from main()); later: median %7.1f ms, "
                    "max %7.1f ms; median %6.1f ms before main(), %6.1f ms from main()\n",
                    name, measured.first, measured.firstInMain, Percentile(measured.total, 0.5),
                    Percentile(measured.total, 1.0), Percentile(beforeMain, 0.5),
                    Percentile(measured.inMain, 0.5));
        return std::pair(Percentile(beforeMain, 0.5), Percentile(measured.inMain, 0.5));
    };
    const auto [kestrimBefore, kestrimFrom] = report("Kestrim", kestrim);
    const auto [bareBefore, bareFrom] = report("bare dialog, 60 controls", bare);
    if (kestrim.steps.size() == 5)
        std::printf("  Kestrim from main(), medians: QApplication %.1f ms, font substitutes %.1f "
                    "ms, window made %.1f ms, show() %.1f ms, to the first paint %.1f ms\n",
                    Percentile(kestrim.steps[0], 0.5), Percentile(kestrim.steps[1], 0.5),
                    Percentile(kestrim.steps[2], 0.5), Percentile(kestrim.steps[3], 0.5),
                    Percentile(kestrim.steps[4], 0.5));
    std::printf("  Kestrim / bare dialog: %.2fx in all, %.2fx before main(), %.2fx from main()\n",
                Percentile(kestrim.total, 0.5) / Percentile(bare.total, 0.5),
                kestrimBefore / bareBefore, kestrimFrom / bareFrom);
    return 0;
}
