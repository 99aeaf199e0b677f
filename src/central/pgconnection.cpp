/*
 * Wraps one libpq connection so that every wait is bounded by answerLimitMs and can be cut short
 * by abort(). connect() starts a nonblocking connection and polls its socket until libpq reports
 * success or failure; run() sends one parameterized statement, flushes it, then drains every
 * result, keeping the last successful one and the first failure. Each outcome is sorted into a
 * Failure kind (Lost, PasswordRefused, Data, Refused) with the message and SQLSTATE kept for
 * callers. Every Lost failure closes the connection, so the next open() reconnects from scratch.
 * PgResult owns a libpq result and frees it with PQclear.
 */
#include "pgconnection.h"

#include "libpq.h"
#include "logging.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <vector>

namespace {

// How often a wait looks whether it was aborted.
constexpr int kSliceMs = 100;

// libpq's messages end in a newline and may run over several lines.
QString Message(const char *text)
{
    // Trimming drops the final newline before the rest are joined, so "FATAL: x\nDETAIL: y\n"
    // becomes "FATAL: x; DETAIL: y".
    return QString::fromUtf8(text).trimmed().replace(u'\n', QStringLiteral("; "));
}

// What a connection that failed to start says, and whether it failed on the password. The
// server's message is in its own language, so the verbose form, which carries the SQLSTATE
// ("FATAL:  28P01: …"), is asked for while connecting and told apart by the code; its
// LOCATION line and the code itself are left out of what is shown.
QString StartFailure(PGconn *conn, bool *passwordRefused)
{
    // Static so the pattern is compiled once; capture 2 is the five-character SQLSTATE.
    static const QRegularExpression code(QStringLiteral("(FATAL|ERROR):  ([0-9A-Z]{5}): "));
    QString text = QString::fromUtf8(Pq().PQerrorMessage(conn));
    const QRegularExpressionMatch found = code.match(text);
    // 28P01: invalid_password; libpq's own words when it had no password to give.
    *passwordRefused = (found.hasMatch() && found.captured(2) == QStringLiteral("28P01")) ||
                       text.contains(QStringLiteral("no password supplied"));
    // Removes the code plus the ": " after it (length 5 + 2), so "FATAL:  28P01: password failed"
    // becomes "FATAL:  password failed".
    if (found.hasMatch())
        text.replace(found.capturedStart(2), found.capturedLength(2) + 2, QString());
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf(
        [](const QString &line) { return line.startsWith(QStringLiteral("LOCATION:")); });
    // The remaining lines go through Message so the shown text is a single line.
    return Message(lines.join(u'\n').toUtf8().constData());
}

} // namespace

// The result is released with PQclear when the holder lets it go; a default PgResult holds none.
PgResult::PgResult(pg_result *result)
    : m_result(result, Pq().PQclear)
{}

int PgResult::rows() const
{
    // No result counts as zero rows, so callers can test rows() on a statement that returned
    // nothing.
    return m_result ? Pq().PQntuples(m_result.get()) : 0;
}

// libpq gives an empty string for a NULL field, so only isNull tells NULL from empty text.
QString PgResult::text(int row, int column) const
{
    return QString::fromUtf8(Pq().PQgetvalue(m_result.get(), row, column));
}

bool PgResult::isNull(int row, int column) const
{
    return Pq().PQgetisnull(m_result.get(), row, column) != 0;
}

PgConnection::PgConnection(CentralSettings settings, const QString &purpose)
    : m_settings(std::move(settings))
    , m_purpose(purpose)
{}

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::isOpen() const
{
    return m_conn && Pq().PQstatus(m_conn) == CONNECTION_OK;
}

int PgConnection::socket() const
{
    return m_conn ? Pq().PQsocket(m_conn) : -1;
}

void PgConnection::close()
{
    if (m_conn)
        Pq().PQfinish(m_conn);
    // Resetting the pointer makes a second close() do nothing and makes isOpen() and socket()
    // report closed.
    m_conn = nullptr;
}

void PgConnection::abort()
{
    m_aborted = true;
}

// Clears the SQLSTATE so a code from an earlier statement is not reported with this failure;
// returns false so callers can return its value directly.
bool PgConnection::failLost(const QString &why)
{
    m_error = why;
    m_sqlState.clear();
    m_failure = Failure::Lost;
    close();
    return false;
}

