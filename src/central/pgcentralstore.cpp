/*
 * Writes this installation's readings and mirrors its deletions into PostgreSQL through one
 * PgConnection. open() connects and has introduce() record the installation. write() sends a batch
 * as one multi-row upsert; when the server refuses a value as data, it rolls back and retries
 * reading by reading under savepoints, setting aside the refused ones. mirror() tags deleted rows
 * with their deletion number, trims each file's live rows past what it kept, and advances
 * removals_done, all in one transaction. Every failing statement goes through fail(), which gives
 * Unreachable or Refused depending on whether the connection survives a rollback.
 */
#include "pgcentralstore.h"

#include "centraljournal.h"
#include "centralschema.h"
#include "logging.h"

#include <QDateTime>
#include <QMap>

namespace {

// Values bound per reading. RowPlaceholders numbers exactly this many and insert() appends exactly
// this many, so the two must change together.
constexpr int kRowValues = 11;

// The conflict key includes removal, and new rows always carry removal 0. A resend therefore
// updates only the live row; a reading sent again after its deletion was mirrored lands in a fresh
// row rather than reviving the tagged one.
const QString kInsert = QStringLiteral(
    "INSERT INTO readings (installation, desk, port, day, quantity, taken_at, value, unit,"
    " environment, environment_unit, abnormal, deleted, removal) VALUES %1"
    " ON CONFLICT (installation, port, day, quantity, removal) DO UPDATE SET"
    " desk = EXCLUDED.desk, taken_at = EXCLUDED.taken_at, value = EXCLUDED.value,"
    " unit = EXCLUDED.unit, environment = EXCLUDED.environment,"
    " environment_unit = EXCLUDED.environment_unit, abnormal = EXCLUDED.abnormal,"
    " deleted = false, updated_at = now()");

// Example: first = 12 yields $12 through $22 in order. That is the second row of a batch, since
// the first row used $1 through $11.
QString RowPlaceholders(int first)
{
    QStringList p;
    for (int i = 0; i < kRowValues; ++i)
        p.append(QStringLiteral("$%1").arg(first + i));
    // Every value travels as text; the casts give each one its column's type. deleted false and
    // removal 0 are fixed for each new row.
    return QStringLiteral("(CAST(%1 AS uuid), %2, CAST(%3 AS integer), CAST(%4 AS date),"
                          " CAST(%5 AS bigint), CAST(%6 AS timestamp), CAST(%7 AS numeric), %8,"
                          " CAST(%9 AS numeric), %10, CAST(%11 AS boolean), false, 0)")
        .arg(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10]);
}

QString TakenAt(QDate day, const CentralReading &reading)
{
    // The ISO date and time joined by 'T' form one timestamp literal, cast on the server.
    return day.toString(Qt::ISODate) + u'T' + reading.time.toString(Qt::ISODate);
}

} // namespace

PgCentralStore::PgCentralStore(const CentralSettings &settings)
    : m_installation(settings.installation)
    , m_desk(settings.desk)
    , m_connection(settings, QStringLiteral("sender"))
{}

bool PgCentralStore::open()
{
    if (m_connection.isOpen())
        return true;
    if (!OpenCurrent(m_connection))
        return false;
    // A desk that connects but cannot be recorded is closed, so the next open() starts again from
    // the connection.
    if (!introduce()) {
        qCWarning(lcCentral).noquote() << "the desk cannot be recorded:" << m_connection.error();
        m_connection.close();
        return false;
    }
    return true;
}

// The installation's row, the rows its name stored before installations had identities, its
// label on its rows, and whether another installation goes by the same name.
bool PgCentralStore::introduce()
{
    const QStringList me{m_installation, m_desk};
    // The legacy key is built on $2, the desk name, so the same two parameters serve every
    // statement in the transaction below.
    const QString legacy = LegacyInstallation(QStringLiteral("$2"));
    PgResult shared;
    // The && chain stops at the first statement that fails, and the rollback below undoes whatever
    // ran before it.
    const bool ok =
        m_connection.run(QStringLiteral("BEGIN")) &&
        m_connection.run(QStringLiteral("INSERT INTO installations (installation, desk)"
                                        " VALUES (CAST($1 AS uuid), $2) ON CONFLICT"
                                        " (installation) DO UPDATE SET desk = EXCLUDED.desk,"
                                        " seen_at = now()"),
                         me) &&
        m_connection.run(QStringLiteral("UPDATE readings SET installation = CAST($1 AS uuid)"
                                        " WHERE installation = ") +
                             legacy,
                         me) &&
        m_connection.run(QStringLiteral("DELETE FROM installations WHERE installation = ") +
                             legacy + QStringLiteral(" AND installation <> CAST($1 AS uuid)"),
                         me) &&
        m_connection.run(QStringLiteral("UPDATE readings SET desk = $2"
                                        " WHERE installation = CAST($1 AS uuid) AND desk <> $2"),
                         me) &&
        m_connection.run(QStringLiteral("SELECT count(*) FROM installations"
                                        " WHERE desk = $2 AND installation <> CAST($1 AS uuid)"),
                         me, &shared) &&
        m_connection.run(QStringLiteral("COMMIT"));
    if (!ok) {
        m_connection.rollback();
        return false;
    }
    // Only a single row with a positive count marks the name as shared. Text that does not parse
    // reads as 0, which counts as not shared.
    m_nameShared = shared.rows() == 1 && shared.text(0, 0).toInt() > 0;
    if (m_nameShared)
        qCWarning(lcCentral).noquote()
            << "another installation already uses the desk name" << m_desk
            << "; the rows stay apart (keyed by installation), but name this desk differently"
               " in Kestrim.ini to tell them apart";
    return true;
}

