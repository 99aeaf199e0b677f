/*
 * Builds the one-day PDF report from a DayReport. ReportPainter first computes every box and each
 * page's row count without drawing, then draws all pages in one pass with the total already known.
 * Page 1 holds the title, the place line, the wrapped summary and a temperature chart scaled by
 * ScaleChart, followed by the table; later pages carry a running head and more rows. The form
 * decides the rows: every reading, only the abnormal ones, or none for the summary form.
 * DayReportPdf puts the painter on an A4 QPdfWriter and can report the page count, the degree
 * lines drawn, and the summary and chart boxes in points.
 */
#include "reportpdf.h"

#include "history/historytexts.h"
#include "history/reportsummary.h"
#include "reportpage.h"
#include "reporttexts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace ReportPage;

constexpr double kChartHeight = 82.0;
// Quantity, time, value, environment, abnormal: 180 mm in all.
constexpr std::array<double, 5> kColumnWidths{24.0, 32.0, 34.0, 44.0, 46.0};
// Alignment of each table column, index for index with kColumnWidths.
constexpr std::array<Qt::Alignment::Int, 5> kColumnAlign{
    Qt::AlignRight, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
// Past this many readings the line is drawn without a dot for each.
constexpr qsizetype kDottedReadings = 150;
// The rows a sign-off that needs a page of its own takes over with it.
constexpr qsizetype kCarriedRows = 5;

// Declared ahead so that drawChartGrid and drawChartLines can take a scale by reference before its
// definition.
struct ChartScale;

class ReportPainter {
public:
    ReportPainter(const DayReport &report, QPdfWriter &writer)
        : m_report(report)
        , m_writer(writer)
        , m_language(report.context.settings.language)
        , m_rowFont(Font(8.5))
        , m_abnormalRowFont(Font(8.5, true))
    {
        // m_shown is fixed here: the full form lists every row, and any other form only the
        // abnormal ones. The summary form then draws no table, through listsRows.
        for (qsizetype row = 0; row < report.rows.size(); ++row)
            if (report.context.form == ReportForm::Full || report.readings[row].abnormal)
                m_shown.append(row);
    }

    int paint();
    // Valid after paint. It is the count of degree lines the grid drew, and stays 0 when the chart
    // had no temperatures.
    int degreeLines() const { return m_degreeLines; }
    // Boxes in drawing units; layOutFirstPage sets them during paint.
    QRectF summaryRect() const { return m_summaryRect; }
    QRectF chartRect() const { return m_chartRect; }

private:
    QString colon() const { return CaptionColon(m_language); }
    QString title() const
    {
        QString text = ReportTexts::kTitle.in(m_language) + QStringLiteral("  ") +
                       m_report.day.date.toString(QStringLiteral("yyyy-MM-dd"));
        if (m_report.context.form == ReportForm::AbnormalOnly)
            text += QStringLiteral("  (") + ReportTexts::kAbnormalOnly.in(m_language) + u')';
        return text;
    }
    QString placeLine() const
    {
        return ReportTexts::kPort.in(m_language) + colon() + QStringLiteral("COM") +
               QString::number(m_report.day.port) + QStringLiteral("   ") +
               ReportTexts::kDesk.in(m_language) + colon() + m_report.context.settings.desk;
    }
    // The summary form has no table at all, not even its header.
    bool listsRows() const { return m_report.context.form != ReportForm::Summary; }
    // Where the table starts on the first page: below the heading, summary and chart.
    double layOutFirstPage();
    // Where the table starts on later pages: below the running head.
    double layOutLaterPages();
    void drawFirstPageHead();
    void drawRunningHead();
    void drawChart(const QRectF &area);
    void drawChartGrid(const QRectF &area, const ChartScale &scale, int axisTicks);
    void drawChartLines(const ChartScale &scale, const HistoryChartData &data,
                        const QList<QPointF> &limits);
    void drawChartLegend(const QRectF &plot, double lowestLimit, double highestLimit);
    void drawTableHeader(double top);
    void drawRow(qsizetype row, double top);
    void drawNoRows(double top);
    void drawSignOff(double top);
    void drawFooter(int page, int pages);

    const DayReport &m_report;
    QPdfWriter &m_writer;
    QPainter m_painter;
    Language m_language;
    QFont m_rowFont;
    QFont m_abnormalRowFont;
    // Indexes into the report's rows, in order.
    QList<qsizetype> m_shown; // the rows the table lists
    QRectF m_placeRect;
    QRectF m_runningRect;
    QStringList m_summaryLines;
    QRectF m_summaryRect;
    QRectF m_chartRect;
    int m_degreeLines = 0;
};

// The summary's items ("Readings: 5", "Abnormal: 1", …) flow onto as many lines as they need,
// never broken inside an item.
QStringList SummaryLines(const QString &summary, const QFontMetricsF &metrics, double width)
{
    // Items are separated by three spaces, so single spaces inside an item never split it. If
    // "Readings: 5   Abnormal: 1" fits the width but the next item does not, that item starts a
    // second line. An item wider than the width still gets one unbroken line of its own.
    const QString gap = QStringLiteral("   ");
    QStringList lines;
    for (const QString &item : summary.split(gap)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + gap + item) <= width)
            lines.last() += gap + item;
        else
            lines.append(item);
    }
    return lines;
}

