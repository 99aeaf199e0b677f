/*
 * SummariseDay reduces a day's readings to a DaySummary. It runs SummariseReport with settings
 * marked as not recorded, so no model, mode or limit spans are collected, and copies across the
 * counts, extremes, mean, first and last times.
 */
#include "history/daysummary.h"

#include "history/reportsummary.h"

// The same figures as the printed report's summary, without its spans of settings.
DaySummary SummariseDay(const QList<HistoryReading> &readings, int unreadable, TempUnit tempUnit)
{
    const ReportSummary report = SummariseReport(readings, unreadable, false, tempUnit);
    DaySummary summary;
    summary.readings = report.readings;
    summary.abnormal = report.abnormal;
    summary.counts = report.counts;
    summary.surface = report.surface;
    summary.temperatures = report.statistics;
    summary.highest = report.highest;
    summary.lowest = report.lowest;
    summary.mean = report.mean;
    summary.first = report.first;
    summary.last = report.last;
    summary.unreadable = report.unreadable;
    return summary;
}
