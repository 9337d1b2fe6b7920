// The outbox keeps every record the server has not confirmed, whatever a crash or a failing
// disk does to its files: a record may come out twice, never not at all.
#include "store/Outbox.h"

#include "common/FileOps.h"
#include "support/TestDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

namespace korvalen::store {
namespace {

using test::TestDir;

const QUuid Rec = QUuid::fromString(QStringLiteral("{0f2a4c3e-1b7d-4e55-9a01-6c3d2e1f0a9b}"));

QByteArray Block(int n)
{
    return "Record " + QByteArray::number(n) + "\tAt\t09:07:03 05.Mar.2026\r\n";
}

// The records an outbox left behind still has to send, as their numbers.
QList<int> PendingIn(const QString &path)
{
    QString error;
    std::unique_ptr<Outbox> outbox = Outbox::Adopt(path, error);
    EXPECT_TRUE(outbox) << error.toStdString();
    if (!outbox)
        return {};
    std::vector<OutboxEntry> entries;
    EXPECT_TRUE(outbox->ReadPending(1 << 20, entries, error)) << error.toStdString();
    QList<int> numbers;
    for (const OutboxEntry &e : entries) {
        if (e.What == OutboxEntry::Kind::Record)
            numbers.append(e.Bytes.mid(7, e.Bytes.indexOf('\t') - 7).toInt());
    }
    EXPECT_EQ(outbox->Waiting(), numbers.size());
    return numbers;
}

// An outbox with a recording and records 1..5, the first two confirmed; returns its path and
// the position after record 2 and after record 5.
QString FiveRecordsTwoSent(const QString &folder, qint64 *afterTwo = nullptr,
                           qint64 *afterFive = nullptr)
{
    QString error;
    std::unique_ptr<Outbox> outbox = Outbox::Create(folder, error);
    EXPECT_TRUE(outbox) << error.toStdString();
    EXPECT_TRUE(outbox->AppendRecording(Rec, "lab-pc", "ana", "/data/run1.4ch", "head", error));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(outbox->AppendRecord(Rec, Block(n), error));
    std::vector<OutboxEntry> entries;
    EXPECT_TRUE(outbox->ReadPending(2, entries, error));
    EXPECT_EQ(entries.size(), 3u); // the recording and two records
    EXPECT_EQ(entries[0].What, OutboxEntry::Kind::Recording);
    EXPECT_EQ(entries[0].FilePath, QStringLiteral("/data/run1.4ch"));
    EXPECT_EQ(entries[0].Bytes, QByteArray("head"));
    EXPECT_TRUE(outbox->MarkSent(entries.back().End, 2, error));
    EXPECT_EQ(outbox->Waiting(), 3);
    if (afterTwo)
        *afterTwo = entries.back().End;
    if (afterFive)
        *afterFive = QFile(outbox->Path()).size();
    return outbox->Path(); // the run ends: the lock goes, the files stay
}

TEST(Outbox, TheNextRunSendsWhatTheServerHasNotConfirmed)
{
    TestDir dir;
    const QString path = FiveRecordsTwoSent(dir.Path());
    EXPECT_EQ(Outbox::Leftovers(dir.Path()), QStringList{path});
    EXPECT_EQ(PendingIn(path), (QList<int>{3, 4, 5}));

    // Drained and closed: the outbox, its mark and its lock go.
    {
        QString error;
        std::unique_ptr<Outbox> outbox = Outbox::Adopt(path, error);
        std::vector<OutboxEntry> entries;
        ASSERT_TRUE(outbox->ReadPending(100, entries, error));
        outbox->MarkSent(entries.back().End, 3, error);
    }
    EXPECT_TRUE(TestDir::EntryNames(dir.Path(), QDir::Files).isEmpty());
}

TEST(Outbox, ALiveRunKeepsItsOutbox)
{
    TestDir dir;
    QString error;
    std::unique_ptr<Outbox> live = Outbox::Create(dir.Path(), error);
    ASSERT_TRUE(live);
    EXPECT_EQ(Outbox::Adopt(live->Path(), error), nullptr);
    EXPECT_TRUE(error.isEmpty());
}

// What a crash or a damaged disk can leave, and what the next run then sends.
TEST(Outbox, DamagedFilesLoseNothingConfirmedNot)
{
    const struct
    {
        const char *name;
        int cutFromEnd;   // bytes of the last entry torn off
        int flipAt;       // byte (from the end) turned into garbage; 0: none
        const char *mark; // the mark file's contents; nullptr: as written
        QList<int> pending;
    } cases[] = {
        {"torn last entry", 5, 0, nullptr, {3, 4}},
        {"damaged last entry", 0, 3, nullptr, {3, 4}},
        {"mark of another generation", 0, 0, "1 99", {1, 2, 3, 4, 5}},
        {"mark inside an entry", 0, 0, "", {1, 2, 3, 4, 5}},
        {"mark beyond the end", 0, 0, "", {1, 2, 3, 4, 5}},
        {"garbage mark", 0, 0, "x\n", {1, 2, 3, 4, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        qint64 afterTwo = 0, afterFive = 0;
        const QString path = FiveRecordsTwoSent(dir.Path(), &afterTwo, &afterFive);
        QByteArray bytes = TestDir::ReadBytes(path);
        if (c.cutFromEnd)
            bytes.chop(c.cutFromEnd);
        if (c.flipAt)
            bytes[bytes.size() - c.flipAt] = char(bytes[bytes.size() - c.flipAt] ^ 0x5A);
        TestDir::WriteBytes(path, bytes);
        const QString markPath = Outbox::SentPathOf(path);
        QByteArray mark = TestDir::ReadBytes(markPath);
        const QByteArray generation = mark.left(mark.indexOf(' '));
        if (QByteArray(c.name) == "mark inside an entry")
            TestDir::WriteBytes(markPath, generation + ' ' + QByteArray::number(afterTwo + 3));
        else if (QByteArray(c.name) == "mark beyond the end")
            TestDir::WriteBytes(markPath, generation + ' ' + QByteArray::number(afterFive + 40));
        else if (c.mark)
            TestDir::WriteBytes(markPath, c.mark);
        EXPECT_EQ(PendingIn(path), c.pending);
    }
}

// Every file call of the outbox fails in turn: whatever an append reported as kept is sent by
// the next run unless the server had confirmed it, and nothing comes out of order or twice.
class FailNth final : public fileops::FaultInjector
{
public:
    explicit FailNth(int n, int error)
        : n_(n)
        , error_(error)
    {
    }
    int Before(fileops::Call, const QByteArray &) override { return ++calls_ == n_ ? error_ : 0; }
    bool SkipSync() const override { return true; }
    int Calls() const { return calls_; }

private:
    int n_;
    int error_;
    int calls_ = 0;
};

TEST(Outbox, EveryFailingCallKeepsWhatWasKept)
{
    for (const int error : {EIO, ENOSPC}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << "call " << n << " fails with " << error);
            TestDir dir;
            FailNth fault(n, error);
            QList<int> kept;      // appends that said yes
            QList<int> confirmed; // records marked as sent
            QString path;
            {
                fileops::SetFaultInjector(&fault);
                QString why;
                std::unique_ptr<Outbox> outbox = Outbox::Create(dir.Path(), why);
                if (outbox) {
                    path = outbox->Path();
                    outbox->AppendRecording(Rec, "pc", "ana", "/f", "head", why);
                    for (int r = 1; r <= 6; ++r) {
                        if (outbox->AppendRecord(Rec, Block(r), why))
                            kept.append(r);
                        if (r == 3) {
                            std::vector<OutboxEntry> entries;
                            if (outbox->ReadPending(2, entries, why) && !entries.empty()) {
                                outbox->MarkSent(entries.back().End, 0, why);
                                for (const OutboxEntry &e : entries) {
                                    if (e.What == OutboxEntry::Kind::Record)
                                        confirmed.append(e.Bytes.mid(7, 1).toInt());
                                }
                            }
                        }
                    }
                }
                fileops::SetFaultInjector(nullptr);
            }
            const QList<int> pending =
                path.isEmpty() || !QFile::exists(path) ? QList<int>() : PendingIn(path);
            for (const int r : kept) {
                if (!confirmed.contains(r)) {
                    EXPECT_TRUE(pending.contains(r)) << "record " << r << " lost";
                }
            }
            for (qsizetype i = 1; i < pending.size(); ++i)
                EXPECT_LT(pending[i - 1], pending[i]);
            if (fault.Calls() < n)
                break; // every call of the run has failed once
        }
    }
}

TEST(Outbox, ConfirmedFilesShrinkAndAFullOutboxRefusesMore)
{
    TestDir dir;
    QString error;
    std::unique_ptr<Outbox> outbox = Outbox::Create(dir.Path(), error, 1 << 20);
    const QByteArray block(4000, 'x');
    for (int round = 0; round < 2; ++round) {
        for (int r = 0; r < 100; ++r)
            ASSERT_TRUE(outbox->AppendRecord(Rec, block, error)) << error.toStdString();
        std::vector<OutboxEntry> entries;
        ASSERT_TRUE(outbox->ReadPending(1000, entries, error));
        outbox->MarkSent(entries.back().End, 100, error);
        EXPECT_LT(QFile(outbox->Path()).size(), 100); // a new generation, nothing in it
    }
    int kept = 0;
    while (outbox->AppendRecord(Rec, block, error))
        ++kept;
    EXPECT_EQ(kept, (1 << 20) / (4000 + 12 + 16));
    EXPECT_TRUE(error.contains(QLatin1String("limit"))) << error.toStdString();
    const QString path = outbox->Path();
    outbox.reset();
    EXPECT_EQ(PendingIn(path).size(), kept);
}

} // namespace
} // namespace korvalen::store
