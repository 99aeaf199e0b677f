/*
 * Shows the central store's days in the history view. refresh() asks the CentralReader for the
 * list of days, and daysRead() stores it and picks a day. showDay() then clears the table and asks
 * for that day's rows, and dayRead() fills the rows model and the figures. The reader answers by
 * signal, so m_following and m_shown decide whether an answer is still wanted: after pause(), or
 * for a day no longer shown, the answer is dropped. m_note and m_error hold what note() turns into
 * text in the current language.
 */
#include "centraldaysource.h"

#include "centralreader.h"
#include "centralrowsmodel.h"
#include "history/historytexts.h"
#include "records/recordlistcolumns.h"

#include <QSet>

#include <algorithm>

namespace {

// Desk, port, then the record list's columns, narrower than this desk's own table: the table
// scrolls sideways rather than squeeze the chart.
constexpr int kColumnWidths[] = {110, 56, 64, 76, 76, 96};
// The build fails if the model gains or loses a column without a width here.
static_assert(std::size(kColumnWidths) == CentralRowsModel::kColumnCount);

// The date as yyyy-MM-dd, two spaces, then the day's desk count; English says "1 desk" but "3
// desks", while the Chinese text is the same for one or many.
QString DayLabel(const CentralDay &day, Language language)
{
    return day.date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ") +
           QString::number(day.desks) +
           (day.desks == 1 ? Bilingual{u" 个工位", u" desk"} : Bilingual{u" 个工位", u" desks"})
               .in(language);
}

} // namespace

CentralDaySource::CentralDaySource(const CentralSettings &settings, QObject *parent)
    : HistoryDaySource(parent)
    , m_reader(std::make_unique<CentralReader>(settings))
    , m_model(new CentralRowsModel(this))
{
    connect(m_reader.get(), &CentralReader::daysRead, this, &CentralDaySource::daysRead);
    connect(m_reader.get(), &CentralReader::dayRead, this, &CentralDaySource::dayRead);
    // Gives the model its header captions for the starting language.
    setLanguage(m_language);
}

CentralDaySource::~CentralDaySource() = default;

QStringList CentralDaySource::dayCaptions() const
{
    QStringList captions;
    captions.reserve(m_days.size());
    for (const CentralDay &day : m_days)
        captions.append(DayLabel(day, m_language));
    return captions;
}

int CentralDaySource::shownIndex() const
{
    // The result is -1 when no day is shown or the shown day has left the list; daysRead() then
    // falls back to index 0.
    for (int index = 0; m_shown && index < m_days.size(); ++index)
        if (m_days[index].date == *m_shown)
            return index;
    return -1;
}

// The rows are asked for; until they come, the note says they are being read.
void CentralDaySource::showDay(int index)
{
    if (index < 0 || index >= m_days.size())
        return;
    m_shown = m_days[index].date;
    // The old day's rows and figures go at once, so the view never shows one day's rows under
    // another's date while the reader works.
    m_model->setRows({});
    m_figures = {};
    setNote(Note::Reading);
    emit dayChanged();
    // The answer arrives in dayRead(), which drops it if another day has been chosen by then.
    m_reader->readDay(*m_shown);
}

QAbstractItemModel *CentralDaySource::rows() const
{
    return m_model;
}

QList<int> CentralDaySource::columnWidths() const
{
    return QList<int>(std::begin(kColumnWidths), std::end(kColumnWidths));
}

HistoryFigures CentralDaySource::figures() const
{
    return m_figures;
}

QString CentralDaySource::note() const
{
    switch (m_note) {
    case Note::None:
        return {};
    case Note::Reading:
        return HistoryTexts::kReadingCentral.in(m_language);
    case Note::Unreadable:
        // The reader's error text follows the fixed message.
        return HistoryTexts::kCentralUnreadable.in(m_language) + m_error;
    case Note::Nothing:
        return HistoryTexts::kNothingCentral.in(m_language);
    }
    return {};
}

void CentralDaySource::refresh()
{
    // Following again: daysRead() and dayRead() take answers only while this is set.
    m_following = true;
    m_days.clear();
    m_model->setRows({});
    m_figures = {};
    setNote(Note::Reading);
    emit daysChanged();
    emit dayChanged();
    m_reader->readDays();
}

// The day shown is forgotten: the next refresh shows the newest day.
void CentralDaySource::pause()
{
    m_following = false;
    m_shown.reset();
}

void CentralDaySource::setLanguage(Language language)
{
    m_language = language;
    m_model->setHeaderData(0, Qt::Horizontal, HistoryTexts::kDesk.in(language));
    m_model->setHeaderData(1, Qt::Horizontal, HistoryTexts::kPort.in(language));
    SetListColumnCaptions(*m_model, language, 2); // after the desk and the port
    // Day captions depend on the language, so the list is announced again to rebuild them; nothing
    // is sent while paused or empty.
    if (m_following && !m_days.isEmpty())
        emit daysChanged();
}

// The day shown stays chosen while any desk still has it; otherwise the newest day is shown.
void CentralDaySource::daysRead(const QList<CentralDay> &days, const QString &error)
{
    // A list that arrives after pause() is dropped.
    if (!m_following)
        return;
    m_days = days;
    if (!error.isEmpty())
        setNote(Note::Unreadable, error);
    else if (days.isEmpty())
        setNote(Note::Nothing);
    emit daysChanged();
    if (days.isEmpty())
        emit dayChanged();
    else
        showDay(std::max(shownIndex(), 0));
}

void CentralDaySource::dayRead(QDate day, const QList<CentralRow> &rows, const QString &error)
{
    // Answers for a day no longer shown, or that arrive after pause(), are stale.
    if (!m_following || m_shown != day)
        return;
    if (error.isEmpty())
        setNote(Note::None);
    else
        setNote(Note::Unreadable, error);
    m_model->setRows(rows);
    m_figures = {day, {}, 0, 0};
    // Desks are counted once each, whatever their ports: rows from desk A on ports 1 and 2 and
    // from desk B give 2.
    QSet<QString> desks;
    m_figures.readings.reserve(rows.size());
    for (const CentralRow &row : rows) {
        m_figures.readings.append(row.reading);
        desks.insert(row.desk);
    }
    m_figures.desks = int(desks.size());
    emit dayShown();
    emit dayChanged();
}

void CentralDaySource::setNote(Note note, const QString &error)
{
    m_note = note;
    m_error = error;
}