// Text that wraps at the margin: a long desk name goes on a line of its own instead of being
// cut off.
constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

double ReportPainter::layOutFirstPage()
{
    const QFontMetricsF place(Font(10.5), &m_writer);
    // Measured 10.5 mm below kTop, under the 9 mm title, then widened back to the full width,
    // since boundingRect reports only the width used.
    m_placeRect = place.boundingRect(QRectF(Mm(kLeft), Mm(kTop + 10.5), Mm(kWidth), Mm(200.0)),
                                     kWrap, placeLine());
    m_placeRect.setWidth(Mm(kWidth));
    const QFontMetricsF metrics(Font(9.5), &m_writer);
    m_summaryLines.clear();
    // Each of the report's summary lines is wrapped separately, so items from different summary
    // lines never share a line.
    for (const QString &line : m_report.summaryLines())
        m_summaryLines += SummaryLines(line, metrics, Mm(kWidth));
    // Measured as drawn: a Chinese summary is set in the CJK face, whose lines are taller than
    // the Latin face's, and a box of Latin lines would cut its last line off.
    m_summaryRect =
        QRectF(Mm(kLeft), m_placeRect.bottom() + Mm(2.0), Mm(kWidth),
               metrics
                   .boundingRect(QRectF(0, 0, Mm(kWidth), Mm(200.0)), Qt::AlignLeft | Qt::AlignTop,
                                 m_summaryLines.join(u'\n'))
                   .height());
    // The chart sits 3 mm below the summary, and the table starts 5 mm under the chart.
    m_chartRect = QRectF(Mm(kLeft), m_summaryRect.bottom() + Mm(3.0), Mm(kWidth), Mm(kChartHeight));
    return m_chartRect.bottom() + Mm(5.0);
}

double ReportPainter::layOutLaterPages()
{
    const QFontMetricsF metrics(Font(8.5), &m_writer);
    m_runningRect = metrics.boundingRect(QRectF(Mm(kLeft), Mm(kTop), Mm(kWidth), Mm(100.0)), kWrap,
                                         title() + QStringLiteral("   ") + placeLine());
    m_runningRect.setWidth(Mm(kWidth));
    // The running head reserves at least 7 mm below kTop, and more when it wraps to another line.
    return std::max(Mm(kTop + 7.0), m_runningRect.bottom() + Mm(2.0));
}

