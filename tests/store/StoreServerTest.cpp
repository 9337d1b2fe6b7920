// The store against a real PostgreSQL server (ctest label "store"): a recording lands whole
// with the file's values, texts arrive as texts, a refusing server is told once while
// recording goes on, a killed program's records go at the next start, four programs at once
// lose and double nothing, importing a file twice adds nothing, and an import leaves a file's
// torn records out.
#include "RecordingFixtures.h"
#include "ServerSupport.h"

#include "store/Outbox.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/StoreCommands.h"
#include "support/SmallDisk.h"
#include "support/TestDir.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <charconv>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace korvalen::store {
namespace {

using korvalen::test::TestDir;
using namespace test;

// Each test makes its own database and temporary folder, feeds records in and reads the result
// back with plain SQL, so what is checked is what the server holds and not what the client
// believes. Records come from shared fixtures and go in by three ways: a live Store, the check and
// import commands, or a separate helper or the built program. Work done by a live Store is waited
// for by polling its status or the database before rows are read. Start is the common origin of
// the recordings made here; it is in local time, so comparisons with the server are made in UTC.
const QDateTime Start(QDate(2026, 3, 5), QTime(9, 7, 3));

// The short retry gaps let a test see repeated attempts within a second or two. The folder holds
// the outboxes, so stores given the same folder can find each other's leftovers.
StoreOptions Options(const QString &folder)
{
    StoreOptions options;
    options.Folder = folder;
    options.FirstRetryMs = 200;
    options.LastRetryMs = 1000;
    options.ConnectTimeoutMs = 5000;
    return options;
}

bool UpToDate(const Store &store)
{
    return store.Status().State == StoreState::UpToDate;
}

// The value a grid text stands for in the store: a number, or NULL for the words.
QByteArray Expected(const QString &text)
{
    // The words become a null QByteArray, which SameValue tells apart from a number: "N/A" gives
    // null, " 7.00 " gives "7.00".
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("N/A") || t == QLatin1String("NA") ||
        t == QLatin1String("Error"))
        return {};
    return t.toLatin1();
}

// Compares as numbers because the server may write a value with other digits than the grid: "7.00"
// and "7" are the same. Exact equality is enough, since equal decimals parse to the same double.
bool SameValue(const QByteArray &stored, const QByteArray &expected)
{
    // Nulls are settled before parsing. An empty range would leave the double at 0, and a NULL
    // column would then pass for a measured 0.
    if (stored.isNull() || expected.isNull())
        return stored.isNull() && expected.isNull();
    double a = 0, b = 0;
    std::from_chars(stored.constBegin(), stored.constEnd(), a);
    std::from_chars(expected.constBegin(), expected.constEnd(), b);
    return a == b;
}

// The column order is a contract with the test below: 0 is the number, 1 the comment, 2 the UTC
// time, and 3 to 20 are the eighteen values. Sorting by record puts record n at rows[n - 1].
const char *const ValuesQuery =
    "SELECT record, comment, to_char(recorded_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS'), "
    "mv_1, ph_1, ppm_1, mol_l_1, temp_1, mv_2, ph_2, ppm_2, mol_l_2, temp_2, "
    "mv_3, temp_3, mv_4, ph_4, ppm_4, mol_l_4, temp_4, mv_5 "
    "FROM records ORDER BY record";