bool PgConnection::open()
{
    // A live connection is reused; anything else, including a dropped one, is replaced.
    if (isOpen())
        return true;
    return connect();
}

bool PgConnection::connect()
{
    close();
    if (m_aborted)
        return failLost(QStringLiteral("stopped"));
    QString unavailable;
    if (!LoadLibPq(&unavailable))
        return failLost(unavailable);
    const QList<QPair<QString, QString>> parameters = m_settings.connectParameters(m_purpose);
    std::vector<QByteArray> texts;
    // Room for every keyword and value is reserved so the vector never reallocates while pointers
    // into its elements are held.
    texts.reserve(size_t(parameters.size()) * 2);
    std::vector<const char *> keywords, values;
    for (const auto &[keyword, value] : parameters) {
        texts.push_back(keyword.toUtf8());
        keywords.push_back(texts.back().constData());
        texts.push_back(value.toUtf8());
        values.push_back(texts.back().constData());
    }
    // Both arrays end in a null pointer, which is how libpq finds their end.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // One deadline covers the whole start-up, not each poll step.
    const QDeadlineTimer deadline(m_settings.answerLimitMs);
    m_conn = Pq().PQconnectStartParams(keywords.data(), values.data(), 0);
    if (!m_conn)
        return failLost(QStringLiteral("out of memory"));
    if (Pq().PQstatus(m_conn) == CONNECTION_BAD)
        return failLost(Message(Pq().PQerrorMessage(m_conn)));
    // Verbose messages only while connecting, so StartFailure can read the SQLSTATE; the default
    // returns at the end of start-up.
    Pq().PQsetErrorVerbosity(m_conn, PQERRORS_VERBOSE);
    // libpq asks for a wait on writability before the first PQconnectPoll, so the loop starts as
    // if it had said WRITING.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            bool passwordRefused = false;
            // StartFailure reads the message before failLost closes the connection; the kind is
            // raised to PasswordRefused afterwards because failLost sets Lost.
            failLost(StartFailure(m_conn, &passwordRefused));
            if (passwordRefused)
                m_failure = Failure::PasswordRefused;
            return false;
        }
        if (!wait(state == PGRES_POLLING_WRITING, deadline))
            return false;
        state = Pq().PQconnectPoll(m_conn);
    }
    Pq().PQsetErrorVerbosity(m_conn, PQERRORS_DEFAULT);
    // run() relies on nonblocking sends, flushing and waiting itself.
    if (Pq().PQsetnonblocking(m_conn, 1) != 0)
        return failLost(Message(Pq().PQerrorMessage(m_conn)));
    m_failure = Failure::None;
    qCInfo(lcCentral).noquote() << "the" << m_purpose << "connected to" << m_settings.identity()
                                << (Pq().PQsslInUse(m_conn) ? "over TLS" : "without TLS");
    return true;
}