void ReportPainter::drawFirstPageHead()
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(Font(16.0, true));
    m_painter.drawText(QRectF(Mm(kLeft), Mm(kTop), Mm(kWidth), Mm(9.0)),
                       Qt::AlignLeft | Qt::AlignVCenter, title());
    m_painter.setFont(Font(10.5));
    m_painter.drawText(m_placeRect, kWrap, placeLine());
    m_painter.setFont(Font(9.5));
    m_painter.drawText(m_summaryRect, Qt::AlignLeft | Qt::AlignTop, m_summaryLines.join(u'\n'));
    // Uses the box from layOutFirstPage, so layout must run before drawing.
    drawChart(m_chartRect);
}

void ReportPainter::drawRunningHead()
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(Font(8.5));
    m_painter.drawText(m_runningRect, kWrap, title() + QStringLiteral("   ") + placeLine());
}

// The tick step of the degrees: a round number (1, 2 or 5 times a power of ten, at least 0.2)
// giving at most ten steps over any span.
double DegreeStep(double span)
{
    constexpr double kSteps = 10.0;
    // Example: span 3 gives 0.3, so power is 0.1. Factors 1 and 2 need 30 and 15 steps and 5 needs
    // 6, so the step is 0.5. Span 1 gives 0.1, which is not above 0.2, so the step is 0.2. The
    // negated test also sends a NaN span to 0.2.
    if (!(span / kSteps > 0.2))
        return 0.2;
    const double power = std::pow(10.0, std::floor(std::log10(span / kSteps)));
    for (double factor : {1.0, 2.0, 5.0})
        if (span / (factor * power) <= kSteps)
            return factor * power;
    // Reached when even factor 5 needs more than ten steps: span 7 needs 14 steps of 0.5, so the
    // step becomes 1.
    return 10.0 * power;
}

// The most lines of degrees drawn: ten steps and their two ends, whatever the span.
constexpr int kMostDegreeLines = 12;

// Where the chart's values lie on the page: the plot's rectangle, the degrees from `low` to
// `high` in lines `step` apart, and the times of day from `from` to `to` (ms since midnight).
struct ChartScale {
    QRectF plot;
    double low = 0.0;
    double high = 0.0;
    double step = 1.0;
    double from = 0.0;
    double to = 1.0;

    // Maps a point of (ms since midnight, degrees) to page coordinates; page y grows downward, so
    // higher degrees sit higher on the plot.
    QPointF at(const QPointF &point) const
    {
        return QPointF(plot.left() + (point.x() - from) / (to - from) * plot.width(),
                       plot.bottom() - (point.y() - low) / (high - low) * plot.height());
    }
};

// The degrees span the readings and every limit in force, half a degree more on each side.
ChartScale ScaleChart(const QRectF &plot, const HistoryChartData &data, double lowestLimit,
                      double highestLimit)
{
    ChartScale scale;
    scale.plot = plot;
    const double lowest = std::min(double(data.lowest), lowestLimit);
    const double highest = std::max(double(data.highest), highestLimit);
    // Example: readings from 36.1 to 37.8 with a limit of 37.5 give a span of ceil(38.3) −
    // floor(35.6) = 4 and a step of 0.5. Then low = floor(71.2) × 0.5 = 35.5 and high = ceil(76.6)
    // × 0.5 = 38.5. The span is at least 1, so high − low is never 0.
    scale.step = DegreeStep(std::max(std::ceil(highest + 0.5) - std::floor(lowest - 0.5), 1.0));
    scale.low = std::floor((lowest - 0.5) / scale.step) * scale.step;
    scale.high = std::ceil((highest + 0.5) / scale.step) * scale.step;
    scale.from = data.axisFromMs;
    // Keeps `to` at least 1 ms past `from`, so at() never divides by zero when every reading has
    // the same time.
    scale.to = std::max(double(data.axisToMs), scale.from + 1.0);
    return scale;
}

// Each pen is built once on first use; the chart and its legend share it, so the legend swatches
// match the lines.
const QPen &LimitPen()
{
    static const QPen pen(kAbnormalColour, Mm(0.35), Qt::DashLine);
    return pen;
}

const QPen &ReadingsPen()
{
    static const QPen pen(kLineColour, Mm(0.3));
    return pen;
}

