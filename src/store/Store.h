// The lab's store as the recording sees it: each new measurement file and each record it gets
// are also put into this run's outbox (a small synced write), and the worker thread sends them
// to the server. The state comes back to this thread through a queued call and leaves as
// StatusChanged. Only a program with a store.conf makes one: without it nothing of this runs.
#pragma once

#include "store/StoreStatus.h"
#include "store/StoreWorker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>

namespace korvalen::store {

class Store : public QObject
{
    Q_OBJECT
public:
    Store(QByteArray connInfo, StoreOptions options, QObject *parent = nullptr);
    // Stops the worker; what the server has not confirmed stays in the outbox for the next run.
    ~Store() override;

    // Makes this run's outbox and starts the worker, which first sends what ended runs left.
    void Start();

    // A new measurement file: CreateHeadLines has just written its head into `headFile`.
    void BeginRecording(const QString &dataFileName, const QString &headFile);
    void BeginRecordingWithHead(const QString &dataFileName, const QByteArray &head);
    // A record block as SaveMeasure wrote it into the file.
    void AddRecord(const QByteArray &block);

    const StoreStatus &Status() const { return status_; }
    QUuid CurrentRecording() const { return recording_; }
    QString OutboxPath() const;

Q_SIGNALS:
    void StatusChanged(const korvalen::store::StoreStatus &status);

private:
    void QueueFailed(const QString &reason);
    void Refresh();

    QByteArray connInfo_;
    StoreOptions options_;
    std::shared_ptr<Outbox> outbox_;
    std::unique_ptr<StoreWorker> worker_;
    QUuid recording_;
    LinkReport link_;
    QString queueError_;
    StoreStatus status_;
};

} // namespace korvalen::store
