/*
 * Sends what waits in the outboxes to the server on a thread of its own, and reports how that
 * goes. Run loops: Next picks an outbox, the connection is opened and its schema upgraded if need
 * be, SendFrom sends one batch, and Pause spaces out the tries after a failure. The list of
 * outboxes is shared with callers of Waiting and guarded by mutex_; the connection is used by the
 * thread alone. stop_ cuts the waits short when the object goes, and data_ ends the idle wait.
 */
#include "store/StoreWorker.h"

#include "store/RecordRows.h"
#include "store/RowSender.h"
#include "store/Schema.h"
#include "store/StoreConfig.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace korvalen::store {

StoreWorker::StoreWorker(QByteArray connInfo, StoreOptions options, std::shared_ptr<Outbox> own,
                         std::function<void(const LinkReport &)> report)
    : connInfo_(std::move(connInfo))
    , options_(std::move(options))
    , report_(std::move(report))
    , retryMs_(options_.FirstRetryMs)
{
    // Kept to tell this run's outbox from the adopted ones: Next must not drop it when it is
    // empty, as more records may come.
    own_ = own.get();
    if (own)
        outboxes_.push_back(std::move(own));
}

StoreWorker::~StoreWorker()
{
    // Set before the wake-up, so that the thread sees it as soon as it wakes; the join comes
    // before the members that Run uses are destroyed.
    stopping_ = true;
    stop_.Wake();
    if (thread_.joinable())
        thread_.join();
}

void StoreWorker::Start()
{
    thread_ = std::thread([this] { Run(); });
}

qint64 StoreWorker::Waiting() const
{
    std::lock_guard guard(mutex_);
    qint64 waiting = 0;
    for (const auto &outbox : outboxes_)
        waiting += outbox->Waiting();
    return waiting;
}

void StoreWorker::Report(LinkState state, const QString &reason)
{
    if (report_)
        report_(LinkReport{state, Redacted(reason, connInfo_)});
}

void StoreWorker::AdoptLeftovers()
{
    std::vector<std::shared_ptr<Outbox>> adopted;
    for (const QString &path : Outbox::Leftovers(options_.Folder)) {
        QString error;
        if (std::unique_ptr<Outbox> outbox = Outbox::Adopt(path, error, options_.MaxOutboxBytes))
            adopted.push_back(std::move(outbox));
    }
    if (adopted.empty())
        return;
    {
        std::lock_guard guard(mutex_);
        // In front, so that what earlier runs left goes out before this run's records. The lock
        // ends before Report, whose callback may call Waiting and so need mutex_.
        outboxes_.insert(outboxes_.begin(), adopted.begin(), adopted.end());
    }
    Report(LinkState::Idle); // what they hold counts as waiting from now on
}

Outbox *StoreWorker::Next()
{
    std::lock_guard guard(mutex_);
    // An adopted outbox that has nothing left goes, with its files.
    std::erase_if(outboxes_, [&](const std::shared_ptr<Outbox> &outbox) {
        return outbox.get() != own_ && outbox->Waiting() == 0;
    });
    for (const auto &outbox : outboxes_) {
        if (outbox->Waiting() > 0)
            return outbox.get();
    }
    return nullptr;
}

bool StoreWorker::Pause()
{
    const Waited waited = WaitFor(-1, 0, QDeadlineTimer(retryMs_), &stop_);
    // Doubles up to the limit: from 1000 with a limit of 5000 the pauses are 1000, 2000, 4000,
    // 5000. New records do not shorten them, as only stop_ is waited for.
    retryMs_ = std::min(retryMs_ * 2, options_.LastRetryMs);
    return waited != Waited::Woken && !stopping_;
}

void StoreWorker::Run()
{
    AdoptLeftovers();
    bool reused = false; // the connection served an earlier batch
    while (!stopping_) {
        Outbox *outbox = Next();
        if (!outbox) {
            Report(LinkState::Idle);
            if (WaitFor(-1, 0, QDeadlineTimer(QDeadlineTimer::Forever), &stop_, &data_) ==
                Waited::Woken)
                data_.Clear();
            continue;
        }
        if (!connection_.IsOpen()) {
            reused = false;
            if (!connection_.Open(connInfo_, options_.ConnectTimeoutMs, &stop_)) {
                if (stopping_)
                    break;
                Report(connection_.ServerAnswered() ? LinkState::Refused : LinkState::Unreachable,
                       connection_.Error());
                if (!Pause())
                    break;
                continue;
            }
            const SchemaResult schema =
                UpgradeSchema(connection_, options_.CommandTimeoutMs, &stop_);
            if (!schema.Ok) {
                if (stopping_)
                    break;
                // Closed so that the next round connects anew and tries the schema again; an open
                // connection would skip that step.
                connection_.Close();
                Report(schema.Broken ? LinkState::Unreachable : LinkState::Refused,
                       QStringLiteral("the schema cannot be set up: %1").arg(schema.Error));
                if (!Pause())
                    break;
                continue;
            }
        }
        if (SendFrom(*outbox, reused)) {
            reused = true;
            // Only a batch that arrived resets the pause; a server that accepts connections but
            // refuses records is tried ever less often, up to the limit.
            retryMs_ = options_.FirstRetryMs;
            continue;
        }
        if (stopping_)
            break;
        if (reused && !connection_.IsOpen()) {
            // A connection that idled may have been closed by the server meanwhile: one more
            // try on a new one before anybody hears of it.
            reused = false;
            continue;
        }
        if (!Pause())
            break;
    }
    connection_.Close();
}

bool StoreWorker::SendFrom(Outbox &outbox, bool reused)
{
    std::vector<OutboxEntry> entries;
    QString error;
    if (!outbox.ReadPending(options_.BatchRecords, entries, error) || entries.empty()) {
        Report(LinkState::Damaged, error.isEmpty() ? outbox.Path() : error);
        return false;
    }
    std::vector<RecordingRow> recordings;
    std::vector<RecordRow> records;
    qint64 recordEntries = 0;
    for (const OutboxEntry &entry : entries) {
        if (entry.What == OutboxEntry::Kind::Recording) {
            RecordingRow &row = recordings.emplace_back();
            QString ignored;
            if (!ParseHead(entry.Bytes, row, ignored))
                row.ChannelCount = StoreChannels; // its records still have a home
            row.Id = entry.Recording;
            row.Host = entry.Host;
            row.User = entry.User;
            row.FilePath = entry.FilePath;
            continue;
        }
        // Counts blocks, not rows: of 10 blocks with one that does not parse, 9 rows are sent and
        // MarkSent is told 10, so the odd one does not hold up the queue.
        ++recordEntries;
        if (std::optional<RecordRow> row = ParseRecordBlock(entry.Bytes, entry.Recording))
            records.push_back(std::move(*row));
    }
    const SendResult sent =
        SendRows(connection_, recordings, records, options_.CommandTimeoutMs, &stop_);
    if (!sent.Ok) {
        if (stopping_ || (reused && sent.Broken))
            return false;
        Report(sent.Broken ? LinkState::Unreachable : LinkState::Refused, sent.Error);
        return false;
    }
    // Marked only after the server has confirmed, so a batch that failed stays pending and is read
    // again.
    outbox.MarkSent(entries.back().End, recordEntries, error);
    Report(LinkState::Sending);
    return true;
}

} // namespace korvalen::store
