/*
 * Keeps a journal file of deletions made in day files, so that they can be mirrored to the server.
 * Each note holds the day file, whether all rows went or how many are kept, the removed rows, and
 * SHA-256 digests of the file as it was and of the bytes it should become. note() adds a note as
 * made with a fresh number; markMade() marks it done, withdraw() removes it, settle() checks every
 * made note against its day file, and drop() removes notes up to a number. Every change reads the
 * whole file, alters it and writes it back under one process-wide mutex.
 */
#include "centraljournal.h"

#include "history/historyreading.h"
#include "logging.h"
#include "records/filesharing.h"
#include "records/recordfile.h"
#include "regularfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace {

// A journal of the first form has neither states nor digests: its notes cannot be checked
// against the day file, and are read as done.
const QByteArray kFirstLineV1 = "kestrim-deletions 1";
// The form written now; the line after it is "next " and the number the next note gets at least.
const QByteArray kFirstLine = "kestrim-deletions 2";
const QByteArray kNextKey = "next ";
const QString kMade = QStringLiteral("made");
const QString kDone = QStringLiteral("done");

// How far ahead of the clock a note's number may be (clocks set back, notes made in one ms).
constexpr qint64 kNumberSlackMs = 24LL * 60 * 60 * 1000;

// Files are hashed a block at a time, so a long day costs no more memory than a short one.
constexpr qint64 kHashBlock = 64 * 1024;

// A digest as the journal's line keeps it: "size:sha256".
QString DigestText(const FileDigest &digest)
{
    // A file of 1200 bytes gives "1200:" followed by 64 hex digits.
    return QString::number(digest.size) + u':' + QString::fromLatin1(digest.sha256);
}

std::optional<FileDigest> DigestFromText(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    bool ok = false;
    FileDigest start{text.left(colon).toLongLong(&ok), text.mid(colon + 1).toLatin1()};
    // Text without a colon, with a size that is no non-negative number, or with a hash other than
    // 64 characters long (hex SHA-256) gives nothing.
    if (colon < 0 || !ok || start.size < 0 || start.sha256.size() != 64)
        return std::nullopt;
    return start;
}

// The SHA-256 of the first `size` bytes of `file` (all of it when `size` is negative); nothing
// when fewer bytes are there or the file cannot be read.
std::optional<FileDigest> DigestOfStart(const QString &path, qint64 size)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || !RegularFile::Open(file, QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 read = 0;
    // With size 100000, this reads 65536 bytes and then 34464; a shorter file ends the loop on an
    // empty block, and read < size then gives nothing.
    while (size < 0 || read < size) {
        const qint64 want = size < 0 ? kHashBlock : std::min(kHashBlock, size - read);
        const QByteArray block = file.read(want);
        if (block.isEmpty())
            break;
        hash.addData(block);
        read += block.size();
    }
    if (file.error() != QFileDevice::NoError || (size >= 0 && read < size))
        return std::nullopt;
    return FileDigest{read, hash.result().toHex()};
}

// The Station notes on its thread while the sender drops on its own.
QMutex &JournalMutex()
{
    // One mutex for the whole process makes each read, change and write in Update() whole, so two
    // writers cannot lose each other's notes.
    static QMutex mutex;
    return mutex;
}

struct Journal {
    qint64 next = 1;
    QList<CentralJournalEntry> entries;
};

Journal Read(const QString &path)
{
    // A missing file reads as an empty journal with next 1, without a warning; an unreadable file,
    // or one with a wrong first or second line, is also empty but warned about.
    Journal journal;
    QFile file(path);
    if (QString error; !RegularFile::Open(file, QIODevice::ReadOnly, &error)) {
        if (QFileInfo::exists(path))
            qCWarning(lcCentral).noquote() << path << "cannot be read:" << error;
        return journal;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    const bool first = lines.value(0) == kFirstLineV1;
    if ((!first && lines.value(0) != kFirstLine) || !lines.value(1).startsWith(kNextKey)) {
        qCWarning(lcCentral) << path << "is damaged; its deletions are not mirrored";
        return journal;
    }
    // A number that does not parse becomes 0, which the plausibility check below replaces with the
    // clock.
    journal.next = lines[1].mid(kNextKey.size()).toLongLong();
    // A next number beyond reach would make every new note one the sender refuses.
    if (const qint64 now = QDateTime::currentMSecsSinceEpoch();
        !JournalNumberPlausible(journal.next, now))
        journal.next = now;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = QString::fromUtf8(lines[i]).split(u'\t');
        CentralJournalEntry entry;
        bool ok = fields.size() >= (first ? 3 : 6);
        if (ok)
            entry.number = fields[0].toLongLong(&ok);
        ok = ok && entry.number > 0;
        if (ok && first) {
            entry.done = true;
            entry.printed = false;
            // Three empty fields at index 3 move a first-form line's removed rows to index 6,
            // where the loop below reads them for both forms.
            fields.insert(3, 3, QString());
        } else if (ok) {
            entry.done = fields[3] == kDone;
            const std::optional<FileDigest> before = DigestFromText(fields[4]);
            const std::optional<FileDigest> after = DigestFromText(fields[5]);
            // A second-form line needs its state to be made or done, and both digests must parse.
            ok = (entry.done || fields[3] == kMade) && before && after;
            if (ok) {
                entry.before = *before;
                entry.after = *after;
            }
        }
        if (!ok) {
            // i + 1 counts the file's lines from 1.
            qCWarning(lcCentral) << path << "line" << i + 1 << "is damaged and left out";
            continue;
        }
        entry.dayFile = fields[1];
        entry.all = fields[2] == QStringLiteral("all");
        if (!entry.all) {
            entry.kept = fields[2].toLongLong();
            for (qsizetype f = 6; f < fields.size(); ++f)
                entry.removed.append(SplitFields(fields[f]));
        }
        journal.entries.append(std::move(entry));
    }
    return journal;
}