const QPen &AbnormalMarkPen()
{
    static const QPen pen(Qt::black, Mm(0.18));
    return pen;
}

void ReportPainter::drawChart(const QRectF &area)
{
    const HistoryChartData data = m_report.chartData();
    m_painter.save();
    m_painter.setFont(Font(7.5));
    // A day without temperatures gets a framed message instead of axes, and no degree lines are
    // counted.
    if (data.isEmpty()) {
        m_painter.setPen(QPen(Qt::black, Mm(0.2)));
        m_painter.drawRect(area);
        m_painter.drawText(area, Qt::AlignCenter, HistoryTexts::kNoTemperatures.in(m_language));
        m_painter.restore();
        return;
    }
    // The limits in force over the day, as a step line; the axis shows each of them.
    const QList<QPointF> limits = m_report.limitSteps(data);
    // Starts from the first step point, which expects limitSteps to return at least one point
    // whenever the data has readings.
    double lowestLimit = limits.first().y(), highestLimit = lowestLimit;
    for (const QPointF &point : limits) {
        lowestLimit = std::min(lowestLimit, point.y());
        highestLimit = std::max(highestLimit, point.y());
    }
    // The plot leaves 13 mm on the left for the degree labels and 13 mm below for the times and
    // the legend.
    const ChartScale scale = ScaleChart(area.adjusted(Mm(13.0), Mm(5.0), -Mm(2.0), -Mm(13.0)), data,
                                        lowestLimit, highestLimit);
    drawChartGrid(area, scale, data.axisTicks);
    drawChartLines(scale, data, limits);
    drawChartLegend(scale.plot, lowestLimit, highestLimit);
    m_painter.restore();
}

