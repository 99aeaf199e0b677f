/*
 * Builds a PDF report over a span of days. ReadRangeReport reads each day file in the span through
 * ReadDayReport and folds it into one RangeDay per date, keeping only counts, the highest value,
 * limit texts and abnormal rows. RangeReportPdf hands the resulting RangeReport to RangePainter on
 * an A4 QPdfWriter. RangePainter runs its single layout routine, flow, twice over the same cursor
 * arithmetic: first with drawing off to count the pages, then with the painter begun, so that each
 * footer can show the total. Positions are page coordinates in the writer's units, converted from
 * millimetres by Mm.
 */
#include "rangereportpdf.h"

#include "history/historytexts.h"
#include "history/reportsummary.h"
#include "reportpage.h"
#include "reporttexts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>

using namespace ReportPage;

namespace {

// Height of the daily chart in mm. flow reserves this plus 7 mm for the chart's title, so the
// title and the chart always share a page.
constexpr double kChartHeight = 78.0;
// Date, ports, readings, abnormal, unreadable, highest, limits: 180 mm.
constexpr std::array<double, 7> kDayWidths{24.0, 26.0, 20.0, 20.0, 22.0, 24.0, 44.0};
// Horizontal alignment of each day-table column, index for index with kDayWidths; cells adds
// vertical centring to each.
constexpr std::array<Qt::Alignment::Int, 7> kDayAlign{
    Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight,
    Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
// Column count passed to cells for every day-table header and row.
constexpr qsizetype kDayColumns = qsizetype(kDayWidths.size());
// Port, quantity, time, value, environment, limit: 180 mm.
constexpr std::array<double, 6> kRowWidths{22.0, 24.0, 28.0, 32.0, 36.0, 38.0};
// Alignment of the six fields that ReadRangeReport builds for each abnormal row, in the order of
// kRowWidths.
constexpr std::array<Qt::Alignment::Int, 6> kRowAlign{Qt::AlignLeft,    Qt::AlignRight,
                                                      Qt::AlignHCenter, Qt::AlignRight,
                                                      Qt::AlignRight,   Qt::AlignRight};

QString DateText(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Joins port numbers as serial-port names in the order given: {1, 3} gives "COM1, COM3", and an
// empty list gives an empty string.
QString PortsText(const QList<int> &ports)
{
    QStringList names;
    for (int port : ports)
        names.append(QStringLiteral("COM") + QString::number(port));
    return names.join(QStringLiteral(", "));
}

// The report is laid out twice: once to count the pages, once to draw them with "Page n of N".
class RangePainter {
public:
    // Holds references only, so the report and the writer must outlive the painter.
    RangePainter(const RangeReport &report, QPdfWriter &writer)
        : m_report(report)
        , m_writer(writer)
        , m_language(report.context.settings.language)
    {}

    // Returns the page count, or 0 when the painter cannot begin on the writer.
    int paint();

private:
    // Lays out the whole report. It draws only while m_drawing is set, but it moves m_y and m_page
    // the same way in both passes, so the counted pages and the drawn pages agree.
    void flow();
    // Room for `height` mm below the cursor, or a new page.
    void need(double height);
    // Ends the current page, with a footer and a real page break only while drawing. It then
    // starts the next page with the running head and leaves m_y 7 mm below kTop.
    void newPage();
    QString title() const
    {
        return ReportTexts::kRangeTitle.in(m_language) + QStringLiteral("  ") +
               DateText(m_report.first) + u' ' + ReportTexts::kRangeTo.in(m_language) + u' ' +
               DateText(m_report.last);
    }
    // Collects every distinct port used on any day and sorts them: days on COM3 and on COM1, COM3
    // give "COM1, COM3".
    QString placeLine() const;
    // Does nothing in the counting pass, where the painter has not been begun.
    void text(const QRectF &area, int flags, const QString &line, const QFont &font);
    // Places one row of `count` cells at the cursor. It breaks the page first when the row does
    // not fit, then moves m_y down by `height` mm.
    void cells(const QStringList &texts, const double *widths, const Qt::Alignment::Int *align,
               qsizetype count, double height, const QFont &font, bool shade = false);
    void drawChart(const QRectF &area);

    const RangeReport &m_report;
    QPdfWriter &m_writer;
    QPainter m_painter;
    Language m_language;
    // False in the counting pass and true in the drawing pass; every call that paints is guarded
    // by it.
    bool m_drawing = false;
    // The page being laid out; at the end of the counting pass it equals the total.
    int m_page = 1;
    // Stays 0 while counting, when no footer is drawn; the drawing pass sets it from the counted
    // m_page.
    int m_pages = 0;
    double m_y = 0.0; // the cursor, in drawing units
};

QString RangePainter::placeLine() const
{
    QList<int> ports;
    for (const RangeDay &day : m_report.days)
        for (int port : day.ports)
            if (!ports.contains(port))
                ports.append(port);
    std::sort(ports.begin(), ports.end());
    return ReportTexts::kPort.in(m_language) + CaptionColon(m_language) + PortsText(ports) +
           QStringLiteral("   ") + ReportTexts::kDesk.in(m_language) + CaptionColon(m_language) +
           m_report.context.settings.desk;
}

void RangePainter::text(const QRectF &area, int flags, const QString &line, const QFont &font)
{
    if (!m_drawing)
        return;
    m_painter.setPen(Qt::black);
    m_painter.setFont(font);
    m_painter.drawText(area, flags, line);
}

void RangePainter::cells(const QStringList &texts, const double *widths,
                         const Qt::Alignment::Int *align, qsizetype count, double height,
                         const QFont &font, bool shade)
{
    // need may call newPage, so m_y is read only after it.
    need(height);
    if (m_drawing) {
        // The shade is filled before the texts so that the texts stay on top of it.
        if (shade)
            m_painter.fillRect(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(height)), kAbnormalRowShade);
        double x = Mm(kLeft);
        // texts.value gives an empty string for a missing column, so a shorter list leaves its
        // trailing cells blank; each cell is inset by kCellPad on both sides.
        for (qsizetype column = 0; column < count; ++column) {
            text(QRectF(x + Mm(kCellPad), m_y, Mm(widths[column] - 2 * kCellPad), Mm(height)),
                 int(align[column]) | Qt::AlignVCenter, texts.value(column), font);
            x += Mm(widths[column]);
        }
    }
    m_y += Mm(height);
}

void RangePainter::newPage()
{
    // The footer belongs to the page being left, so it is drawn with the old m_page before the
    // count moves on.
    if (m_drawing) {
        DrawFooter(m_painter, m_language, m_report.context.made, m_page, m_pages);
        m_writer.newPage();
    }
    ++m_page;
    m_y = Mm(kTop);
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(5.0)), Qt::AlignLeft | Qt::AlignVCenter,
         title() + QStringLiteral("   ") + ReportTexts::kDesk.in(m_language) +
             CaptionColon(m_language) + m_report.context.settings.desk,
         Font(8.5));
    m_y += Mm(7.0);
}

