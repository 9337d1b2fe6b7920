// The store's one thread: it sends what the outboxes hold, a batch at a time, and waits on
// events only (new records, the retry time, the stop), never on the user-interface thread's
// path. It adopts the outboxes that ended runs left behind and sends them first.
#pragma once

#include "store/Outbox.h"
#include "store/PgConnection.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvalen::store {

struct StoreOptions
{
    QString Folder;               // where the outboxes live (the recording folder)
    QString Host;                 // this machine; empty: the system's name
    QString User;                 // this user; empty: the login name
    int ConnectTimeoutMs = 10000; // a connection attempt
    int CommandTimeoutMs = 60000; // one command of a batch
    int FirstRetryMs = 1000;      // the wait after a failure, doubled up to
    int LastRetryMs = 10000;      // this one
    int BatchRecords = 1000;      // records per transaction
    qint64 MaxOutboxBytes = Outbox::DefaultMaxBytes;
};

// How the server was met last.
enum class LinkState { Idle, Sending, Unreachable, Refused, Damaged };
struct LinkReport
{
    LinkState State = LinkState::Idle;
    QString Reason;
};

class StoreWorker
{
public:
    // `report` runs on the worker's thread after every change and every batch.
    StoreWorker(QByteArray connInfo, StoreOptions options, std::shared_ptr<Outbox> own,
                std::function<void(const LinkReport &)> report);
    // Stops the thread at once: a batch under way is abandoned (the server rolls it back and it
    // is sent again next time).
    ~StoreWorker();
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    void Start();
    // New entries are in the own outbox.
    void Notify() { data_.Wake(); }
    // Records not confirmed in every outbox this run sends.
    qint64 Waiting() const;

private:
    void Run();
    void AdoptLeftovers();
    Outbox *Next();
    bool SendFrom(Outbox &outbox, bool reused);
    void Report(LinkState state, const QString &reason = {});
    // False when the stop came meanwhile.
    bool Pause();

    const QByteArray connInfo_;
    const StoreOptions options_;
    std::function<void(const LinkReport &)> report_;

    mutable std::mutex mutex_;                      // the list of outboxes
    std::vector<std::shared_ptr<Outbox>> outboxes_; // the adopted ones first, the own one last
    const Outbox *own_ = nullptr;

    PgConnection connection_;
    int retryMs_ = 0;
    Waker stop_;
    Waker data_;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace korvalen::store