// The grid, with the degrees on the left and the times of day below, and the plot's frame.
void ReportPainter::drawChartGrid(const QRectF &area, const ChartScale &scale, int axisTicks)
{
    const QRectF &plot = scale.plot;
    // Counts lines from low to high inclusive: 35.5 to 38.5 at 0.5 is 6 steps and 7 lines. The
    // count is clamped to 2–12, and is 2 when an end is not finite.
    m_degreeLines = std::isfinite(scale.high) && std::isfinite(scale.low)
                        ? std::clamp(int(std::lround((scale.high - scale.low) / scale.step)) + 1, 2,
                                     kMostDegreeLines)
                        : 2;
    for (int line = 0; line < m_degreeLines; ++line) {
        const double degrees = scale.low + line * scale.step;
        const double y = scale.at({scale.from, degrees}).y();
        m_painter.setPen(QPen(kGridColour, Mm(0.15)));
        m_painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        m_painter.setPen(Qt::black);
        // Uses one decimal when the step is below a degree, so half-degree lines are not shown as
        // whole numbers.
        m_painter.drawText(QRectF(area.left(), y - Mm(2.5), Mm(11.5), Mm(5.0)),
                           Qt::AlignRight | Qt::AlignVCenter,
                           QString::number(degrees, 'f', scale.step < 1.0 ? 1 : 0));
    }
    // Spreads the time ticks evenly over from–to, between 2 and 12 of them; 5 ticks over
    // 06:00–18:00 fall every 3 hours.
    const int ticks = std::clamp(axisTicks, 2, kMostDegreeLines);
    for (int tick = 0; tick < ticks; ++tick) {
        const double ms = scale.from + (scale.to - scale.from) * tick / (ticks - 1);
        const double x = scale.at({ms, scale.low}).x();
        m_painter.setPen(QPen(kGridColour, Mm(0.15)));
        m_painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        m_painter.setPen(Qt::black);
        m_painter.drawText(
            QRectF(x - Mm(10.0), plot.bottom() + Mm(1.8), Mm(20.0), Mm(4.0)),
            Qt::AlignHCenter | Qt::AlignTop,
            QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm")));
    }
    // The unit's sign sits above the degree labels.
    m_painter.drawText(QRectF(area.left(), area.top(), Mm(11.5), Mm(4.0)),
                       Qt::AlignRight | Qt::AlignTop,
                       DegreeSign(m_report.context.settings.tempUnit));
    m_painter.setPen(QPen(Qt::black, Mm(0.2)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(plot);
}

// The alarm limit's steps, the readings' line (dotted while the dots stay apart) and a mark on
// each abnormal reading, clipped to the plot.
void ReportPainter::drawChartLines(const ChartScale &scale, const HistoryChartData &data,
                                   const QList<QPointF> &limits)
{
    // Clips to the plot plus 1.5 mm, so abnormal marks of 1.1 mm radius on its edge stay whole.
    m_painter.setClipRect(scale.plot.adjusted(-Mm(1.5), -Mm(1.5), Mm(1.5), Mm(1.5)));
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(LimitPen());
    QPolygonF limitLine;
    for (const QPointF &point : limits)
        limitLine.append(scale.at(point));
    m_painter.drawPolyline(limitLine);
    QPolygonF line;
    line.reserve(data.readings.size());
    for (const QPointF &point : data.readings)
        line.append(scale.at(point));
    m_painter.setPen(ReadingsPen());
    m_painter.drawPolyline(line);
    if (data.readings.size() <= kDottedReadings) {
        m_painter.setBrush(kLineColour);
        for (const QPointF &point : line)
            m_painter.drawEllipse(point, Mm(0.45), Mm(0.45));
    }
    m_painter.setPen(AbnormalMarkPen());
    m_painter.setBrush(kAbnormalColour);
    // The abnormal marks come last, so they sit above both lines.
    for (const QPointF &point : data.abnormal)
        m_painter.drawEllipse(scale.at(point), Mm(1.1), Mm(1.1));
    // Clipping is switched off before the legend, which lies below the plot.
    m_painter.setClipping(false);
}

// The legend, below the times: readings, abnormal readings and the limit (or its range).
void ReportPainter::drawChartLegend(const QRectF &plot, double lowestLimit, double highestLimit)
{
    const TempUnit unit = m_report.context.settings.tempUnit;
    const double y = plot.bottom() + Mm(9.5);
    double x = plot.left();
    // Draws a label, then moves x 7 mm past the text actually drawn, so the next swatch follows it
    // whatever its length.
    const auto label = [&](const QString &text) {
        m_painter.setPen(Qt::black);
        const QRectF box(x, y - Mm(2.0), Mm(60.0), Mm(4.0));
        QRectF used;
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text, &used);
        x = used.right() + Mm(7.0);
    };
    m_painter.setPen(ReadingsPen());
    m_painter.drawLine(QPointF(x, y), QPointF(x + Mm(7.0), y));
    x += Mm(9.0);
    label(HistoryTexts::kReadingsSeries.in(m_language));
    m_painter.setPen(AbnormalMarkPen());
    m_painter.setBrush(kAbnormalColour);
    m_painter.drawEllipse(QPointF(x + Mm(1.5), y), Mm(1.1), Mm(1.1));
    x += Mm(4.5);
    label(HistoryTexts::kAbnormalSeries.in(m_language));
    m_painter.setPen(LimitPen());
    m_painter.drawLine(QPointF(x, y), QPointF(x + Mm(7.0), y));
    x += Mm(9.0);
    // Shows one value when a single limit held all day, otherwise the lowest and highest joined by
    // an en dash.
    label(HistoryTexts::kAlarmLimit.in(m_language) + u' ' +
          (lowestLimit == highestLimit ? DegreesText(float(lowestLimit), unit)
                                       : DegreesText(float(lowestLimit), unit) + u'–' +
                                             DegreesText(float(highestLimit), unit)));
}

void ReportPainter::drawTableHeader(double top)
{
    const QStringList captions{
        ReportTexts::kQuantity.in(m_language), ReportTexts::kTime.in(m_language),
        ReportTexts::kValue.in(m_language), ReportTexts::kEnvironment.in(m_language),
        ReportTexts::kAbnormal.in(m_language)};
    m_painter.setPen(Qt::black);
    m_painter.setFont(Font(9.0, true));
    double x = Mm(kLeft);
    for (size_t column = 0; column < kColumnWidths.size(); ++column) {
        const double width = Mm(kColumnWidths[column]);
        m_painter.drawText(
            QRectF(x + Mm(kCellPad), top, width - Mm(2 * kCellPad), Mm(kHeaderHeight)),
            int(kColumnAlign[column]) | Qt::AlignVCenter, captions[int(column)]);
        x += width;
    }
    // A rule under the captions separates them from the rows.
    m_painter.setPen(QPen(Qt::black, Mm(0.3)));
    m_painter.drawLine(QPointF(Mm(kLeft), top + Mm(kHeaderHeight)),
                       QPointF(Mm(kLeft + kWidth), top + Mm(kHeaderHeight)));
}

void ReportPainter::drawRow(qsizetype row, double top)
{
    const QStringList &fields = m_report.rows[row];
    const bool abnormal = m_report.readings[row].abnormal;
    const QRectF band(Mm(kLeft), top, Mm(kWidth), Mm(kRowHeight));
    if (abnormal)
        m_painter.fillRect(band, kAbnormalRowShade);
    m_painter.setFont(abnormal ? m_abnormalRowFont : m_rowFont);
    m_painter.setPen(Qt::black);
    double x = Mm(kLeft);
    for (size_t column = 0; column < kColumnWidths.size(); ++column) {
        const double width = Mm(kColumnWidths[column]);
        // Column 4 holds no field: it shows the abnormal word on abnormal rows and stays empty
        // otherwise. Columns 2 and 3 go through ReportValueText, and 0 and 1 are drawn as stored.
        const QString text = column >= 4
                                 ? (abnormal ? ReportTexts::kAbnormal.in(m_language) : QString())
                             : column >= 2 ? ReportValueText(fields.value(int(column)))
                                           : fields.value(int(column));
        if (!text.isEmpty())
            m_painter.drawText(
                QRectF(x + Mm(kCellPad), top, width - Mm(2 * kCellPad), Mm(kRowHeight)),
                int(kColumnAlign[column]) | Qt::AlignVCenter, text);
        x += width;
    }
    // A hairline every five rows guides the eye across the page.
    if ((row + 1) % 5 == 0) {
        m_painter.setPen(QPen(kGridColour, Mm(0.15)));
        m_painter.drawLine(band.bottomLeft(), band.bottomRight());
    }
}

void ReportPainter::drawFooter(int page, int pages)
{
    DrawFooter(m_painter, m_language, m_report.context.made, page, pages);
}

void ReportPainter::drawNoRows(double top)
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(m_rowFont);
    m_painter.drawText(QRectF(Mm(kLeft + kCellPad), top, Mm(kWidth), Mm(kRowHeight)),
                       Qt::AlignLeft | Qt::AlignVCenter, ReportTexts::kNoAbnormal.in(m_language));
}

void ReportPainter::drawSignOff(double top)
{
    DrawSignOff(m_painter, m_language, top);
}

int ReportPainter::paint()
{
    // All layout is done before the painter begins, so the page count is known when the first
    // footer is drawn.
    const double firstTop = layOutFirstPage();
    const double laterTop = layOutLaterPages();
    // Counts the rows that fit below a header between tableTop and kTableBottom, at least one: 100
    // mm of room with 5 mm rows gives 20.
    const auto rowsFrom = [](double tableTop) {
        return std::max(1, int((Mm(kTableBottom) - tableTop - Mm(kHeaderHeight)) / Mm(kRowHeight)));
    };
    // Each page's rows; the sign-off follows the last row, on a page of its own when it does not
    // fit below it.
    QList<qsizetype> pageRows;
    double signOffTop = firstTop;
    if (listsRows()) {
        // With nothing to list, one row is still reserved for the "none" line.
        const qsizetype rows = std::max<qsizetype>(m_shown.size(), 1); // "none" takes a row
        qsizetype placed = 0;
        // Fills pages in turn: the first from firstTop, the rest from laterTop. signOffTop lands 4
        // mm below the last row placed.
        while (placed < rows) {
            const double top = pageRows.isEmpty() ? firstTop : laterTop;
            const qsizetype count = std::min<qsizetype>(rows - placed, rowsFrom(top));
            pageRows.append(count);
            placed += count;
            signOffTop = top + Mm(kHeaderHeight) + count * Mm(kRowHeight) + Mm(4.0);
        }
        // A sign-off that does not fit below the last row takes the last rows over with it: a
        // page holding only "Checked by / Signature / Date" would be signed apart from the day.
        if (signOffTop + Mm(kSignOffHeight) > Mm(kTableBottom)) {
            // Example: a last page of 12 rows moves min(11, kCarriedRows) = 5, leaving 7. A last
            // page of 1 row moves that row, which leaves that page without a table.
            const qsizetype last = pageRows.last();
            const qsizetype carried = last > 1 ? std::min<qsizetype>(last - 1, kCarriedRows) : last;
            pageRows.last() -= carried;
            pageRows.append(carried);
            // The sign-off now follows the carried rows on the new last page.
            signOffTop = laterTop + Mm(kHeaderHeight) + carried * Mm(kRowHeight) + Mm(4.0);
        }
    } else {
        // The summary form is a single page without a table; the sign-off sits right under the
        // chart, at firstTop.
        pageRows.append(0);
    }
    const int pages = int(pageRows.size());

    if (!m_painter.begin(&m_writer))
        return 0;
    qsizetype shown = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            m_writer.newPage();
        double top = page == 1 ? firstTop : laterTop;
        if (page == 1)
            drawFirstPageHead();
        else
            drawRunningHead();
        const qsizetype rows = pageRows[page - 1];
        if (rows > 0) {
            drawTableHeader(top);
            top += Mm(kHeaderHeight);
            // The "none" line takes the first row slot. rows is 1 here and m_shown is empty, so
            // the loop below draws nothing.
            if (m_shown.isEmpty())
                drawNoRows(top);
            // `shown` carries over from page to page, so m_shown is walked exactly once.
            for (qsizetype n = 0; n < rows && shown < m_shown.size();
                 ++n, ++shown, top += Mm(kRowHeight))
                drawRow(m_shown[shown], top);
        }
        if (page == pages)
            drawSignOff(signOffTop);
        drawFooter(page, pages);
    }
    m_painter.end();
    return pages;
}

} // namespace

