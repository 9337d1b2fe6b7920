/*
 * Turns a StoreStatus into words: StatusText for the standing line, StoreNotices::Next for a
 * message that is shown once and not at each change. Both go by State; Waiting appears in the line
 * and Reason in the message. StoreNotices remembers what it has told, so one object must see the
 * status changes in order.
 */
#include "store/StoreStatus.h"

namespace korvalen::store {

namespace {

// The reason as the middle of a sentence: without the full stop it may end in.
QString Clause(QString reason)
{
    // The result ends in one mark: "timed out" and "timed out..." both give "timed out.", while
    // "try later?" stays as it is.
    reason = reason.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.endsWith(QLatin1Char('?')) || reason.endsWith(QLatin1Char('!'))
               ? reason
               : reason + QLatin1Char('.');
}

QString WaitingText(qint64 waiting)
{
    return waiting == 1 ? QStringLiteral("1 record waiting")
                        : QStringLiteral("%1 records waiting").arg(waiting);
}

} // namespace

QString StatusText(const StoreStatus &status)
{
    const QString store = QStringLiteral("Store: ");
    switch (status.State) {
    case StoreState::UpToDate:
        return store + QStringLiteral("up to date");
    case StoreState::Sending:
        return store + WaitingText(status.Waiting);
    case StoreState::Unreachable:
        return store + WaitingText(status.Waiting) + QStringLiteral(", server not reachable");
    case StoreState::Refused:
        return store + WaitingText(status.Waiting) + QStringLiteral(", refused by the server");
    case StoreState::QueueFailed:
        return store + QStringLiteral("records cannot be queued");
    }
    return store;
}

QString StoreNotices::Next(const StoreStatus &status)
{
    switch (status.State) {
    case StoreState::UpToDate:
        // Only an emptied queue arms the message again; Sending does not, so a server that comes
        // and goes while records wait is told of once.
        waitingTold_ = false;
        return {};
    case StoreState::Sending:
        return {};
    case StoreState::Unreachable:
    case StoreState::Refused:
        if (waitingTold_)
            return {};
        waitingTold_ = true;
        return QStringLiteral("The lab's store cannot take records now: %1 Recording goes on; "
                              "the records wait on this computer and go to the store when the "
                              "server takes them again.")
            .arg(Clause(status.Reason));
    case StoreState::QueueFailed:
        if (queueTold_)
            return {};
        // Not set back anywhere: this message comes once in the object's life.
        queueTold_ = true;
        return QStringLiteral("Records can no longer be queued for the lab's store: %1 Recording "
                              "into the measurement file goes on; send the file to the store "
                              "later with korvalen --store-import.")
            .arg(Clause(status.Reason));
    }
    return {};
}

} // namespace korvalen::store
