// The server stopped in the middle of an automatic recording and started again 30 s later:
// every record reaches it exactly once and in order, the user is told once, and the
// measurement file is byte for byte the one a recording without a store makes. Runs alone
// (ctest RUN_SERIAL): it stops the server the other store tests use.
#include "RecordingFixtures.h"
#include "ServerSupport.h"

#include "recording/Recorder.h"
#include "recording/TempRecordFile.h"
#include "store/Store.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace korvalen::store {
namespace {

using korvalen::test::FakeClock;
using korvalen::test::FakeMessages;
using korvalen::test::TestDir;
using namespace test;

const QDateTime Start(QDate(2026, 3, 5), QTime(9, 7, 3));

bool Cluster(const char *action)
{
    return QProcess::execute(QStringLiteral("pg_ctlcluster"),
                             {qEnvironmentVariable("PGVERSION", QStringLiteral("15")),
                              QStringLiteral("regress"), QString::fromLatin1(action), "-m",
                              "fast"}) == 0;
}

// One visit of the acquisition page recording automatically every second: the first record
// from "&Record", the others from the clock tick. `between` runs after each record with its
// number; the measurement file's bytes come back.
QByteArray Record(const QString &folder, int records, Store *store,
                  const std::function<void(int)> &between)
{
    FakeMessages messages;
    FakeClock clock(Start);
    korvalen::test::TestRun state(AppConfig{4, true, folder + "/settings"}, messages, clock);
    state.Data = FourKindsModel();
    state.TempFile = std::make_unique<TempRecordFile>(folder + "/recording", "4ch");
    state.Recording.TempFileName = state.TempFile->Path();
    state.Averaging.AveragingReady = true;
    Recorder recorder(state.Acquisition(), {});
    if (store) {
        QObject::connect(&state.Recording, &RecordingState::TargetChanged,
                         [store](const QString &file, const QString &head) {
                             store->BeginRecording(file, head);
                         });
        QObject::connect(&state.Recording, &RecordingState::RecordStored,
                         [store](const QByteArray &block) { store->AddRecord(block); });
    }
    const QString file = folder + "/run1.4ch";
    messages.FileAnswers.push_back(file);
    recorder.SetMode(RecordMode::Automatic);
    EXPECT_EQ(recorder.Record("1", "r1", GridFor(1), true), RecordOutcome::Stored);
    between(1);
    for (int n = 2; n <= records; ++n) {
        clock.Advance(1);
        EXPECT_EQ(recorder.ClockTick(QStringLiteral("r%1").arg(n), GridFor(n), true),
                  TickOutcome::Stored);
        between(n);
    }
    EXPECT_TRUE(FlushTempFile(state.Acquisition()));
    EXPECT_TRUE(messages.Shown.isEmpty());
    return TestDir::ReadBytes(file);
}

TEST(StoreOutage, ServerAwayForThirtySecondsMidRecording)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir with, without;
    StoreOptions options;
    options.Folder = with.File("recording");
    options.FirstRetryMs = 500;
    options.LastRetryMs = 2000;
    options.ConnectTimeoutMs = 3000;
    Store store(db.ConnInfo(), options);
    StoreNotices notices;
    QStringList told;
    QList<StoreState> states;
    QObject::connect(&store, &Store::StatusChanged, [&](const StoreStatus &status) {
        states.append(status.State);
        if (const QString message = notices.Next(status); !message.isEmpty())
            told.append(message);
    });
    store.Start();

    constexpr int Before = 20, Away = 30, After = 10;
    bool stopped = false;
    const QByteArray recorded = Record(with.Path(), Before + Away + After, &store, [&](int n) {
        if (n == Before) {
            ASSERT_TRUE(
                WaitUntil([&] { return store.Status().State == StoreState::UpToDate; }, 20000));
            ASSERT_TRUE(Cluster("stop"));
            stopped = true;
        }
        if (n > Before && n <= Before + Away)
            WaitUntil([] { return false; }, 1000); // a second of the outage per record
        if (n == Before + Away) {
            EXPECT_EQ(store.Status().State, StoreState::Unreachable);
            EXPECT_EQ(store.Status().Waiting, Away);
            ASSERT_TRUE(Cluster("start"));
            stopped = false;
        }
    });
    if (stopped)
        Cluster("start");
    ASSERT_TRUE(WaitUntil([&] { return store.Status().State == StoreState::UpToDate; }, 30000))
        << StatusText(store.Status()).toStdString();
    EXPECT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(states.contains(StoreState::Unreachable));

    QString all;
    for (int n = 1; n <= Before + Away + After; ++n)
        all += (n > 1 ? "," : "") + QString::number(n);
    EXPECT_EQ(db.Scalar("SELECT string_agg(record::text, ',' ORDER BY received_at, record) "
                        "FROM records"),
              all.toLatin1());
    EXPECT_EQ(db.Scalar("SELECT count(DISTINCT comment) FROM records"),
              QByteArray::number(Before + Away + After));

    const QByteArray plain = Record(without.Path(), Before + Away + After, nullptr, [](int) {});
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_EQ(recorded, plain);
}

} // namespace
} // namespace korvalen::store
