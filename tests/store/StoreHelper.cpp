// A recording program in miniature for the store's tests: a Store fed with one measurement
// file's head and N record blocks, as the recorder feeds it.
//   store_helper CONNINFO FOLDER FILE RECORDS INTERVAL_MS wait|stay
// It prints "queued" once every record is in the outbox; "wait" then ends (code 0) when the
// server has them all, "stay" runs until it is killed.
#include "RecordingFixtures.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>

using namespace korvalen;
using namespace korvalen::store;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    StoreOptions options;
    options.Folder = args[2];
    options.FirstRetryMs = 200;
    options.LastRetryMs = 1000;
    Store store(args[1].toUtf8(), options);
    store.Start();
    const QString file = args[3];
    const int records = args[4].toInt();
    const bool wait = args[6] == QLatin1String("wait");
    const QDateTime start(QDate(2026, 3, 5), QTime(9, 7, 3));

    measure::HeadFlags flags;
    store.BeginRecordingWithHead(file, measure::HeadLines(test::FourKindsModel(), 4, start, flags));
    int n = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++n;
        store.AddRecord(measure::RecordBlock(n, QStringLiteral("r%1").arg(n), test::GridFor(n), 4,
                                             flags, start.addSecs(n)));
        if (n < records)
            return;
        timer.stop();
        std::puts("queued");
        std::fflush(stdout);
        if (wait && store.Status().State == StoreState::UpToDate)
            QCoreApplication::exit(0);
    });
    QObject::connect(&store, &Store::StatusChanged, [&](const StoreStatus &status) {
        if (wait && n == records && status.State == StoreState::UpToDate)
            QCoreApplication::exit(0);
    });
    timer.start(args[5].toInt());
    // A helper that hangs must not hang the test.
    QTimer::singleShot(90000, [] { QCoreApplication::exit(3); });
    return app.exec();
}
