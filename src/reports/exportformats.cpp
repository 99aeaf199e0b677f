/*
 * Maps each export file ending to a function that writes one day and a function that writes a
 * range of days, and builds the dialog's filters and the list of endings from the same table. The
 * PDF and workbook paths first read the day files into reports and stop at the first one that
 * cannot be read. Text and CSV go straight to ExportDay or ExportDayRange. Every outcome comes
 * back as an ExportResult with its outcome, its path and an error text.
 */
#include "exportformats.h"

#include "dayworkbook.h"
#include "history/rangeexport.h"
#include "rangereportpdf.h"
#include "reportpdf.h"

#include <algorithm>
#include <array>

namespace {

ExportResult Unreadable(const QString &path, const QString &error)
{
    // A reader that fails with no error text is taken to mean there was nothing to read, so no
    // path is reported.
    return error.isEmpty() ? ExportResult{ExportResult::Outcome::NothingRecorded, {}, {}}
                           : ExportResult{ExportResult::Outcome::NotRead, path, error};
}

ExportResult WriteWorkbook(const QList<DayReport> &reports, bool range, const QString &target)
{
    QString error;
    const QByteArray bytes = DayWorkbook(reports, range, &error);
    // DayWorkbook returns no bytes on any failure and sets the error text.
    if (bytes.isEmpty())
        return {ExportResult::Outcome::NotWritten, target, error};
    return WriteExportFile(target, bytes);
}

ExportResult WritePdf(const QByteArray &pdf, const QString &target)
{
    // An empty PDF is the only sign that drawing failed.
    if (pdf.isEmpty())
        return {ExportResult::Outcome::NotWritten, target,
                QStringLiteral("the report cannot be drawn")};
    return WriteExportFile(target, pdf);
}

// The day's report: read from its files as they are now.
std::optional<DayReport> ReadDay(const DayExportJob &job, ExportResult *failure)
{
    if (job.dayFile.isEmpty()) {
        *failure = {ExportResult::Outcome::NothingRecorded, {}, {}};
        return std::nullopt;
    }
    // A file name that does not parse still yields a day that carries the file's path, with its
    // other fields empty or zero.
    const HistoryDay day =
        HistoryDayOfFile(job.dayFile).value_or(HistoryDay{{}, 0, job.dayFile, {}});
    QString error;
    std::optional<DayReport> report = ReadDayReport(day, job.context, &error);
    // failure is written only when the read fails; on success the caller's value stays as it was.
    if (!report)
        *failure = Unreadable(job.dayFile, error);
    return report;
}

ExportResult DayText(const DayExportJob &job)
{
    return ExportDay(job.dayFile, job.lines, job.csvHeader, job.target);
}

ExportResult DayPdf(const DayExportJob &job)
{
    ExportResult failure;
    const std::optional<DayReport> report = ReadDay(job, &failure);
    return report ? WritePdf(DayReportPdf(*report), job.target) : failure;
}

ExportResult DayXlsx(const DayExportJob &job)
{
    ExportResult failure;
    const std::optional<DayReport> report = ReadDay(job, &failure);
    return report ? WriteWorkbook({*report}, false, job.target) : failure;
}

ExportResult RangeCsv(const RangeExportJob &job)
{
    return ExportDayRange(job.days, job.first, job.last, job.csvHeader, job.target);
}

ExportResult RangeXlsx(const RangeExportJob &job)
{
    const QList<HistoryDay> chosen = DaysInRange(job.days, job.first, job.last);
    if (chosen.isEmpty())
        return {ExportResult::Outcome::NothingRecorded, {}, {}};
    QList<DayReport> reports;
    for (const HistoryDay &day : chosen) {
        QString error;
        std::optional<DayReport> report = ReadDayReport(day, job.context, &error);
        // In a range, a day that was listed but reads back empty is reported as unreadable rather
        // than as nothing recorded, and no partial workbook is written.
        if (!report)
            return Unreadable(day.path, error.isEmpty() ? QStringLiteral("it is gone") : error);
        reports.append(std::move(*report));
    }
    return WriteWorkbook(reports, true, job.target);
}

ExportResult RangePdf(const RangeExportJob &job)
{
    RangeReport report;
    const ExportResult read = ReadRangeReport(job.days, job.first, job.last, job.context, &report);
    // Any outcome other than Written from reading is handed back as it is.
    if (read.outcome != ExportResult::Outcome::Written)
        return read;
    return WritePdf(RangeReportPdf(report), job.target);
}

// The filters of .txt and .csv are the ones the program has always offered, in either language.
const std::array<ExportFormatRow, 4> kFormats{{
    {ExportFormat::Text, "txt", {u"TempTable (*.txt)", u"TempTable (*.txt)"}, DayText, nullptr},
    {ExportFormat::Csv, "csv", {u"TempTable(*.csv)", u"TempTable(*.csv)"}, DayText, RangeCsv},
    {ExportFormat::Report, "pdf", {u"报表 (*.pdf)", u"Report (*.pdf)"}, DayPdf, RangePdf},
    {ExportFormat::Workbook,
     "xlsx",
     {u"工作簿 (*.xlsx)", u"Workbook (*.xlsx)"},
     DayXlsx,
     RangeXlsx},
}};

} // namespace

std::span<const ExportFormatRow> ExportFormats()
{
    return kFormats;
}

const ExportFormatRow *ExportFormatFor(const QString &target)
{
    // The dot is part of the match, so "day.XLSX" finds the workbook row but "daytxt" finds
    // nothing and yields nullptr.
    for (const ExportFormatRow &row : kFormats)
        if (target.endsWith(u'.' + QLatin1String(row.ending), Qt::CaseInsensitive))
            return &row;
    return nullptr;
}

QStringList ExportFilters(bool range, Language language)
{
    QStringList filters;
    for (const ExportFormatRow &row : kFormats)
        if (range ? row.range != nullptr : row.day != nullptr)
            filters.append(row.filter.in(language));
    return filters;
}

QString ExportEndings(bool range)
{
    QStringList endings;
    for (const ExportFormatRow &row : kFormats)
        if (range ? row.range != nullptr : row.day != nullptr)
            endings.append(u'.' + QLatin1String(row.ending));
    // takeLast needs at least one ending, which the table gives in both cases: a range yields
    // ".csv, .pdf or .xlsx".
    const QString last = endings.takeLast();
    return endings.isEmpty() ? last
                             : endings.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