TEST(StoreServer, ARecordingLandsWholeWithTheFileValuesAndItsTextsAsText)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir dir;
    // Each text would break a different careless way of sending it: an SQL quote, the special
    // characters of array literals, the word that could turn into a real NULL, a tab with
    // non-ASCII letters, and no text at all.
    const QString comments[] = {
        QStringLiteral("'); DROP TABLE records; --"),
        QStringLiteral("\"quoted\", {braced}, back\\slash"),
        QStringLiteral("NULL"),
        QStringLiteral("tab\there, 25 °C, Ünïcode"),
        QString(),
    };
    // Record 1 gets comments[1], record 4 the null string and record 5 comments[0]; over 100
    // records each text comes twenty times.
    const auto comment = [&](int n) { return comments[n % 5]; };
    const QString file = dir.File("run1.4ch");
    // Made from the same count, start and comments as the live recording, so that the import at
    // the end can be recognised as the same one.
    const QByteArray bytes = MeasurementFile(100, Start, comment);
    TestDir::WriteBytes(file, bytes);

    Store store(db.ConnInfo(), Options(dir.File("recording")));
    store.Start();
    // One flags object serves the head and the blocks, so the head has to be built before the
    // loop.
    measure::HeadFlags flags;
    store.BeginRecordingWithHead(file, measure::HeadLines(FourKindsModel(), 4, Start, flags));
    for (int n = 1; n <= 100; ++n)
        store.AddRecord(
            measure::RecordBlock(n, comment(n), GridFor(n), 4, flags, Start.addSecs(n)));
    ASSERT_TRUE(WaitUntil([&] { return UpToDate(store); }, 30000))
        << StatusText(store.Status()).toStdString() << ": " << store.Status().Reason.toStdString();

    const auto rows = db.Query(ValuesQuery);
    // An assertion and not an expectation, because the loop indexes 100 rows.
    ASSERT_EQ(rows.size(), 100u);
    for (int n = 1; n <= 100; ++n) {
        const auto &row = rows[n - 1];
        SCOPED_TRACE(n);
        EXPECT_EQ(row[0].toInt(), n);
        // A null and an empty QString compare equal, so a record without a comment may come back
        // either way.
        EXPECT_EQ(QString::fromUtf8(row[1]), comment(n));
        EXPECT_EQ(row[2], Start.addSecs(n).toUTC().toString("yyyy-MM-ddTHH:mm:ss").toLatin1());
        const measure::ReadingGrid grid = GridFor(n);
        // Follows the value columns of ValuesQuery. The third channel has just mV and temperature
        // there, and the last six entries, channel 4 and mv_5, must be NULL.
        const QString expected[] = {grid[0].MilliVolts,  grid[0].PH,          grid[0].Ppm,
                                    grid[0].MolPerLitre, grid[0].Temperature, grid[1].MilliVolts,
                                    grid[1].PH,          grid[1].Ppm,         grid[1].MolPerLitre,
                                    grid[1].Temperature, grid[2].MilliVolts,  grid[2].Temperature,
                                    QString(),           QString(),           QString(),
                                    QString(),           QString(),           QString()};
        // Value i stands in column 3 + i: i = 10 is the third channel's mV, in column 13 as mv_3.
        for (int i = 0; i < 18; ++i)
            EXPECT_TRUE(SameValue(row[3 + i], Expected(expected[i])))
                << "column " << 3 + i << ": " << row[3 + i].constData() << " vs "
                << expected[i].toStdString();
    }
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM records"), "100"); // the table is still there
    // In SQL a NULL in any part makes the whole concatenation NULL, so one missing head field
    // fails this line.
    EXPECT_EQ(db.Scalar("SELECT project || '/' || analyst || '/' || channel_count FROM recordings"),
              "Soil run/J. Doe/4");
    EXPECT_EQ(db.Scalar("SELECT string_agg(kind || ':' || coalesce(sensor::text, '-'), ',' "
                        "ORDER BY channel) FROM recording_channels"),
              "ion:1,ph:-,redox:2,none:-");
    // The long view: ion mV, ppm, mol/l, °C; pH mV, pH; Redox mV, °C; nothing of channel 4.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM record_values"), "800");
    // The "C" collation sorts by bytes and so does not depend on the database's locale: "mV" comes
    // before "mol/l" because V is below o, and the degree sign comes last.
    EXPECT_EQ(db.Scalar("SELECT string_agg(quantity, ',' ORDER BY quantity COLLATE \"C\") "
                        "FROM record_values WHERE record = 1 AND channel = 1"),
              "mV,mol/l,ppm,°C");

    // The same file imported later is the same recording: nothing is added.
    PgConnection connection;
    ASSERT_TRUE(connection.Open(db.ConnInfo(), 10000));
    const ImportResult imported = ImportFile(connection, file, "pc", "ana");
    ASSERT_TRUE(imported.Ok) << imported.Error.toStdString();
    // Records counts what the file holds and Added what was new to the server, hence 100 and 0.
    EXPECT_EQ(imported.Records, 100);
    EXPECT_EQ(imported.Added, 0);
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM recordings"), "1");
}