bool Write(const QString &path, const Journal &journal)
{
    // The whole file is rewritten: the header, next, and then one tab-separated line per note,
    // with each removed row's fields joined by commas.
    QByteArray text = kFirstLine + '\n' + kNextKey + QByteArray::number(journal.next) + '\n';
    for (const CentralJournalEntry &entry : journal.entries) {
        QStringList fields{QString::number(entry.number),
                           entry.dayFile,
                           entry.all ? QStringLiteral("all") : QString::number(entry.kept),
                           entry.done ? kDone : kMade,
                           DigestText(entry.before),
                           DigestText(entry.after)};
        for (const QStringList &row : entry.removed)
            fields.append(row.join(u','));
        text += fields.join(u'\t').toUtf8() + '\n';
    }
    QString error;
    if (!FileSharing::ReplaceContents(path, text, &error)) {
        qCWarning(lcCentral) << path << "cannot be written:" << error;
        return false;
    }
    return true;
}

// Reads the journal, lets `change` alter it, and writes it back when `change` says so.
template <typename Change> bool Update(const QString &path, Change change)
{
    const QMutexLocker lock(&JournalMutex());
    Journal journal = Read(path);
    // When change returns false, the file is left untouched and the update counts as done.
    if (!change(journal))
        return true;
    return Write(path, journal);
}

} // namespace

CentralJournal::CentralJournal(QString path)
    : m_path(std::move(path))
{}

FileDigest FileDigest::Of(const QByteArray &bytes)
{
    return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
}

std::optional<FileDigest> FileDigest::OfFile(const QString &path)
{
    return DigestOfStart(path, -1);
}

bool FileDigest::begins(const QString &path) const
{
    // This hashes only the first `size` bytes; a shorter or unreadable file gives nothing, which
    // never equals a digest.
    return DigestOfStart(path, size) == *this;
}

bool DayFileShows(const CentralJournalEntry &entry, const CentralCursor *server)
{
    const QFileInfo info(entry.dayFile);
    // Keeping 0 rows counts as deleting all of them.
    const bool all = entry.all || entry.kept == 0;
    // Everything was deleted and the file is gone or empty: the deletion shows.
    if (all && (!info.exists() || (info.isFile() && info.size() == 0)))
        return true;
    if (!info.isFile() || !FileDigest::OfFile(entry.dayFile))
        return false;
    // When printed is set, a file that still begins with the bytes it had before was never
    // changed.
    if (entry.printed && entry.before.begins(entry.dayFile))
        return false;
    const RecordRows rows = LoadRecordRows(entry.dayFile);
    // A partial deletion shows only when printed is set, the file has at least `kept` rows and it
    // begins with the expected bytes.
    if (!all)
        return entry.printed && rows.size() >= entry.kept && entry.after.begins(entry.dayFile);
    // With no cursor, or an empty one, the server holds nothing to compare, so the deletion counts
    // as made.
    if (!server || server->rows <= 0)
        return true;
    // The file still begins with the rows the server has of it: they were never deleted.
    quint64 hash = kEmptyRowsHash;
    qint64 readable = 0;
    for (const QStringList &fields : rows) {
        if (readable == server->rows)
            break;
        if (!ParseHistoryReading(fields))
            continue;
        hash = HashRow(fields, hash);
        ++readable;
    }
    // Only readable rows are counted and hashed, as the cursor counts them. If the server holds 10
    // rows and the file has 4 readable ones, the deletion shows.
    return readable < server->rows || hash != server->hash;
}

