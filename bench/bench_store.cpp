// The lab's store, measured against a local PostgreSQL server (run inside pg_virtualenv:
// pg_virtualenv -t build/bench/korvalen_bench_store); without one the server benchmarks skip.
// - Records/*: the CPU a record costs at the timer's path (SaveMeasure into the temporary
//   file), without a store, with the store's outbox and the server away, and with the worker
//   sending each record to the server (process CPU: both threads).
// - BackFill: --store-import's ImportFile of a measurement file of 1,000,000 records.
// - OutboxDrain: 100,000 records a dead run left in its outbox, sent at the next start.
#include "store/RecordingFixtures.h" // tests/store

#include "common/FileOps.h"
#include "measurefile/MeasureWriter.h"
#include "store/Outbox.h"
#include "store/PgConnection.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/StoreCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace korvalen;
using namespace korvalen::store;

namespace {

const QDateTime Start(QDate(2026, 3, 5), QTime(9, 7, 3));

bool HaveServer()
{
    return !qEnvironmentVariableIsEmpty("PGHOST");
}

QByteArray ConnInfo(const QByteArray &db)
{
    QByteArray info = "host=" + qgetenv("PGHOST") + " dbname=" + db;
    if (!qEnvironmentVariableIsEmpty("PGPORT"))
        info += " port=" + qgetenv("PGPORT");
    return info + " user=" + qgetenv("PGUSER");
}

// A database of its own for a benchmark, dropped at the end.
struct Database
{
    Database()
        : name("korvalen_bench_" + QByteArray::number(QRandomGenerator::global()->generate(), 36))
    {
        Admin("CREATE DATABASE " + name);
    }
    ~Database() { Admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }
    static void Admin(const QByteArray &sql)
    {
        PgConnection c;
        if (c.Open(ConnInfo("postgres"), 10000))
            c.Exec(sql.constData());
    }
    QByteArray name;
};

// Waits in the event loop, asleep until the store's state changes, so that the waiting costs
// no CPU of its own.
bool WaitUpToDate(Store &store, int ms)
{
    if (store.Status().State == StoreState::UpToDate)
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&store, &Store::StatusChanged, &loop, [&](const StoreStatus &status) {
        if (status.State == StoreState::UpToDate)
            loop.quit();
    });
    loop.exec();
    return store.Status().State == StoreState::UpToDate;
}

enum class StoreMode { Off, ServerAway, Sending };

void Records(benchmark::State &state, StoreMode mode)
{
    if (mode == StoreMode::Sending && !HaveServer()) {
        state.SkipWithError("no PostgreSQL server (run inside pg_virtualenv)");
        return;
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Store> store;
    if (mode != StoreMode::Off) {
        if (mode == StoreMode::Sending)
            db = std::make_unique<Database>();
        StoreOptions options;
        options.Folder = dir.filePath("recording");
        store = std::make_unique<Store>(
            mode == StoreMode::Sending ? ConnInfo(db->name) : "host=127.0.0.1 port=1 dbname=away",
            options);
        store->Start();
    }
    measure::HeadFlags flags;
    const Model model = test::FourKindsModel();
    const QString temp = dir.filePath("4chBench.tmp");
    measure::CreateHeadLines(temp, model, 4, Start, flags);
    if (store)
        store->BeginRecording(dir.filePath("run1.4ch"), temp);
    const measure::ReadingGrid grid = test::GridFor(3);
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QByteArray block = measure::SaveMeasure(temp, n, QStringLiteral("r%1").arg(n), grid,
                                                      4, flags, Start.addSecs(n));
        if (store)
            store->AddRecord(block);
        if (mode == StoreMode::Sending && !WaitUpToDate(*store, 10000)) {
            state.SkipWithError("the server did not confirm the record");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BackFill(benchmark::State &state)
{
    if (!HaveServer()) {
        state.SkipWithError("no PostgreSQL server (run inside pg_virtualenv)");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath("large.4ch");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(test::MeasurementFile(records, Start));
    }
    for (auto _ : state) {
        Database db;
        PgConnection connection, second;
        connection.Open(ConnInfo(db.name), 10000);
        second.Open(ConnInfo(db.name), 10000);
        UpgradeSchema(connection);
        PgConnection *const both[] = {&connection, &second};
        QElapsedTimer clock;
        clock.start();
        // As --store-import sends it: two connections.
        const ImportResult result = ImportFile(both, file, "bench", "bench");
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!result.Ok || result.Added != records) {
            state.SkipWithError(qPrintable(result.Error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["MiB"] = static_cast<double>(QFile(file).size()) / (1 << 20);
}

// Appends without a sync per record: the filling is the set-up, not what is measured.
class NoSync final : public fileops::FaultInjector
{
public:
    int Before(fileops::Call, const QByteArray &) override { return 0; }
    bool SkipSync() const override { return true; }
};

void OutboxDrain(benchmark::State &state)
{
    if (!HaveServer()) {
        state.SkipWithError("no PostgreSQL server (run inside pg_virtualenv)");
        return;
    }
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString folder = dir.filePath("recording");
        Database db;
        {
            NoSync noSync;
            fileops::SetFaultInjector(&noSync);
            QString error;
            std::unique_ptr<Outbox> outbox = Outbox::Create(folder, error, qint64(2) << 30);
            measure::HeadFlags flags;
            const QByteArray head = measure::HeadLines(test::FourKindsModel(), 4, Start, flags);
            const QUuid id = QUuid::createUuid();
            outbox->AppendRecording(id, "bench", "bench", "/data/run1.4ch", head, error);
            for (int n = 1; n <= records; ++n)
                outbox->AppendRecord(id,
                                     measure::RecordBlock(n, QStringLiteral("r%1").arg(n),
                                                          test::GridFor(n), 4, flags,
                                                          Start.addSecs(n)),
                                     error);
            fileops::SetFaultInjector(nullptr);
        } // the run ends with everything waiting
        StoreOptions options;
        options.Folder = folder;
        Store store(ConnInfo(db.name), options);
        QElapsedTimer clock;
        clock.start();
        store.Start();
        // Adopted first: until then the status says nothing waits.
        (void)QTest::qWaitFor([&] { return store.Status().Waiting > 0; }, 60000);
        if (!WaitUpToDate(store, 600000)) {
            state.SkipWithError("the outbox did not drain");
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * records);
}

} // namespace

BENCHMARK_CAPTURE(Records, StoreOff, StoreMode::Off)->MeasureProcessCPUTime()->Iterations(300);
BENCHMARK_CAPTURE(Records, StoreServerAway, StoreMode::ServerAway)
    ->MeasureProcessCPUTime()
    ->Iterations(300);
BENCHMARK_CAPTURE(Records, StoreSending, StoreMode::Sending)
    ->MeasureProcessCPUTime()
    ->Iterations(300);
BENCHMARK(BackFill)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();
BENCHMARK(OutboxDrain)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