void RangePainter::need(double height)
{
    // The row must end at or above kTableBottom; the test is made in drawing units.
    if (m_y + Mm(height) > Mm(kTableBottom))
        newPage();
}

void RangePainter::flow()
{
    const QString colon = CaptionColon(m_language);
    // Both passes start from page 1 at the top margin.
    m_page = 1;
    m_y = Mm(kTop);
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(9.0)), Qt::AlignLeft | Qt::AlignVCenter, title(),
         Font(16.0, true));
    m_y += Mm(10.5);
    // Measured against the writer's own device, so the wrapped height matches what drawText
    // produces. A long desk name can take more than one line and push everything below it down.
    const QFontMetricsF place(Font(10.5), &m_writer);
    QRectF placeRect =
        place.boundingRect(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(100.0)),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeLine());
    // boundingRect reports only the width the text used. Widening the box back to the full width
    // keeps drawing from wrapping earlier than measuring did.
    placeRect.setWidth(Mm(kWidth));
    text(placeRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeLine(), Font(10.5));
    m_y = placeRect.bottom() + Mm(2.0);
    // The range totals feed the summary line and the shading threshold; `abnormal` also decides
    // whether the abnormal section starts with its "none" row.
    int readings = 0, abnormal = 0, unreadable = 0;
    for (const RangeDay &day : m_report.days) {
        readings += day.readings;
        abnormal += day.abnormal;
        unreadable += day.unreadable;
    }
    const QString gap = QStringLiteral("   ");
    // The unreadable count joins the line only when some line of some file was no record line.
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(5.0)), Qt::AlignLeft | Qt::AlignVCenter,
         ReportTexts::kDays.in(m_language) + colon + QString::number(m_report.days.size()) + gap +
             ReportTexts::kReadings.in(m_language) + colon + QString::number(readings) + gap +
             ReportTexts::kAbnormal.in(m_language) + colon + QString::number(abnormal) +
             (unreadable > 0 ? gap + ReportTexts::kUnreadable.in(m_language) + colon +
                                   QString::number(unreadable)
                             : QString()),
         Font(9.5));
    m_y += Mm(6.0);
    // Shading every day that has an abnormal reading says nothing when every day has one: a day
    // is shaded when its share of abnormal readings is above the range's own.
    const double rangeRate = readings > 0 ? double(abnormal) / readings : 0.0;
    // Example: 40 abnormal readings in 400 give a range rate of 10%. A day with 5 of 30 (16.7%) is
    // shaded and a day with 2 of 40 (5%) is not. Days without readings are never shaded.
    const auto aboveRate = [rangeRate](const RangeDay &day) {
        return day.readings > 0 && double(day.abnormal) / day.readings > rangeRate;
    };
    // Shows the threshold as a percentage with one decimal, so a rate of 0.1 reads 10.0%.
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(4.0)), Qt::AlignLeft | Qt::AlignVCenter,
         ReportTexts::kAboveRangeRate.in(m_language)
             .arg(QString::number(rangeRate * 100.0, 'f', 1) + u'%'),
         Font(8.0));
    m_y += Mm(6.0);

    // The table of days.
    const QStringList dayCaptions{
        ReportTexts::kDate.in(m_language),       ReportTexts::kPort.in(m_language),
        ReportTexts::kReadings.in(m_language),   ReportTexts::kAbnormal.in(m_language),
        ReportTexts::kUnreadable.in(m_language), ReportTexts::kHighest.in(m_language),
        ReportTexts::kLimits.in(m_language)};
    const TempUnit unit = m_report.context.settings.tempUnit;
    cells(dayCaptions, kDayWidths.data(), kDayAlign.data(), kDayColumns, kHeaderHeight,
          Font(9.0, true));
    for (const RangeDay &day : m_report.days) {
        // A day whose files recorded no settings shows the not-recorded text instead of an empty
        // cell.
        const QString limits = day.limitsRecorded ? day.limits.join(QStringLiteral(", "))
                                                  : ReportTexts::kNotRecorded.in(m_language);
        // A day whose files had no temperature statistics shows a dash.
        const QString highest =
            day.highest ? QString::asprintf("%.1f", double(*day.highest)) + u' ' + DegreeSign(unit)
                        : QStringLiteral("-");
        // Checked here rather than left to cells, so that a page break repeats the column captions
        // at the top of the new page. cells' own need then finds room and does not break again.
        if (m_y + Mm(kRowHeight) > Mm(kTableBottom)) {
            newPage();
            cells(dayCaptions, kDayWidths.data(), kDayAlign.data(), kDayColumns, kHeaderHeight,
                  Font(9.0, true));
        }
        cells({DateText(day.date), PortsText(day.ports), QString::number(day.readings),
               QString::number(day.abnormal), QString::number(day.unreadable), highest, limits},
              kDayWidths.data(), kDayAlign.data(), kDayColumns, kRowHeight, Font(8.5),
              aboveRate(day));
    }

    // The chart of each day's readings.
    m_y += Mm(5.0);
    need(kChartHeight + 7.0);
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(6.0)), Qt::AlignLeft | Qt::AlignVCenter,
         ReportTexts::kDailyChart.in(m_language), Font(10.5, true));
    m_y += Mm(7.0);
    // The counting pass only moves the cursor past the chart.
    if (m_drawing)
        drawChart(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(kChartHeight)));
    m_y += Mm(kChartHeight + 5.0);

    // Every abnormal reading, day by day.
    need(7.0 + kHeaderHeight + kRowHeight);
    // The need just above keeps this title, one header and one row together on one page.
    text(QRectF(Mm(kLeft), m_y, Mm(kWidth), Mm(6.0)), Qt::AlignLeft | Qt::AlignVCenter,
         ReportTexts::kAbnormalReadings.in(m_language), Font(10.5, true));
    m_y += Mm(7.0);
    const QStringList rowCaptions{
        ReportTexts::kPort.in(m_language),        ReportTexts::kQuantity.in(m_language),
        ReportTexts::kTime.in(m_language),        ReportTexts::kValue.in(m_language),
        ReportTexts::kEnvironment.in(m_language), ReportTexts::kLimits.in(m_language)};
    // With no abnormal reading in the range, one full-width row says so; kWidth serves as a
    // one-cell width list.
    if (abnormal == 0)
        cells({ReportTexts::kNoAbnormalInRange.in(m_language)}, &kWidth, kRowAlign.data(), 1,
              kRowHeight, Font(8.5));
    for (const RangeDay &day : m_report.days) {
        if (day.abnormalRows.isEmpty())
            continue;
        // Keeps the date band, the captions and at least one row together.
        need(kHeaderHeight * 2 + kRowHeight);
        cells({DateText(day.date)}, &kWidth, kDayAlign.data(), 1, kHeaderHeight, Font(9.5, true));
        cells(rowCaptions, kRowWidths.data(), kRowAlign.data(), 6, kHeaderHeight, Font(9.0, true));
        for (const QStringList &row : day.abnormalRows) {
            // A break inside a day repeats both the date band and the captions, as in the day
            // table.
            if (m_y + Mm(kRowHeight) > Mm(kTableBottom)) {
                newPage();
                cells({DateText(day.date)}, &kWidth, kDayAlign.data(), 1, kHeaderHeight,
                      Font(9.5, true));
                cells(rowCaptions, kRowWidths.data(), kRowAlign.data(), 6, kHeaderHeight,
                      Font(9.0, true));
            }
            cells(row, kRowWidths.data(), kRowAlign.data(), 6, kRowHeight, Font(8.5));
        }
        m_y += Mm(2.0);
    }
    // When the sign-off and its 4 mm gap do not fit, they go to a new page under that page's
    // running head.
    need(kSignOffHeight + 4.0);
    // newPage is never called after the last page, so its footer is drawn here.
    if (m_drawing) {
        DrawSignOff(m_painter, m_language, m_y + Mm(4.0));
        DrawFooter(m_painter, m_language, m_report.context.made, m_page, m_pages);
    }
}

