// A day whose settings file is huge: 2,000 readings and 300,000 settings lines (a file grown by
// hand or by a fault; the thermometer writes a line only when its settings change). Times the
// workbook export through the same call the window and `kestrim --export` use, and reading the
// day's report alone (where each reading is given the settings in force), three runs each. Runs
// offscreen in a scratch folder of its own.
#include "history/dayreport.h"
#include "history/historyday.h"
#include "records/dayrecords.h"
#include "records/daysettingsfile.h"
#include "reportexport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kReadings = 2000;
constexpr int kLines = 300000;
const QDate kDay(2026, 12, 9);

void WriteDay(const QString &dayFile)
{
    QByteArray day, settings;
    for (int i = 1; i <= kReadings; ++i)
        day += QByteArray::number(i) + ',' +
               QTime(7, 0).addSecs(i * 15).toString(QStringLiteral("HH:mm:ss")).toLatin1() +
               ",36.6C,24.5C\r\n";
    // The lines spread over the readings, their limits changing.
    for (int i = 0; i < kLines; ++i)
        settings += "07:00:00," + QByteArray::number(1 + qint64(i) * kReadings / kLines) +
                    ",R9Pro,C,body," + QByteArray::number(37 + i % 2) + ".5C\r\n";
    QDir().mkpath(QFileInfo(dayFile).path());
    QFile file(dayFile), lines(DaySettingsPath(dayFile));
    if (file.open(QIODevice::WriteOnly))
        file.write(day);
    if (lines.open(QIODevice::WriteOnly))
        lines.write(settings);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path()))
        return 1;
    const QString dayFile = DayRecords().dayFilePath(kDay, 3);
    WriteDay(dayFile);
    ReportContext context;
    context.settings.desk = QStringLiteral("Entrance A");
    context.made = QDateTime(kDay, QTime(19, 5));
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const ExportResult result =
            ExportDayAs(dayFile, {}, {}, context, QStringLiteral("day.xlsx"));
        std::printf("%d readings, %d settings lines → day.xlsx run %d: %.1f ms%s\n", kReadings,
                    kLines, run, double(timer.nsecsElapsed()) / 1e6,
                    result.outcome == ExportResult::Outcome::Written ? "" : " NOT WRITTEN");
    }
    for (int run = 1; run <= 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<DayReport> report = ReadDayReport(*HistoryDayOfFile(dayFile), context);
        std::printf("the day's report read (settings in force for each reading) run %d: %.1f ms, "
                    "%lld readings\n",
                    run, double(timer.nsecsElapsed()) / 1e6,
                    report ? qint64(report->readings.size()) : -1LL);
    }
    return 0;
}