// Collects what a command writes to a FILE* in memory. The stream keeps the addresses of buffer
// and size, so the object must stay where it was made.
struct Captured
{
    Captured()
        : file(open_memstream(&buffer, &size))
    {
    }
    // Closing comes first because it flushes and may still move the buffer; the memory then
    // belongs to the caller and is released with free.
    ~Captured()
    {
        std::fclose(file);
        std::free(buffer);
    }
    // buffer and size are valid only after a flush. The stream stays open, so the text can be read
    // more than once.
    QString Text()
    {
        std::fflush(file);
        return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(size));
    }
    char *buffer = nullptr;
    size_t size = 0;
    // Declared last so that buffer and size have their initial values before open_memstream
    // receives their addresses.
    std::FILE *file;
};

TEST(StoreServer, CheckAndImportCommands)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir dir;
    const QString file = dir.File("run7.4ch");
    TestDir::WriteBytes(file, MeasurementFile(12000, Start));
    TestDir::WriteBytes(dir.File("other.txt"), "no measurement file\r\n");
    // No store.conf is written in this test; the connection text is handed over in the config
    // itself.
    StoreConfig config{dir.File("store.conf"), db.ConnInfo(), {}};

    // The first round meets a new database and the second one that has been checked before; both
    // must report the same schema version.
    for (int round = 0; round < 2; ++round) {
        Captured out, err;
        EXPECT_EQ(StoreCheck(config, out.file, err.file), 0) << err.Text().toStdString();
        // Ties the test to a server of major version 15.
        EXPECT_TRUE(out.Text().startsWith(QLatin1String("Store: PostgreSQL 15")))
            << out.Text().toStdString();
        EXPECT_TRUE(out.Text().endsWith(QLatin1String(", schema version 1\n")))
            << out.Text().toStdString();
    }
    // The same file goes in twice: the record count stays at 12000 while the number of new ones
    // falls to 0.
    for (const char *added : {"12000 new", "0 new"}) {
        Captured out, err;
        EXPECT_EQ(StoreImport(config, {file}, out.file, err.file), 0) << err.Text().toStdString();
        EXPECT_EQ(out.Text(), QDir::toNativeSeparators(file) + ": 12000 records, " + added + "\n");
        // Progress goes to the error stream, which leaves the output stream with the result line
        // alone.
        EXPECT_TRUE(err.Text().contains(QLatin1String("100%"))) << err.Text().toStdString();
    }
    EXPECT_EQ(db.Scalar("SELECT count(*) || '/' || max(record) FROM records"), "12000/12000");

    Captured out, err;
    // The good file stands last on purpose: two failures before it must not stop its import, yet
    // the exit code still tells of them.
    EXPECT_EQ(StoreImport(config, {dir.File("other.txt"), dir.File("missing.4ch"), file}, out.file,
                          err.file),
              1);
    // Progress shares this stream, so only the lines with the program's prefix are counted, one
    // for each bad file.
    const QStringList failures = err.Text().split('\n', Qt::SkipEmptyParts).filter("korvalen:");
    EXPECT_EQ(failures.size(), 2) << err.Text().toStdString();
    EXPECT_TRUE(out.Text().contains(QLatin1String("12000 records, 0 new")));

    StoreConfig nowhere{dir.File("store.conf"), ConnInfoFor("no_such_database"), {}};
    Captured out2, err2;
    EXPECT_EQ(StoreCheck(nowhere, out2.file, err2.file), 1);
    // One newline means the failure is told in a single line.
    EXPECT_EQ(err2.Text().count('\n'), 1);
    EXPECT_TRUE(err2.Text().contains(QLatin1String("no_such_database")));
}

// Regression: the import stored torn records, the missing value lines as NULL, and ended with 0.
// It sends the whole records alone, names the others after the file's name and ends with 3.
TEST(StoreServer, AnImportLeavesOutTornAndUnnumberedRecords)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir dir;
    const QString file = dir.File("run3.4ch");
    TestDir::WriteBytes(file, DamagedMeasurementFile(Start));
    StoreConfig config{dir.File("store.conf"), db.ConnInfo(), {}};
    Captured out, err;
    // A file imported with records left out ends with 3, apart from the 1 of a file that cannot be
    // imported.
    EXPECT_EQ(StoreImport(config, {file}, out.file, err.file), 3) << err.Text().toStdString();
    const QString name = QDir::toNativeSeparators(file);
    EXPECT_EQ(out.Text(), name + ": 3 records, 3 new\n");
    const QString told = QStringLiteral("korvalen: %1: %2\n").arg(name);
    // Compared at the end of the text, as progress may stand before the two messages.
    EXPECT_TRUE(err.Text().endsWith(
        told.arg("records 3 and 6 are torn (they have no end line) and are left out") +
        told.arg("the record headed \"Record 1E400\" has no valid record number and is left out")))
        << err.Text().toStdString();
    EXPECT_EQ(db.Scalar("SELECT string_agg(record::text, ',' ORDER BY record) FROM records"),
              "2,4,5");
}

