/*
 * Serves the history view from local day files. It scans for days, keeps one shown day loaded in a
 * DayHistory and mirrors its rows into a RecordListModel. While following, a QFileSystemWatcher on
 * the shown day's files and folder restarts a short single-shot timer, so a burst of file events
 * leads to one rescan. rescan either refreshes only the shown day, keeps it selected in a changed
 * list, or falls back to the first day. pause stops following and drops every watch; refresh
 * starts following again from an empty list.
 */
#include "history/localdaysource.h"

#include "history/historytexts.h"
#include "records/dayrecords.h"
#include "records/recordlistcolumns.h"
#include "records/recordlistmodel.h"

#include <QFileInfo>

namespace {

// More new rows than this are shown by a reset of the table rather than appended.
constexpr qsizetype kAppendLimit = 1000;
// The delay between a file event and the rescan it triggers. Each further event restarts the
// timer, so a burst of events merges into one rescan.
constexpr int kLookDelayMs = 50;

} // namespace

LocalDaySource::LocalDaySource(QObject *parent)
    : HistoryDaySource(parent)
    , m_model(new RecordListModel(this))
{
    m_lookSoon.setSingleShot(true);
    m_lookSoon.setInterval(kLookDelayMs);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_lookSoon, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_lookSoon,
            qOverload<>(&QTimer::start));
    // A file event may also be a day file made or removed beside the shown one.
    connect(&m_lookSoon, &QTimer::timeout, this, &LocalDaySource::rescan);
    // Puts the column captions into the model for the starting language.
    setLanguage(m_language);
}

LocalDaySource::~LocalDaySource() = default;

QStringList LocalDaySource::dayCaptions() const
{
    QStringList captions;
    captions.reserve(m_days.size());
    for (const HistoryDay &day : m_days)
        captions.append(day.label());
    return captions;
}

int LocalDaySource::shownIndex() const
{
    // Returns -1 when nothing is shown, or when the shown day's path is no longer among the
    // scanned days.
    if (!m_shown)
        return -1;
    for (int index = 0; index < m_days.size(); ++index)
        if (m_days[index].path == m_shown->path)
            return index;
    return -1;
}

void LocalDaySource::showDay(int index)
{
    load(index);
    emit dayShown();
    emit dayChanged();
}

QAbstractItemModel *LocalDaySource::rows() const
{
    return m_model;
}

// The main list's English widths and a little air.
QList<int> LocalDaySource::columnWidths() const
{
    QList<int> widths;
    for (const ListColumnText &column : kListColumns)
        widths.append(column.width.english + 24);
    return widths;
}

HistoryFigures LocalDaySource::figures() const
{
    if (!m_shown)
        return {};
    // The settings file is a few lines: read as the figures are asked for, it follows the day.
    QList<HistoryReading> readings = m_day.readings();
    // The same port's file for the day before is given as the second source for the settings in
    // force.
    const DaySettings settings = DaySettings::Read(
        m_shown->path, DayRecords().dayFilePath(m_shown->date.addDays(-1), m_shown->port));
    if (settings.recorded())
        for (HistoryReading &reading : readings)
            reading.inForce = settings.inForce(reading.quantity);
    return {m_shown->date, readings, m_day.unreadable(), std::nullopt};
}

QString LocalDaySource::note() const
{
    return m_shown ? QString() : HistoryTexts::kNothingRecorded.in(m_language);
}

void LocalDaySource::refresh()
{
    m_following = true;
    // Clearing m_scanned makes rescan treat the list as new, so the day signals go out even when
    // the files are unchanged.
    m_scanned = false;
    m_days.clear();
    rescan();
}

void LocalDaySource::pause()
{
    m_following = false;
    m_lookSoon.stop();
    unwatch();
}

void LocalDaySource::setLanguage(Language language)
{
    m_language = language;
    SetListColumnCaptions(*m_model, language);
}

void LocalDaySource::recordsChanged(const QString &dayFile)
{
    if (!m_following)
        return;
    // A file outside the list, or a listed file that is now gone, changes the day list and needs a
    // scan. A change to the shown day only reloads its rows. Changes to other listed days are
    // ignored.
    const bool known = std::any_of(m_days.begin(), m_days.end(),
                                   [&](const HistoryDay &day) { return day.path == dayFile; });
    if (!known || !QFileInfo::exists(dayFile))
        rescan();
    else if (m_shown && m_shown->path == dayFile)
        refreshShownDay();
}

void LocalDaySource::rescan()
{
    if (!m_following)
        return;
    QList<HistoryDay> days = FindHistoryDays();
    // With the same days as the last scan, only the shown day's file can have changed.
    if (m_scanned && days == m_days) {
        refreshShownDay();
        return;
    }
    m_scanned = true;
    m_days = std::move(days);
    // The shown day is still listed, so it stays shown and dayShown is not sent.
    if (shownIndex() >= 0) {
        emit daysChanged();
        refreshShownDay();
        return;
    }
    // Otherwise the first day in the list is shown, or nothing when no day was found.
    load(m_days.isEmpty() ? -1 : 0);
    emit daysChanged();
    emit dayShown();
    emit dayChanged();
}

void LocalDaySource::load(int index)
{
    // An out-of-range index, such as -1, clears the shown day and empties the table.
    if (index < 0 || index >= m_days.size()) {
        m_shown.reset();
        m_day.load({}, {});
    } else {
        m_shown = m_days[index];
        m_day.load(m_shown->path, m_shown->warningPath);
    }
    m_model->setRows(m_day.rows());
    watchShownDay();
}

void LocalDaySource::refreshShownDay()
{
    if (!m_shown)
        return;
    const DayHistory::Change change = m_day.refresh();
    // Watching again after each refresh picks up a file that was replaced or made anew since the
    // last watch.
    watchShownDay();
    if (change == DayHistory::Change::Unchanged)
        return;
    if (!m_day.exists()) {
        rescan(); // the day's file is gone: so is its entry
        return;
    }
    const qsizetype firstNew = m_day.firstNewRow();
    // A reload, or more than kAppendLimit new rows, resets the whole table: 1001 new rows reset
    // it, while 1000 are appended. With no new rows nothing is appended, but dayChanged is still
    // sent.
    if (change == DayHistory::Change::Reloaded || m_day.rows().size() - firstNew > kAppendLimit)
        m_model->setRows(m_day.rows());
    else if (firstNew < m_day.rows().size())
        m_model->appendRows(m_day.rows().mid(firstNew));
    emit dayChanged();
}

void LocalDaySource::unwatch()
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
}

// The shown day's file, its warning file and their folder, where a file that is replaced,
// removed or made again shows.
void LocalDaySource::watchShownDay()
{
    unwatch();
    // Nothing is watched while paused or when no day is shown.
    if (!m_shown || !m_following)
        return;
    QStringList paths;
    for (const QString &path :
         {m_shown->path, m_shown->warningPath, QFileInfo(m_shown->path).path()})
        if (QFileInfo::exists(path))
            paths.append(path);
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
}