// A round step for the counts' axis: at most about six steps.
double CountStep(double highest)
{
    // Takes the smallest listed step that gives at most six steps. Highest 400 fails 1 to 50 (400
    // / 50 = 8) and takes 100; highest 4 takes 1. Above 300000 the fixed 100000 is returned.
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0,
                        5000.0, 10000.0, 20000.0, 50000.0})
        if (highest / step <= 6.0)
            return step;
    return 100000.0;
}

void RangePainter::drawChart(const QRectF &area)
{
    m_painter.save();
    m_painter.setFont(Font(7.5));
    // Leaves 14 mm on the left and right for the two count axes, 3 mm above the plot, and 14 mm
    // below it for the date labels and the legend.
    const QRectF plot = area.adjusted(Mm(14.0), Mm(3.0), -Mm(14.0), -Mm(14.0));
    // Counts the range's dates inclusively, dates without a day file among them, so every date has
    // its own slot.
    const qint64 dayCount = m_report.first.daysTo(m_report.last) + 1;
    // Both maxima start at 1, so no axis top can be 0, and yOf and abnormalYOf never divide by
    // zero.
    int highest = 1, highestAbnormal = 1;
    for (const RangeDay &day : m_report.days) {
        highest = std::max(highest, day.readings);
        highestAbnormal = std::max(highestAbnormal, day.abnormal);
    }
    // The readings on the left axis; the abnormal readings, a few against hundreds, on an axis
    // of their own on the right, so that 4 of 400 is a bar that can be seen.
    const double step = CountStep(highest);
    // Rounds the axis top up to a whole step: a highest count of 430 with step 100 gives 500.
    const double top = std::ceil(highest / step) * step;
    const auto yOf = [&](double count) {
        return plot.bottom() - count / top * plot.height();
    };
    const double abnormalStep = CountStep(highestAbnormal);
    const double abnormalTop = std::ceil(highestAbnormal / abnormalStep) * abnormalStep;
    const auto abnormalYOf = [&](double count) {
        return plot.bottom() - count / abnormalTop * plot.height();
    };
    // The half-step slack keeps the top line even when repeated adding drifts in floating point.
    for (double count = 0; count <= top + step / 2; count += step) {
        m_painter.setPen(QPen(kGridColour, Mm(0.15)));
        m_painter.drawLine(QPointF(plot.left(), yOf(count)), QPointF(plot.right(), yOf(count)));
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(area.left(), yOf(count) - Mm(2.5), Mm(12.5), Mm(5.0)),
                           Qt::AlignRight | Qt::AlignVCenter, QString::number(count, 'f', 0));
    }
    m_painter.setPen(kAbnormalColour.darker(130));
    for (double count = 0; count <= abnormalTop + abnormalStep / 2; count += abnormalStep)
        m_painter.drawText(
            QRectF(plot.right() + Mm(1.5), abnormalYOf(count) - Mm(2.5), Mm(12.0), Mm(5.0)),
            Qt::AlignLeft | Qt::AlignVCenter, QString::number(count, 'f', 0));
    // Each date gets an equal share of the plot's width.
    const double slot = plot.width() / double(dayCount);
    // A bar is 38% of its slot, but never thinner than 0.2 mm on long ranges.
    const double bar = std::max(slot * 0.38, Mm(0.2));
    // A date label every so many days, so the labels never run into each other.
    const qint64 every = std::max<qint64>(1, qint64(std::ceil(Mm(14.0) / slot)));
    m_painter.setPen(Qt::black);
    for (qint64 index = 0; index < dayCount; index += every) {
        const QDate date = m_report.first.addDays(index);
        m_painter.drawText(QRectF(plot.left() + slot * (double(index) + 0.5) - Mm(8.0),
                                  plot.bottom() + Mm(1.5), Mm(16.0), Mm(4.0)),
                           Qt::AlignHCenter | Qt::AlignTop, date.toString(QStringLiteral("MM-dd")));
    }
    for (const RangeDay &day : m_report.days) {
        // The readings bar ends at the slot's centre and the abnormal bar starts there, so the
        // pair is centred in the slot. x comes from the date, so dates without a file leave their
        // slots empty.
        const double x =
            plot.left() + slot * double(m_report.first.daysTo(day.date)) + slot * 0.5 - bar;
        m_painter.fillRect(QRectF(x, yOf(day.readings), bar, plot.bottom() - yOf(day.readings)),
                           kLineColour);
        // The abnormal bar is scaled on the right axis, so its height cannot be compared with the
        // readings bar's.
        if (day.abnormal > 0) {
            const QRectF mark(x + bar, abnormalYOf(day.abnormal), bar,
                              plot.bottom() - abnormalYOf(day.abnormal));
            m_painter.fillRect(mark, kAbnormalColour);
            m_painter.setPen(QPen(Qt::black, Mm(0.12)));
            m_painter.drawRect(mark);
        }
    }
    m_painter.setPen(QPen(Qt::black, Mm(0.2)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(plot);
    // The legend.
    double x = plot.left();
    const double y = plot.bottom() + Mm(10.0);
    // Draws a framed swatch and its label, then moves x 7 mm past the text actually drawn, so
    // labels of any length never overlap.
    const auto key = [&](const QColor &colour, const QString &label) {
        m_painter.fillRect(QRectF(x, y - Mm(1.5), Mm(3.0), Mm(3.0)), colour);
        m_painter.setPen(QPen(Qt::black, Mm(0.12)));
        m_painter.drawRect(QRectF(x, y - Mm(1.5), Mm(3.0), Mm(3.0)));
        QRectF used;
        m_painter.drawText(QRectF(x + Mm(4.5), y - Mm(2.0), Mm(60.0), Mm(4.0)),
                           Qt::AlignLeft | Qt::AlignVCenter, label, &used);
        x = used.right() + Mm(7.0);
    };
    key(kLineColour, HistoryTexts::kReadingsSeries.in(m_language));
    key(kAbnormalColour, ReportTexts::kAbnormalRightScale.in(m_language));
    m_painter.restore();
}

int RangePainter::paint()
{
    // Counting pass: the painter is not begun, and m_pages is 0.
    m_drawing = false;
    m_pages = 0;
    flow();
    m_pages = m_page;
    if (!m_painter.begin(&m_writer))
        return 0;
    m_drawing = true;
    // The same flow again, now drawing, with the total known for every footer.
    flow();
    m_painter.end();
    return m_pages;
}

} // namespace