// The commands through the built program, with the connection file in the user's folder.
TEST(StoreServer, TheProgramsCommandsReadTheUsersConnectionFile)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.File("config/Korvalen")));
    const QString conf = dir.File("config/Korvalen/store.conf");
    TestDir::WriteBytes(dir.File("run1.4ch"), MeasurementFile(30, Start));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.File("config"));
    // Qt cannot start a GUI on a platform that does not exist, so the commands succeed only if
    // they run without one.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    // Runs the program to its end and returns its exit code. It uses EXPECT because the fatal
    // assertions need a function that returns void.
    const auto run = [&](const QStringList &arguments, QByteArray *out = nullptr,
                         QByteArray *err = nullptr) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(KORVALEN_BINARY_DIR "/korvalen", arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        if (out)
            *out = program.readAllStandardOutput();
        if (err)
            *err = program.readAllStandardError();
        return program.exitCode();
    };
    // The comment line also checks that the reader skips it and still finds the connection.
    TestDir::WriteBytes(conf, "# the lab's server\n" + db.ConnInfo() + "\n");
    QByteArray out, err;
    EXPECT_EQ(run({"--store-check"}, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.contains(", schema version 1")) << out.constData();
    EXPECT_EQ(run({"--store-import", dir.File("run1.4ch")}, &out, &err), 0) << err.constData();
    EXPECT_TRUE(out.endsWith("run1.4ch: 30 records, 30 new\n")) << out.constData();

    // The connection itself would work, so the failure must come from the password in the file.
    // The message has to name the problem without repeating the password.
    TestDir::WriteBytes(conf, db.ConnInfo() + " password=Sekr3t-pw\n");
    EXPECT_EQ(run({"--store-check"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("holds a password")) << err.constData();
    EXPECT_FALSE(err.contains("Sekr3t"));
}

// The server refuses: the user hears of it once, however many records come meanwhile, and
// the records keep going into the outbox.
// A tablespace on a 64 KiB disk of the server's own user; it goes after the database.
struct SmallSpace
{
    QTemporaryDir parent{QDir::tempPath() + "/korvalen-space-XXXXXX"};
    // Members go in reverse order after the destructor's body: the tablespace is dropped first,
    // then the disk goes, then the folder it is mounted in.
    std::unique_ptr<korvalen::test::SmallDisk> disk;
    QByteArray name;
    ~SmallSpace()
    {
        // The name stays empty until a tablespace is about to be made, so a skipped case drops
        // nothing. IF EXISTS covers a creation that failed.
        if (!name.isEmpty())
            TestDatabase::Admin(("DROP TABLESPACE IF EXISTS " + name).constData());
    }
};

// One way for the server to refuse. setUp prepares it and returns the connection text to use, or
// an empty one when this machine cannot stage the case.
struct Refusal
{
    // Becomes part of the test's name, where googletest allows no spaces or punctuation.
    const char *name;
    std::function<QByteArray(TestDatabase &, std::unique_ptr<SmallSpace> &)> setUp;
    // A piece of the server's own English message, so the server must report in English.
    const char *reason;
};

// Found by googletest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const Refusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class StoreRefusal : public testing::TestWithParam<Refusal>
{
};

TEST_P(StoreRefusal, ToldOnceAndRecordingGoesOn)
{
    KORVALEN_REQUIRE_SERVER();
    // Declared before the database so that it is destroyed after it: PostgreSQL does not drop a
    // tablespace that still holds a table.
    std::unique_ptr<SmallSpace> space;
    TestDatabase db;
    TestDir dir;
    const QByteArray connInfo = GetParam().setUp(db, space);
    if (connInfo.isEmpty())
        GTEST_SKIP() << "needs root and the server's own user for a small disk";
    Store store(connInfo, Options(dir.File("recording")));
    StoreNotices notices;
    QStringList told;
    QObject::connect(&store, &Store::StatusChanged, [&](const StoreStatus &status) {
        if (const QString message = notices.Next(status); !message.isEmpty())
            told.append(message);
    });
    store.Start();
    measure::HeadFlags flags;
    store.BeginRecordingWithHead(dir.File("run1.4ch"),
                                 measure::HeadLines(FourKindsModel(), 4, Start, flags));
    // Runs on across the calls of record, so the numbers never repeat: the first call gives 1 to
    // 400, the next starts at 401.
    int n = 0;
    const auto record = [&](int count) {
        for (int i = 0; i < count; ++i, ++n)
            store.AddRecord(
                measure::RecordBlock(n + 1, {}, GridFor(n + 1), 4, flags, Start.addSecs(n)));
    };
    // The small disk refuses only once it has run full, which takes a good number of rows; the
    // other two cases fail at the connection already.
    record(400);
    ASSERT_TRUE(WaitUntil([&] { return store.Status().State == StoreState::Refused; }, 30000))
        << StatusText(store.Status()).toStdString() << " " << store.Status().Reason.toStdString();
    EXPECT_TRUE(store.Status().Reason.contains(QLatin1String(GetParam().reason)))
        << store.Status().Reason.toStdString();
    // The reason is shown to the user, so the password that was tried must not be in it.
    EXPECT_FALSE(store.Status().Reason.contains(QLatin1String(IntruderWrongPassword)));
    const qint64 before = store.Status().Waiting;
    // Five rounds of 300 ms make 1.5 s, longer than the longest retry gap of 1000 ms, so new
    // attempts fail while records come in.
    for (int round = 0; round < 5; ++round) {
        record(10);
        WaitUntil([] { return false; }, 300); // the worker tries again meanwhile
    }
    EXPECT_EQ(store.Status().State, StoreState::Refused);
    // Five rounds of ten records: each one was queued and none was sent or lost while the server
    // refused.
    EXPECT_EQ(store.Status().Waiting, before + 50);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QLatin1String(GetParam().reason))) << told[0].toStdString();
}