// Draws the report into an in-memory PDF and returns its bytes, or an empty array when the painter
// could not begin.
QByteArray DayReportPdf(const DayReport &report, ReportLayout *layout)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    int degreeLines = 0;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(kDpi);
        const Language language = report.context.settings.language;
        writer.setTitle(ReportTexts::kTitle.in(language) + u' ' +
                        report.day.date.toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral(" COM") + QString::number(report.day.port));
        writer.setCreator(QStringLiteral("Kestrim"));
        ReportPainter painter(report, writer);
        pages = painter.paint();
        degreeLines = painter.degreeLines();
        if (layout) {
            const auto points = [](const QRectF &rect) {
                // Drawing units are kDpi per inch and PDF points are 72 per inch, so a box kDpi
                // units wide becomes 72 points wide.
                constexpr double kPointsPerUnit = 72.0 / kDpi;
                return QRectF(rect.topLeft() * kPointsPerUnit, rect.size() * kPointsPerUnit);
            };
            layout->summaryBox = points(painter.summaryRect());
            layout->chartBox = points(painter.chartRect());
        }
    }
    // Filled even when painting failed, in which case pages is 0.
    if (layout) {
        layout->pages = pages;
        layout->degreeLines = degreeLines;
    }
    return pages > 0 ? buffer.data() : QByteArray();
}