// Builds `report` from the day files in the range one file at a time, keeping per-date figures and
// abnormal rows but not the readings themselves.
ExportResult ReadRangeReport(const QList<HistoryDay> &days, QDate first, QDate last,
                             const ReportContext &context, RangeReport *report)
{
    const QList<HistoryDay> chosen = DaysInRange(days, first, last);
    // An empty selection returns before `report` is touched.
    if (chosen.isEmpty())
        return {ExportResult::Outcome::NothingRecorded, {}, {}};
    report->first = first;
    report->last = last;
    report->context = context;
    // From here on `report` is rewritten; a file that cannot be read leaves it holding only what
    // was read before that file.
    report->days.clear();
    const TempUnit unit = context.settings.tempUnit;
    for (const HistoryDay &file : chosen) {
        QString error;
        const std::optional<DayReport> day = ReadDayReport(file, context, &error);
        if (!day)
            return {ExportResult::Outcome::NotRead, file.path,
                    error.isEmpty() ? QStringLiteral("it is gone") : error};
        // Files of one date merge into a single RangeDay only when they follow each other in
        // `chosen`. The first file, or any change of date, starts a new entry.
        if (report->days.isEmpty() || report->days.last().date != file.date)
            report->days.append(RangeDay{file.date, {}, 0, 0, 0, {}, {}, false, {}});
        RangeDay &into = report->days.last();
        into.ports.append(file.port);
        const ReportSummary summary = day->summary();
        into.readings += summary.readings;
        into.abnormal += summary.abnormal;
        // Only files with temperature statistics count toward highest: the first one sets it, and
        // later ones keep the larger value.
        if (summary.statistics > 0)
            into.highest =
                into.highest ? std::max(*into.highest, summary.highest) : summary.highest;
        into.unreadable += summary.unreadable;
        // A day counts as having its limits recorded when any of its files recorded settings.
        into.limitsRecorded = into.limitsRecorded || summary.settingsRecorded;
        // Each limit becomes text in the report's unit, such as 37.5 followed by the degree sign.
        // Equal texts from several files or spans appear once.
        for (const auto &span : summary.limits) {
            const QString limit =
                span.value
                    ? QString::asprintf("%.1f", double(*span.value)) + u' ' + DegreeSign(unit)
                    : ReportTexts::kNotRecorded.in(context.settings.language);
            if (!into.limits.contains(limit))
                into.limits.append(limit);
        }
        // Walks rows and readings by the same index and keeps only the abnormal readings.
        for (qsizetype row = 0; row < day->rows.size(); ++row) {
            const HistoryReading &reading = day->readings[row];
            if (!reading.abnormal)
                continue;
            const QStringList &fields = day->rows[row];
            // Shows the limit in force at that reading, converted to the report's unit.
            const QString limit =
                reading.inForce
                    ? QString::asprintf("%.1f", double(reading.inForce->alarmLimitIn(unit))) +
                          u' ' + DegreeSign(unit)
                    : ReportTexts::kNotRecorded.in(context.settings.language);
            // Follows the abnormal table's column order: the port, the day row's first two fields
            // as stored, its next two through ReportValueText, then the limit.
            into.abnormalRows.append({QStringLiteral("COM") + QString::number(file.port),
                                      fields.value(0), fields.value(1),
                                      ReportValueText(fields.value(2)),
                                      ReportValueText(fields.value(3)), limit});
        }
    }
    return {ExportResult::Outcome::Written, {}, {}};
}

// Returns the PDF's bytes, or an empty array when the painter could not begin.
QByteArray RangeReportPdf(const RangeReport &report, int *pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int drawn = 0;
    {
        // The writer and the painter live only in this block; the buffer outlives them and is read
        // afterwards.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With no page margins, every position is placed from kLeft and kTop directly.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The resolution fixes the drawing units that Mm converts millimetres into.
        writer.setResolution(kDpi);
        const Language language = report.context.settings.language;
        writer.setTitle(ReportTexts::kRangeTitle.in(language) + u' ' + DateText(report.first) +
                        u' ' + ReportTexts::kRangeTo.in(language) + u' ' + DateText(report.last));
        writer.setCreator(QStringLiteral("Kestrim"));
        RangePainter painter(report, writer);
        drawn = painter.paint();
    }
    // Receives 0 when nothing was drawn.
    if (pages)
        *pages = drawn;
    return drawn > 0 ? buffer.data() : QByteArray();
}
