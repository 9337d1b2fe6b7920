// One connection to the lab's server through libpq, driven without blocking: every wait is a
// poll() on the connection's socket with a deadline, which an eventfd (the Waker) can end at
// once, so that a server that has gone silent never holds up the program's exit.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <span>
#include <vector>

struct pg_conn;

namespace korvalen::store {

// An eventfd that ends the waits of a connection (or of the worker) from another thread.
class Waker
{
public:
    Waker();
    ~Waker();
    Waker(const Waker &) = delete;
    Waker &operator=(const Waker &) = delete;

    void Wake();
    // Takes back the wakes so far; true when there was one.
    bool Clear();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Waits until `fd` has one of `events` (POLLIN, POLLOUT), the deadline passes or a waker
// fires. `fd` may be -1 to wait for the wakers only.
enum class Waited { Ready, Woken, TimedOut, Failed };
Waited WaitFor(int fd, short events, const QDeadlineTimer &deadline, const Waker *waker,
               const Waker *other = nullptr);

struct PgResult
{
    bool Ok = false;
    // The server's message, or libpq's when the server said nothing; one line.
    QString Error;
    QByteArray SqlState; // the server's error code; empty when the server sent none
    bool Broken = false; // the connection is gone: the caller must connect again
    qint64 Affected = 0; // rows the last command inserted or changed
    std::vector<std::vector<QByteArray>> Rows; // the last command's rows, as text
};

class PgConnection
{
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects within `timeoutMs`; false with Error(). The session speaks UTF-8 and names itself
    // "korvalen" unless the connection string gives an application_name.
    bool Open(const QByteArray &connInfo, int timeoutMs, const Waker *stop = nullptr);
    void Close();
    bool IsOpen() const { return conn_ != nullptr; }
    // Whether the failed Open got as far as the server (which then refused us) rather than
    // finding no server at all.
    bool ServerAnswered() const { return answered_; }
    const QString &Error() const { return error_; }
    // "15.18"
    QString ServerVersion() const;

    // A command with text parameters ($1, $2, ...; a null QByteArray is NULL), run within
    // `timeoutMs`. Without parameters the text may hold several commands. A time-out or a stop
    // closes the connection.
    PgResult Exec(const char *sql, std::span<const QByteArray> params = {}, int timeoutMs = 60000,
                  const Waker *stop = nullptr);
    // Exec in two halves, so that the caller can work while the server runs the command: Send
    // (false with `failure`), then Collect its result before the next Send.
    bool Send(const char *sql, std::span<const QByteArray> params, const QDeadlineTimer &deadline,
              const Waker *stop, PgResult &failure);
    PgResult Collect(const QDeadlineTimer &deadline, const Waker *stop = nullptr);

private:
    PgResult Fail(const QString &error, bool broken);
    bool WaitSocket(short events, const QDeadlineTimer &deadline, const Waker *stop,
                    PgResult &result);

    pg_conn *conn_ = nullptr;
    bool answered_ = false;
    QString error_;
};

// libpq's message as one line, its "FATAL:" or "ERROR:" mark dropped.
QString OneLineMessage(const char *message);

} // namespace korvalen::store
