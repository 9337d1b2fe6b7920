/*
 * Runs libpq's non-blocking calls to completion by polling its socket under a deadline. Open
 * drives the handshake; Exec sends a command and collects its results, and callers may use those
 * two halves themselves. Every wait goes through WaitFor, which a Waker can end from another
 * thread. A wait that fails, times out or is woken closes the connection, so the caller has to
 * open it again before the next command.
 */
#include "store/PgConnection.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korvalen::store {

// Non-blocking, so that Clear returns at once when there has been no wake.
Waker::Waker()
    : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

Waker::~Waker()
{
    if (fd_ >= 0)
        close(fd_);
}

void Waker::Wake()
{
    const uint64_t one = 1;
    // A full counter (never reached) still leaves the eventfd readable: nothing is lost.
    [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

// One read takes the whole counter and resets it: after three wakes the first Clear reads 3 and
// returns true, and the next returns false.
bool Waker::Clear()
{
    uint64_t count = 0;
    return read(fd_, &count, sizeof count) == sizeof count && count > 0;
}

// Does not drain the wakers. A wake that has not been cleared ends every later wait on that waker
// at once, so whoever owns it must call Clear before waiting afresh.
Waited WaitFor(int fd, short events, const QDeadlineTimer &deadline, const Waker *waker,
               const Waker *other)
{
    for (;;) {
        pollfd fds[3];
        nfds_t n = 0;
        if (fd >= 0)
            fds[n++] = {fd, events, 0};
        // Index 0 when there is no fd and 1 otherwise; the entries from here on are wakers.
        const nfds_t firstWaker = n;
        for (const Waker *w : {waker, other}) {
            if (w)
                fds[n++] = {w->Fd(), POLLIN, 0};
        }
        // Computed anew in each round, so that interrupting signals do not extend the deadline. A
        // negative value means no deadline, which poll takes as -1.
        const qint64 remaining = deadline.remainingTime();
        const int timeout =
            remaining < 0 ? -1 : static_cast<int>(std::min<qint64>(remaining, INT32_MAX));
        const int ready = poll(fds, n, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Waited::Failed;
        }
        if (ready == 0)
            return Waited::TimedOut;
        // Wakers are looked at before the socket, so a stop wins even when data has arrived too.
        for (nfds_t i = firstWaker; i < n; ++i) {
            if (fds[i].revents)
                return Waited::Woken;
        }
        // Errors and hang-ups on the socket also count as ready; the libpq call that follows
        // reports them.
        return Waited::Ready;
    }
}

// Drops the marks anywhere in the text and folds line breaks into blanks: "ERROR:  no table", a
// line break and "HINT:  create it" become "no table create it". Null gives an empty string.
QString OneLineMessage(const char *message)
{
    QString text = QString::fromUtf8(message ? message : "");
    static const QRegularExpression marks(QStringLiteral("\\b(FATAL|ERROR|DETAIL|HINT):\\s+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(marks, QString());
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

PgConnection::~PgConnection()
{
    Close();
}

// Clearing the pointer makes a second call harmless and lets IsOpen tell the truth.
void PgConnection::Close()
{
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

// Drops any earlier connection first. The deadline covers the whole handshake, and error_ outlives
// the Close at the end, so Error() still tells why it failed.
bool PgConnection::Open(const QByteArray &connInfo, int timeoutMs, const Waker *stop)
{
    Close();
    answered_ = false;
    error_.clear();
    const QDeadlineTimer deadline(timeoutMs);
    // Later keywords override what the expanded connection string says, except that the
    // fallback name applies only where it names no application.
    const char *const keywords[] = {"dbname", "fallback_application_name", "client_encoding",
                                    nullptr};
    const char *const values[] = {connInfo.constData(), "korvalen", "UTF8", nullptr};
    // The final 1 makes libpq expand dbname as a complete connection string.
    conn_ = PQconnectStartParams(keywords, values, 1);
    if (!conn_) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    // libpq asks for the first wait to be for writing, before PQconnectPoll has been called at
    // all.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    for (;;) {
        if (PQstatus(conn_) == CONNECTION_BAD || polling == PGRES_POLLING_FAILED) {
            error_ = OneLineMessage(PQerrorMessage(conn_));
            break;
        }
        if (polling == PGRES_POLLING_OK) {
            // From here on sending may leave data in libpq's buffer, which is why Send has to
            // flush in a loop.
            PQsetnonblocking(conn_, 1);
            return true;
        }
        // The socket is asked for in every round, because libpq may switch to another one during
        // the handshake.
        const Waited waited = WaitFor(
            PQsocket(conn_), polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline, stop);
        if (waited == Waited::TimedOut) {
            error_ =
                QStringLiteral("no answer from the server within %1 s").arg(timeoutMs / 1000.0);
            break;
        }
        if (waited == Waited::Woken) {
            error_ = QStringLiteral("stopped");
            break;
        }
        if (waited == Waited::Failed) {
            error_ = QStringLiteral("cannot wait for the server: %1").arg(qt_error_string(errno));
            break;
        }
        polling = PQconnectPoll(conn_);
        // Past the socket's connect the server is there: a failure from now on is its answer.
        const ConnStatusType status = PQstatus(conn_);
        if (status != CONNECTION_STARTED && status != CONNECTION_BAD && status != CONNECTION_NEEDED)
            answered_ = true;
    }
    Close();
    return false;
}

QString PgConnection::ServerVersion() const
{
    if (!conn_)
        return {};
    const char *version = PQparameterStatus(conn_, "server_version");
    QString text = QString::fromUtf8(version ? version : "");
    // The server may add a build note after a blank; only the part before it is kept.
    return text.section(QLatin1Char(' '), 0, 0);
}

// Callers turn libpq's message into a QString before this call, since closing frees the connection
// that holds it.
PgResult PgConnection::Fail(const QString &error, bool broken)
{
    PgResult result;
    result.Error = error;
    result.Broken = broken;
    if (broken)
        Close();
    return result;
}

// After false the connection is closed and conn_ is null, so callers must return without touching
// it. Keeping it open would let a late answer be taken for the next command's.
bool PgConnection::WaitSocket(short events, const QDeadlineTimer &deadline, const Waker *stop,
                              PgResult &result)
{
    switch (WaitFor(PQsocket(conn_), events, deadline, stop)) {
    case Waited::Ready:
        return true;
    case Waited::TimedOut:
        result = Fail(QStringLiteral("no answer from the server in time"), true);
        return false;
    case Waited::Woken:
        result = Fail(QStringLiteral("stopped"), true);
        return false;
    case Waited::Failed:
        break;
    }
    result =
        Fail(QStringLiteral("cannot wait for the server: %1").arg(qt_error_string(errno)), true);
    return false;
}

PgResult PgConnection::Exec(const char *sql, std::span<const QByteArray> params, int timeoutMs,
                            const Waker *stop)
{
    // Both halves share one deadline: if sending takes 10 s of the default 60, collecting has 50 s
    // left.
    const QDeadlineTimer deadline(timeoutMs);
    PgResult failure;
    if (!Send(sql, params, deadline, stop, failure))
        return failure;
    return Collect(deadline, stop);
}

bool PgConnection::Send(const char *sql, std::span<const QByteArray> params,
                        const QDeadlineTimer &deadline, const Waker *stop, PgResult &failure)
{
    if (!conn_) {
        failure = Fail(QStringLiteral("not connected"), true);
        return false;
    }
    int sent;
    if (params.empty()) {
        // The simple protocol accepts several commands in one text; the call with parameters
        // accepts just one.
        sent = PQsendQuery(conn_, sql);
    } else {
        std::vector<const char *> values(params.size());
        std::vector<int> lengths(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            // Only a null array becomes SQL NULL; an empty one that is not null is sent as an
            // empty string.
            values[i] = params[i].isNull() ? nullptr : params[i].constData();
            lengths[i] = static_cast<int>(params[i].size());
        }
        sent = PQsendQueryParams(conn_, sql, static_cast<int>(params.size()), nullptr,
                                 values.data(), lengths.data(), nullptr, 0);
    }
    if (!sent) {
        // A refusal by libpq that leaves the connection intact is not marked broken, and the
        // connection stays open.
        failure = Fail(OneLineMessage(PQerrorMessage(conn_)), PQstatus(conn_) == CONNECTION_BAD);
        return false;
    }
    // The command may be larger than the socket takes at once.
    for (;;) {
        const int flushed = PQflush(conn_);
        if (flushed == 0)
            return true;
        if (flushed < 0) {
            failure = Fail(OneLineMessage(PQerrorMessage(conn_)), true);
            return false;
        }
        // Waits for reading as well: a server blocked on its own output may stop taking ours until
        // that output is consumed.
        if (!WaitSocket(POLLIN | POLLOUT, deadline, stop, failure))
            return false;
        if (!PQconsumeInput(conn_)) {
            failure = Fail(OneLineMessage(PQerrorMessage(conn_)), true);
            return false;
        }
    }
}

// Reads until PQgetResult returns null, which libpq requires before the next command can be sent.
PgResult PgConnection::Collect(const QDeadlineTimer &deadline, const Waker *stop)
{
    PgResult result;
    if (!conn_)
        return Fail(QStringLiteral("not connected"), true);
    bool failed = false;
    for (;;) {
        // PQgetResult would block while libpq is busy, beyond the reach of the deadline and the
        // waker.
        while (PQisBusy(conn_)) {
            if (!WaitSocket(POLLIN, deadline, stop, result))
                return result;
            if (!PQconsumeInput(conn_))
                return Fail(OneLineMessage(PQerrorMessage(conn_)), true);
        }
        PGresult *res = PQgetResult(conn_);
        if (!res)
            break;
        const ExecStatusType status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (!failed) {
                const char *affected = PQcmdTuples(res);
                // The count is an empty string for commands that affect no rows, such as CREATE
                // TABLE, and is then taken as 0.
                result.Affected = affected && *affected ? QByteArray(affected).toLongLong() : 0;
                // Each successful command replaces the rows of the one before it.
                result.Rows.clear();
                for (int row = 0; row < PQntuples(res); ++row) {
                    std::vector<QByteArray> &cells = result.Rows.emplace_back();
                    // NULL becomes a null array and an empty text a non-null empty one, the same
                    // distinction Send makes for parameters.
                    for (int column = 0; column < PQnfields(res); ++column)
                        cells.push_back(PQgetisnull(res, row, column)
                                            ? QByteArray()
                                            : QByteArray(PQgetvalue(res, row, column),
                                                         PQgetlength(res, row, column)));
                }
            }
        } else if (!failed) {
            // The first error tells; the commands after it were not run.
            failed = true;
            result.Error = OneLineMessage(PQresultErrorMessage(res));
            const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
            result.SqlState = state ? QByteArray(state) : QByteArray();
        }
        PQclear(res);
    }
    // A lost connection also ends the loop with null, so it is checked separately. The server's
    // own message is preferred, and its code is carried over because Fail starts a fresh result.
    if (PQstatus(conn_) == CONNECTION_BAD) {
        const QString error =
            result.Error.isEmpty() ? OneLineMessage(PQerrorMessage(conn_)) : result.Error;
        PgResult broken = Fail(error, true);
        broken.SqlState = result.SqlState;
        return broken;
    }
    result.Ok = !failed;
    return result;
}

} // namespace korvalen::store
