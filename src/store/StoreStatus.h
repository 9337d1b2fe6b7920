// What the store's line on the acquisition page says, and when the user hears of a problem in
// a box: once when records start waiting for a server that is away or refusing them, not again
// until everything has reached it, and once when records can no longer be queued.
#pragma once

#include <QString>
#include <QtGlobal>

namespace korvalen::store {

enum class StoreState {
    UpToDate,    // nothing waits
    Sending,     // records wait and the server takes them
    Unreachable, // records wait: no server answers
    Refused,     // records wait: the server answers but refuses the connection or the records
    QueueFailed, // records cannot be put into the outbox
};

struct StoreStatus
{
    StoreState State = StoreState::UpToDate;
    qint64 Waiting = 0;
    QString Reason; // the server's or the file system's words; empty when all is well
    bool operator==(const StoreStatus &) const = default;
};

// "Store: up to date", "Store: 12 records waiting, server not reachable", ...
QString StatusText(const StoreStatus &status);

class StoreNotices
{
public:
    // The message to show for this change of the status, or empty text.
    QString Next(const StoreStatus &status);

private:
    bool waitingTold_ = false;
    bool queueTold_ = false;
};

} // namespace korvalen::store