// The records table on a tablespace of a 64 KiB disk.
QByteArray SmallDiskForRecords(TestDatabase &db, std::unique_ptr<SmallSpace> &space)
{
    // Mounting a disk and giving it to another user need root, and the server is taken to run as
    // the account "postgres".
    const passwd *server = getpwnam("postgres");
    if (geteuid() != 0 || !server)
        return {};
    space = std::make_unique<SmallSpace>();
    // QTemporaryDir makes a folder that only its owner can enter; the server's user needs the
    // execute right to pass through it to the disk.
    QFile::setPermissions(space->parent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther |
                                                    QFileDevice::ExeGroup);
    space->disk = std::make_unique<korvalen::test::SmallDisk>(space->parent.filePath("disk"));
    // PostgreSQL must own the directory of a tablespace. An empty result makes the test skip
    // itself.
    if (!space->disk->Mounted() || chown(QFile::encodeName(space->disk->Path()).constData(),
                                         server->pw_uid, server->pw_gid) != 0)
        return {};
    // Tablespaces belong to the whole server and not to one database, so the database's name keeps
    // this one apart.
    space->name = "korvalen_small_" + db.Name();
    EXPECT_TRUE(TestDatabase::Admin(("CREATE TABLESPACE " + space->name + " LOCATION '" +
                                     QFile::encodeName(space->disk->Path()) + "'")
                                        .constData())
                    .Ok);
    PgConnection owner;
    EXPECT_TRUE(owner.Open(db.ConnInfo(), 10000));
    // The table must exist before it can be moved, so the schema is made here and not left to the
    // store.
    EXPECT_TRUE(UpgradeSchema(owner).Ok);
    EXPECT_TRUE(owner.Exec(("ALTER TABLE records SET TABLESPACE " + space->name).constData()).Ok);
    // The ordinary connection: logging in works, and the refusal comes from writing rows.
    return db.ConnInfo();
}

