/*
 * Puts a running recording's head and records into an outbox, from which a StoreWorker sends them.
 * Start must come first, as it makes both; BeginRecording then sets the id under which AddRecord
 * files each block. The worker's link reports and local queue errors meet in Refresh, which
 * reduces them to one status.
 */
#include "store/Store.h"

#include "measurefile/MeasureFormat.h"
#include "store/RecordRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace korvalen::store {

namespace {

QString LoginName()
{
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

Store::Store(QByteArray connInfo, StoreOptions options, QObject *parent)
    : QObject(parent)
    , connInfo_(std::move(connInfo))
    , options_(std::move(options))
{
    if (options_.Host.isEmpty())
        options_.Host = QSysInfo::machineHostName();
    if (options_.User.isEmpty())
        options_.User = LoginName();
}

Store::~Store()
{
    worker_.reset(); // before the outbox it sends from
}

void Store::Start()
{
    QString error;
    outbox_ = Outbox::Create(options_.Folder, error, options_.MaxOutboxBytes);
    // Without an outbox the error stays on show, as the methods that clear it return earlier.
    if (!outbox_)
        QueueFailed(error);
    worker_ =
        std::make_unique<StoreWorker>(connInfo_, options_, outbox_, [this](const LinkReport &r) {
            // Queued, so link_ changes in this object's thread whichever thread reports. `r` is
            // copied because the reference may be gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, r] {
                    link_ = r;
                    Refresh();
                },
                Qt::QueuedConnection);
        });
    worker_->Start();
    Refresh();
}

QString Store::OutboxPath() const
{
    return outbox_ ? outbox_->Path() : QString();
}

void Store::BeginRecording(const QString &dataFileName, const QString &headFile)
{
    QFile file(headFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // A null id makes AddRecord ignore the blocks that follow, which would otherwise be filed
        // under the previous recording.
        recording_ = QUuid();
        QueueFailed(QStringLiteral("Cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(headFile), file.errorString()));
        return;
    }
    BeginRecordingWithHead(dataFileName, file.readAll());
}

void Store::BeginRecordingWithHead(const QString &dataFileName, const QByteArray &head)
{
    // Every line of `head` counts into the id, so a record line among them would change it.
    HeadReader reader;
    for (const QByteArrayView line : measure::LinesOf(head))
        reader.Feed(line);
    recording_ = RecordingId(reader.Bytes(), dataFileName);
    if (!outbox_)
        return;
    QString error;
    if (!outbox_->AppendRecording(recording_, options_.Host, options_.User,
                                  QFileInfo(dataFileName).absoluteFilePath(), reader.Bytes(),
                                  error)) {
        QueueFailed(error);
        return;
    }
    queueError_.clear();
    // Comes after the append, so the worker can find the new entry. A set outbox_ implies a
    // worker_, as Start makes both.
    worker_->Notify();
    Refresh();
}

void Store::AddRecord(const QByteArray &block)
{
    if (recording_.isNull() || !outbox_)
        return;
    QString error;
    if (!outbox_->AppendRecord(recording_, block, error)) {
        QueueFailed(error);
        return;
    }
    // A successful append shows that the queue works again, so an earlier error goes.
    queueError_.clear();
    worker_->Notify();
    Refresh();
}

void Store::QueueFailed(const QString &reason)
{
    queueError_ = reason;
    Refresh();
}

void Store::Refresh()
{
    StoreStatus status;
    status.Waiting = worker_ ? worker_->Waiting() : 0;
    // The first match wins: queue trouble hides the link's state, and an unreachable server shows
    // as UpToDate with nothing waiting but as Unreachable with 3 waiting.
    if (!queueError_.isEmpty()) {
        status.State = StoreState::QueueFailed;
        status.Reason = queueError_;
    } else if (link_.State == LinkState::Damaged) {
        status.State = StoreState::QueueFailed;
        status.Reason = link_.Reason;
    } else if (status.Waiting == 0) {
        status.State = StoreState::UpToDate;
    } else if (link_.State == LinkState::Unreachable || link_.State == LinkState::Refused) {
        status.State =
            link_.State == LinkState::Unreachable ? StoreState::Unreachable : StoreState::Refused;
        status.Reason = link_.Reason;
    } else {
        status.State = StoreState::Sending;
    }
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT StatusChanged(status_);
}

} // namespace korvalen::store
