/*
 * Builds a DayReport for one recorded day. ReadDayReport checks that the day file exists and can
 * be opened, loads its lines through DayHistory, and stamps each reading with the settings in
 * force from DaySettings::Read. Read is given the day file and the previous day's file for the
 * same port. The summary, summary lines, chart data and alarm-limit steps are then derived on
 * demand from those readings, in the context's temperature unit and language. ParseFieldNumber and
 * DayTempUnit are helpers for a stored field and a day's prevailing unit.
 */
#include "history/dayreport.h"

#include "history/dayhistory.h"
#include "history/daysummary.h"
#include "history/historytexts.h"
#include "records/dayrecords.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

QString DayReport::summaryText() const
{
    const TempUnit unit = context.settings.tempUnit;
    return SummaryText(SummariseDay(readings, unreadable, unit), unit, context.settings.language);
}

ReportSummary DayReport::summary() const
{
    return SummariseReport(readings, unreadable, settingsRecorded, context.settings.tempUnit);
}

QStringList DayReport::summaryLines() const
{
    return ReportSummaryLines(summary(), context.settings.tempUnit, context.settings.language);
}

QList<QPointF> DayReport::limitSteps(const HistoryChartData &chart) const
{
    // Recorded limit steps are used as they are. Otherwise a flat line at the context's alarm
    // limit spans the axis. Its end is kept at least one millisecond after its start so the line
    // never collapses to a point: an axis from 1000 to 1000 gives points at 1000 and 1001.
    if (!chart.limitSteps.isEmpty())
        return chart.limitSteps;
    const double limit = context.settings.alarmLimit;
    return {{double(chart.axisFromMs), limit},
            {double(std::max(chart.axisToMs, chart.axisFromMs + 1)), limit}};
}

HistoryChartData DayReport::chartData(int maxPoints) const
{
    return BuildChartData(readings, context.settings.tempUnit, maxPoints);
}

std::optional<DayReport> ReadDayReport(const HistoryDay &day, const ReportContext &context,
                                       QString *error)
{
    if (!QFileInfo(day.path).isFile()) {
        // A missing day file gives no report and no error: the error text is cleared so the caller
        // can tell absence apart from a failure to open.
        if (error)
            error->clear();
        return std::nullopt;
    }
    // DayHistory reads an unreadable file as no lines; it is told apart here.
    QFile probe(day.path);
    if (!RegularFile::Open(probe, QIODevice::ReadOnly, error))
        return std::nullopt;
    probe.close();
    DayHistory history;
    history.load(day.path, day.warningPath);
    DayReport report;
    report.day = day;
    report.context = context;
    report.rows = history.rows();
    report.readings = history.readings();
    report.unreadable = history.unreadable();
    // An invalid date gives an empty second path, so only the day file itself is read for
    // settings.
    const DaySettings settings = DaySettings::Read(
        day.path,
        day.date.isValid() ? DayRecords().dayFilePath(day.date.addDays(-1), day.port) : QString());
    report.settingsRecorded = settings.recorded();
    // Without a settings record the readings are left as loaded, and summary() is told that
    // settings were not recorded.
    if (report.settingsRecorded)
        for (HistoryReading &reading : report.readings)
            reading.inForce = settings.inForce(reading.quantity);
    return report;
}

std::optional<FieldNumber> ParseFieldNumber(const QString &field)
{
    QString number = field;
    FieldNumber parsed;
    // A trailing C or F is taken as the unit: "36.5C" gives 36.5 with °C, and "120" gives 120 with
    // no unit.
    if (field.endsWith(u'C') || field.endsWith(u'F')) {
        parsed.unit = field.endsWith(u'C') ? QStringLiteral("°C") : QStringLiteral("°F");
        number.chop(1);
    }
    bool ok = false;
    parsed.value = number.toDouble(&ok);
    // The text must still end in a digit after the chop, so a bare "C", empty once chopped, is
    // refused.
    if (!ok || number.isEmpty() || !number.back().isDigit())
        return std::nullopt;
    return parsed;
}

TempUnit DayTempUnit(const QList<HistoryReading> &readings)
{
    qsizetype fahrenheit = 0, celsius = 0;
    for (const HistoryReading &reading : readings) {
        fahrenheit += reading.unit == HistoryReading::Unit::Fahrenheit ? 1 : 0;
        celsius += reading.unit == HistoryReading::Unit::Celsius ? 1 : 0;
    }
    // A tie, including no readings at all, gives Celsius. Two Fahrenheit readings against one
    // Celsius give Fahrenheit. A reading in neither unit counts for neither side.
    return fahrenheit > celsius ? TempUnit::Fahrenheit : TempUnit::Celsius;
}