INSTANTIATE_TEST_SUITE_P(
    Server, StoreRefusal,
    testing::Values(
        Refusal{"WrongPassword",
                [](TestDatabase &db, std::unique_ptr<SmallSpace> &) {
                    const QByteArray role = IntruderRole;
                    // Roles belong to the whole server and outlive a test database, so one left by
                    // an earlier run would make CREATE ROLE fail.
                    TestDatabase::Admin(("DROP ROLE IF EXISTS " + role).constData());
                    TestDatabase::Admin(
                        ("CREATE ROLE " + role + " LOGIN PASSWORD 'the-right-one'").constData());
                    return db.ConnInfo(role);
                },
                "password authentication failed"},
        Refusal{"MissingDatabase",
                [](TestDatabase &, std::unique_ptr<SmallSpace> &) {
                    return ConnInfoFor("no_such_database");
                },
                "does not exist"},
        Refusal{"FullDiskOnTheServer", SmallDiskForRecords, "No space left on device"}),
    [](const testing::TestParamInfo<Refusal> &info) { return info.param.name; });

QString HelperPath()
{
    return QStringLiteral(KORVALEN_BINARY_DIR "/tests/store/store_helper");
}

TEST(StoreServer, AProgramKilledWhileRecordsWaitHasThemSentAtTheNextStart)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db;
    TestDir dir;
    const QString folder = dir.File("recording");
    QProcess helper;
    // The helper is pointed at an address meant to be unreachable, so its 20 records stay in the
    // outbox.
    helper.start(HelperPath(), {"host=127.0.0.1 port=1 dbname=away", folder, dir.File("run1.4ch"),
                                "20", "1", "stay"});
    // The kill must wait for this word, or it could strike before the records are in the outbox.
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    EXPECT_EQ(helper.readAllStandardOutput().trimmed(), QByteArray("queued"));
    helper.kill(); // SIGKILL: no destructor, no clean-up
    ASSERT_TRUE(helper.waitForFinished(10000));
    ASSERT_EQ(Outbox::Leftovers(folder).size(), 1);

    Store store(db.ConnInfo(), Options(folder));
    store.Start();
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The table is missing until the store has made the schema. The first query answers
            // that without an error and keeps the second from running too early.
            return db.Scalar("SELECT to_regclass('records') IS NOT NULL") == "t" &&
                   db.Scalar("SELECT count(*) FROM records") == "20";
        },
        30000));
    EXPECT_TRUE(WaitUntil([&] { return Outbox::Leftovers(folder).size() == 1; }, 10000))
        << "the adopted outbox goes once it is sent";
    // The full list shows a lost, doubled or foreign number at once, which a count alone would
    // not.
    EXPECT_EQ(db.Scalar("SELECT string_agg(record::text, ',' ORDER BY record) FROM records"),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
}

TEST(StoreServer, FourProgramsAtOnceLoseAndDoubleNothing)
{
    KORVALEN_REQUIRE_SERVER();
    TestDatabase db; // empty: the four meet it without a schema
    TestDir dir;
    std::vector<std::unique_ptr<QProcess>> helpers;
    for (int i = 1; i <= 4; ++i) {
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        auto &helper = helpers.emplace_back(std::make_unique<QProcess>());
        // The four share the database and the outbox folder, but each records to a file of its own
        // and so makes its own recording.
        helper->start(HelperPath(),
                      {QString::fromUtf8(db.ConnInfo()), dir.File("recording"),
                       dir.File(QStringLiteral("run%1.4ch").arg(i)), "300", "5", "wait"});
    }
    // Waiting starts after the last launch, so that the programs overlap.
    for (auto &helper : helpers) {
        ASSERT_TRUE(helper->waitForFinished(90000));
        EXPECT_EQ(helper->exitCode(), 0) << helper->readAllStandardError().toStdString();
    }
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM recordings"), "4");
    // All four may try to create the schema; a single row shows that it was set up once.
    EXPECT_EQ(db.Scalar("SELECT count(*) FROM schema_version"), "1");
    const auto perRecording = db.Query("SELECT count(*), min(record), max(record) FROM records "
                                       "GROUP BY recording");
    ASSERT_EQ(perRecording.size(), 4u);
    // The groups come in no fixed order, which does not matter as each must read the same: 300
    // rows from 1 to 300.
    for (const auto &row : perRecording)
        EXPECT_EQ(row, (std::vector<QByteArray>{"300", "1", "300"}));
}

} // namespace
} // namespace korvalen::store