bool PgConnection::wait(bool forWriting, QDeadlineTimer deadline)
{
    for (;;) {
        if (m_aborted)
            return failLost(QStringLiteral("stopped"));
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return failLost(QStringLiteral("the server did not answer within %1 s")
                                .arg(m_settings.answerLimitMs / 1000.0));
        const int socket = Pq().PQsocket(m_conn);
        if (socket < 0)
            return failLost(Message(Pq().PQerrorMessage(m_conn)));
#ifdef Q_OS_WIN
        WSAPOLLFD watched{SOCKET(socket), SHORT(forWriting ? POLLWRNORM : POLLRDNORM), 0};
        const int ready = WSAPoll(&watched, 1, int(std::min<qint64>(left, kSliceMs)));
#else
        pollfd watched{socket, short(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&watched, 1, int(std::min<qint64>(left, kSliceMs)));
#endif
        if (ready > 0)
            return true;
        // A timeout (0) simply loops; an interrupted poll is retried, any other error ends the
        // connection.
        if (ready < 0 && errno != EINTR)
            return failLost(QStringLiteral("cannot watch the connection: %1").arg(errno));
    }
}

void PgConnection::rollback()
{
    // ROLLBACK runs through run(), which would overwrite the failure that made it necessary, so
    // that failure is saved and put back after a successful ROLLBACK; if ROLLBACK itself fails,
    // its own failure stays.
    const QString error = m_error, sqlState = m_sqlState;
    const Failure failure = m_failure;
    if (!isOpen() || !run(QStringLiteral("ROLLBACK")))
        return;
    m_error = error;
    m_sqlState = sqlState;
    m_failure = failure;
}

bool PgConnection::run(const QString &sql, const QStringList &values, PgResult *result)
{
    // Keeps the reason the connection was lost, if there was one, instead of a generic message.
    if (!isOpen())
        return failLost(m_error.isEmpty() ? QStringLiteral("not connected") : m_error);
    // One deadline covers sending the statement and reading every result.
    const QDeadlineTimer deadline(m_settings.answerLimitMs);
    const QByteArray statement = sql.toUtf8();
    std::vector<QByteArray> texts;
    std::vector<const char *> parameters;
    texts.reserve(size_t(values.size()));
    for (const QString &value : values) {
        texts.push_back(value.toUtf8());
        parameters.push_back(texts.back().constData());
    }
    // Parameters go as text with types left for the server to infer, and results come back as
    // text.
    if (!Pq().PQsendQueryParams(m_conn, statement.constData(), int(parameters.size()), nullptr,
                                parameters.data(), nullptr, nullptr, 0))
        return failLost(Message(Pq().PQerrorMessage(m_conn)));
    // What libpq could not send at once.
    for (int flushed = Pq().PQflush(m_conn); flushed != 0; flushed = Pq().PQflush(m_conn)) {
        if (flushed < 0)
            return failLost(Message(Pq().PQerrorMessage(m_conn)));
        // While libpq still holds unsent data it waits for writability, and consumes input so the
        // server is not blocked writing to us.
        if (!wait(true, deadline))
            return false;
        if (!Pq().PQconsumeInput(m_conn))
            return failLost(Message(Pq().PQerrorMessage(m_conn)));
    }
    // libpq needs PQgetResult called until it returns null before the next statement; of several
    // results the last successful one is kept and only the first failure.
    PgResult last;
    pg_result *failed = nullptr;
    for (;;) {
        while (Pq().PQisBusy(m_conn)) {
            if (!wait(false, deadline)) {
                // The held failure is freed on every early return.
                if (failed)
                    Pq().PQclear(failed);
                return false;
            }
            if (!Pq().PQconsumeInput(m_conn)) {
                if (failed)
                    Pq().PQclear(failed);
                return failLost(Message(Pq().PQerrorMessage(m_conn)));
            }
        }
        pg_result *next = Pq().PQgetResult(m_conn);
        if (!next)
            break;
        const ExecStatusType status = Pq().PQresultStatus(next);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            last = PgResult(next);
        } else if (!failed) {
            failed = next;
        } else {
            Pq().PQclear(next);
        }
    }
    if (failed) {
        const char *primary = Pq().PQresultErrorField(failed, PG_DIAG_MESSAGE_PRIMARY);
        // The primary message is shown alone, without the severity prefix; the full message is the
        // fallback.
        m_error = Message(primary ? primary : Pq().PQresultErrorMessage(failed));
        m_sqlState = QString::fromLatin1(Pq().PQresultErrorField(failed, PG_DIAG_SQLSTATE));
        Pq().PQclear(failed);
        // A failure that also dropped the connection counts as Lost.
        if (Pq().PQstatus(m_conn) != CONNECTION_OK)
            return failLost(m_error);
        // SQLSTATE classes 22 (data exception) and 23 (integrity constraint violation) mean the
        // rows were rejected, such as 23505 for a duplicate key; anything else, such as 42P01 for
        // a missing table, is Refused.
        m_failure = m_sqlState.startsWith(QStringLiteral("22")) ||
                            m_sqlState.startsWith(QStringLiteral("23"))
                        ? Failure::Data
                        : Failure::Refused;
        return false;
    }
    // A statement can succeed while the connection drops afterwards; that is still Lost.
    if (Pq().PQstatus(m_conn) != CONNECTION_OK)
        return failLost(Message(Pq().PQerrorMessage(m_conn)));
    m_failure = Failure::None;
    if (result)
        *result = last;
    return true;
}