bool PgCentralStore::isOpen() const
{
    return m_connection.isOpen();
}

void PgCentralStore::close()
{
    m_connection.close();
}

void PgCentralStore::abort()
{
    m_connection.abort();
}

bool PgCentralStore::insert(const CentralBatch &batch, const QList<CentralReading> &readings)
{
    const QString day = batch.day.toString(Qt::ISODate);
    QStringList rows;
    QStringList values;
    rows.reserve(readings.size());
    values.reserve(readings.size() * kRowValues);
    for (const CentralReading &reading : readings) {
        // values.size() + 1, taken before this reading's values are appended, is its first
        // placeholder: the third reading starts at $23.
        rows.append(RowPlaceholders(int(values.size()) + 1));
        values << m_installation << m_desk << QString::number(batch.port) << day
               << QString::number(reading.quantity) << TakenAt(batch.day, reading) << reading.value
               << reading.unit << reading.environment << reading.environmentUnit
               << (reading.abnormal ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return m_connection.run(kInsert.arg(rows.join(u',')), values);
}

CentralStore::Outcome PgCentralStore::write(const CentralBatch &batch)
{
    // Cleared first, so setAside() never reports readings of an earlier batch, even when this one
    // fails or is empty.
    m_setAside.clear();
    // An empty batch touches nothing on the server and counts as written.
    if (batch.readings.isEmpty())
        return Outcome::Written;
    if (!m_connection.run(QStringLiteral("BEGIN")))
        return fail();
    if (!insert(batch, batch.readings)) {
        // Only a data error, meaning the server rejected a value, falls back to row by row. Any
        // other error ends the batch through fail().
        if (m_connection.failure() != PgConnection::Failure::Data)
            return fail();
        // The aborted transaction is ended before the row-by-row pass opens a new one.
        if (!m_connection.run(QStringLiteral("ROLLBACK")))
            return fail();
        return writeRowByRow(batch);
    }
    if (!m_connection.run(QStringLiteral("COMMIT")))
        return fail();
    return Outcome::Written;
}

// The server refused a value of the batch: each reading alone, the refused ones left out.
CentralStore::Outcome PgCentralStore::writeRowByRow(const CentralBatch &batch)
{
    if (!m_connection.run(QStringLiteral("BEGIN")))
        return fail();
    QList<CentralSetAside> setAside;
    for (const CentralReading &reading : batch.readings) {
        // The savepoint lets one refused reading be undone without losing the readings already
        // inserted in this transaction.
        if (!m_connection.run(QStringLiteral("SAVEPOINT reading")))
            return fail();
        if (insert(batch, {reading})) {
            if (!m_connection.run(QStringLiteral("RELEASE SAVEPOINT reading")))
                return fail();
            continue;
        }
        if (m_connection.failure() != PgConnection::Failure::Data)
            return fail();
        // The refused reading is noted with the server's message, its insert is undone, and the
        // loop goes on with the next reading.
        setAside.append({reading.quantity, m_connection.error()});
        if (!m_connection.run(QStringLiteral("ROLLBACK TO SAVEPOINT reading")))
            return fail();
    }
    if (!m_connection.run(QStringLiteral("COMMIT")))
        return fail();
    // The set-aside readings are published only after the commit; a failure before it leaves the
    // list write() cleared empty.
    m_setAside = setAside;
    return Outcome::Written;
}

CentralStore::Outcome PgCentralStore::mirror(const QList<CentralDeletion> &deletions)
{
    PgResult done;
    // FOR UPDATE locks the installation's row, so two mirrors for one installation run one after
    // the other on removals_done. A missing row also ends in fail().
    if (!m_connection.run(QStringLiteral("BEGIN")) ||
        !m_connection.run(QStringLiteral("SELECT removals_done FROM installations"
                                         " WHERE installation = CAST($1 AS uuid) FOR UPDATE"),
                          {m_installation}, &done) ||
        done.rows() != 1)
        return fail();
    // The server's word is checked: a number no desk makes (a note edited, a row set by hand)
    // would have every real deletion skipped. Such a number is set right by this mirror.
    qint64 mirrored = done.text(0, 0).toLongLong();
    if (mirrored != 0 && !JournalNumberPlausible(mirrored, QDateTime::currentMSecsSinceEpoch())) {
        qCWarning(lcCentral).noquote() << "the server's last mirrored deletion" << mirrored
                                       << "is later than any this desk makes; it is set right";
        mirrored = 0;
    }
    m_skipped.clear();
    // Each file's rows beyond what it kept are dropped once its last deletion is mirrored:
    // an earlier deletion's removed readings may still lie there.
    QMap<std::pair<int, QDate>, qint64> keptAtLast;
    qint64 last = mirrored;
    for (const CentralDeletion &deletion : deletions) {
        // A number at or below the server's last mirrored one was applied before. It is skipped
        // and reported through skipped() rather than applied again.
        if (deletion.number <= mirrored) {
            m_skipped.append(deletion.number);
            continue;
        }
        last = std::max(last, deletion.number);
        const QString day = deletion.day.toString(Qt::ISODate);
        const QStringList file{m_installation, QString::number(deletion.port), day,
                               QString::number(deletion.number)};
        // Delete All tags every live row of that port and day with the deletion's number. A kept
        // count of 0 then also removes any live row that appears later in the same mirror.
        if (deletion.all) {
            if (!m_connection.run(QStringLiteral("UPDATE readings SET deleted = true,"
                                                 " removal = CAST($4 AS bigint), updated_at = now()"
                                                 " WHERE installation = CAST($1 AS uuid)"
                                                 " AND port = CAST($2 AS integer)"
                                                 " AND day = CAST($3 AS date) AND removal = 0"),
                                  file))
                return fail();
            keptAtLast[{deletion.port, deletion.day}] = 0;
            continue;
        }
        // Each removed reading tags at most one live row matching its time, value and unit,
        // preferring the same quantity. Example: if rows 4 and 7 match and the reading is 7, row 7
        // is tagged; if neither is 7, row 4 is.
        for (const CentralReading &reading : deletion.removed) {
            // The reading itself, wherever the renumbering left it: the same quantity first.
            if (!m_connection.run(
                    QStringLiteral("UPDATE readings SET deleted = true,"
                                   " removal = CAST($4 AS bigint), updated_at = now()"
                                   " WHERE ctid = (SELECT ctid FROM readings"
                                   " WHERE installation = CAST($1 AS uuid)"
                                   " AND port = CAST($2 AS integer) AND day = CAST($3 AS date)"
                                   " AND removal = 0 AND taken_at = CAST($5 AS timestamp)"
                                   " AND value = CAST($6 AS numeric) AND unit = $7"
                                   " ORDER BY quantity = CAST($8 AS bigint) DESC, quantity"
                                   " LIMIT 1)"),
                    file + QStringList{TakenAt(deletion.day, reading), reading.value, reading.unit,
                                       QString::number(reading.quantity)}))
                return fail();
        }
        // A later deletion of the same file overwrites this entry, so only the file's last
        // deletion decides what is trimmed.
        keptAtLast[{deletion.port, deletion.day}] = deletion.kept;
    }
    // Example: kept 30 deletes live rows 31 and above outright instead of tagging them.
    for (auto it = keptAtLast.begin(); it != keptAtLast.end(); ++it)
        if (!m_connection.run(QStringLiteral("DELETE FROM readings"
                                             " WHERE installation = CAST($1 AS uuid)"
                                             " AND port = CAST($2 AS integer)"
                                             " AND day = CAST($3 AS date) AND removal = 0"
                                             " AND quantity > CAST($4 AS bigint)"),
                              {m_installation, QString::number(it.key().first),
                               it.key().second.toString(Qt::ISODate), QString::number(it.value())}))
            return fail();
    // last is the highest number applied. When every deletion was skipped it is the server's
    // value, or 0 when that value was set right.
    if (!m_connection.run(QStringLiteral("UPDATE installations SET removals_done = $2"
                                         " WHERE installation = CAST($1 AS uuid)"),
                          {m_installation, QString::number(last)}) ||
        !m_connection.run(QStringLiteral("COMMIT")))
        return fail();
    return Outcome::Written;
}

// A server that answered keeps its connection (the transaction is rolled back); one that did
// not is reached again later.
CentralStore::Outcome PgCentralStore::fail()
{
    // A lost connection skips the rollback. Otherwise the rollback runs, and the connection
    // breaking during it also reads as Unreachable.
    if (m_connection.lost())
        return Outcome::Unreachable;
    m_connection.rollback();
    return m_connection.lost() ? Outcome::Unreachable : Outcome::Refused;
}