bool JournalNumberPlausible(qint64 number, qint64 nowMs)
{
    // A number more than a day ahead of the clock is refused, and so are 0 and negative numbers.
    return number > 0 && number <= nowMs + kNumberSlackMs;
}

qint64 CentralJournal::note(const QString &dayFile, const RecordRows &before,
                            const RecordRows &after)
{
    CentralJournalEntry entry;
    entry.dayFile = dayFile;
    // Both lists empty means that the whole file is deleted.
    entry.all = before.isEmpty() && after.isEmpty();
    if (!entry.all) {
        entry.kept = after.size();
        entry.removed = RemovedRows(before, after);
        // When no row differs, nothing is noted and the result is 0.
        if (entry.removed.isEmpty())
            return 0;
    }
    // The digest of the bytes the remaining rows make, so that begins() can later tell whether the
    // file was written that way.
    entry.after = FileDigest::Of(RecordFileBytes(RecordLines(after)));
    const std::optional<FileDigest> now = FileDigest::OfFile(dayFile);
    bool written = false;
    // A day file that cannot be read gets no note; the warning below is logged and 0 returned.
    if (now) {
        entry.before = *now;
        written = Update(m_path, [&entry](Journal &journal) {
            // With next 1000 and the clock at 990, the note gets 1000 and next becomes 1001; with
            // the clock at 2000, it gets 2000 and next becomes 2001. Numbers thus always grow.
            entry.number = std::max(journal.next, QDateTime::currentMSecsSinceEpoch());
            journal.next = entry.number + 1;
            journal.entries.append(entry);
            return true;
        });
    }
    if (written)
        return entry.number;
    qCWarning(lcCentral) << "the deletion in" << dayFile
                         << "cannot be journaled; the server keeps those readings current";
    return 0;
}

void CentralJournal::markMade(qint64 number)
{
    Update(m_path, [number](Journal &journal) {
        for (CentralJournalEntry &entry : journal.entries)
            if (entry.number == number && !entry.done) {
                entry.done = true;
                return true;
            }
        return false;
    });
}

void CentralJournal::withdraw(qint64 number)
{
    Update(m_path, [number](Journal &journal) {
        // The file is written only when a note was removed.
        return journal.entries.removeIf([number](const CentralJournalEntry &entry) {
            return entry.number == number;
        }) > 0;
    });
}

void CentralJournal::settle()
{
    Update(m_path, [](Journal &journal) {
        QList<CentralJournalEntry> kept;
        bool changed = false;
        for (CentralJournalEntry &entry : journal.entries) {
            // The file needs writing if any note was still made, since every note that stays is
            // done afterwards.
            changed = changed || !entry.done;
            // A made note whose day file does not show the deletion is dropped; the others are
            // kept as done.
            if (!entry.done && !DayFileShows(entry)) {
                qCWarning(lcCentral) << "the deletion in" << entry.dayFile
                                     << "was noted but never made; it is withdrawn";
                continue;
            }
            entry.done = true;
            kept.append(std::move(entry));
        }
        journal.entries = std::move(kept);
        return changed;
    });
}

RecordRows RemovedRows(const RecordRows &before, const RecordRows &after)
{
    // Rows are compared without their first field. The common head and tail are trimmed, and the
    // non-empty rows left in the middle of before were removed: A B C D against A D gives B C.
    const auto same = [](const QStringList &a, const QStringList &b) {
        return a.mid(1) == b.mid(1);
    };
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && same(before[head], after[head]))
        ++head;
    qsizetype tail = 0;
    // The tail is bounded by what the head left, so no row matches twice: before A A against after
    // A gives head 1, tail 0, and A removed.
    while (tail < before.size() - head && tail < after.size() - head &&
           same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    RecordRows removed;
    for (qsizetype row = head; row < before.size() - tail; ++row)
        if (!before[row].isEmpty())
            removed.append(before[row]);
    return removed;
}

QList<CentralJournalEntry> CentralJournal::entries() const
{
    // The read takes the same mutex, so it does not interleave with an Update() in this process.
    const QMutexLocker lock(&JournalMutex());
    return Read(m_path).entries;
}

bool CentralJournal::drop(qint64 number)
{
    // With nothing left, the file still keeps the next number.
    return Update(m_path, [number](Journal &journal) {
        return journal.entries.removeIf([number](const CentralJournalEntry &entry) {
            // Every note numbered up to and including `number` goes. When none matches, nothing is
            // written and the result is true.
            return entry.number <= number;
        }) > 0;
    });
}
