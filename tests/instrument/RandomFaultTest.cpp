// The emulator's random fault mode: its seed repeats a run, every kind of answer comes up, and
// each answer is the kind its request log names, as the link sees it.
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <set>
#include <string>

namespace korvalen {
namespace {

using test::LinkRig;
using test::WaitUntil;

// The emulator with its request log ("request N: KIND, B bytes") on standard error.
class LoggedEmulator
{
public:
    bool Start(const QStringList &arguments)
    {
        return process_.Start(arguments + QStringList{QStringLiteral("--verbose")}, true);
    }
    QString Path() const { return process_.Path(); }

    // The kinds of the first `count` requests, as logged.
    QStringList Kinds(qsizetype count)
    {
        const bool logged = WaitUntil([&] {
            log_ += process_.ReadLog();
            return log_.count(QLatin1Char('\n')) >= count;
        });
        QStringList kinds;
        if (!logged)
            return kinds;
        for (const QString &line : log_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype colon = line.indexOf(QLatin1String(": "));
            kinds.append(line.mid(colon + 2).section(QLatin1Char(','), 0, 0));
        }
        return kinds.mid(0, count);
    }

private:
    test::EmulatorProcess process_;
    QString log_;
};

const QStringList AllKinds = {QStringLiteral("whole"),   QStringLiteral("silent"),
                              QStringLiteral("short"),   QStringLiteral("late"),
                              QStringLiteral("bad-end"), QStringLiteral("garbage")};

// The kinds of `count` requests written at once to an emulator started with `seed`.
QStringList KindsOfSeed(const char *seed, int count)
{
    LoggedEmulator emulator;
    if (!emulator.Start({QStringLiteral("--fault"), QStringLiteral("random"),
                         QStringLiteral("--seed"), QString::fromLatin1(seed)}))
        return {};
    const int fd = ::open(emulator.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return {};
    termios mode{};
    ::tcgetattr(fd, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(fd, TCSANOW, &mode);
    const QByteArray requests = QByteArray("\x02\x00", 2).repeated(count);
    const bool written =
        ::write(fd, requests.constData(), static_cast<size_t>(requests.size())) == requests.size();
    QStringList kinds = written ? emulator.Kinds(count) : QStringList();
    ::close(fd);
    return kinds;
}

TEST(RandomFaults, ASeedRepeatsItsRunAndEveryKindComesUp)
{
    const QStringList first = KindsOfSeed("7", 40);
    ASSERT_EQ(first.size(), 40);
    EXPECT_EQ(KindsOfSeed("7", 40), first);
    EXPECT_NE(KindsOfSeed("8", 40), first);
    for (const QString &kind : AllKinds)
        EXPECT_TRUE(first.contains(kind)) << kind.toStdString() << " never came up";
    EXPECT_GE(first.count(QStringLiteral("whole")), 12) << "about half the answers are whole";
}

// Value 1 carries the request number, so a completed transfer shows which answer it took.
// The late answer comes after the wait and before the next request, which discards it.
TEST(RandomFaults, EachAnswerIsTheKindItsLogNames)
{
    LoggedEmulator emulator;
    ASSERT_TRUE(
        emulator.Start({QStringLiteral("--fault"), QStringLiteral("random"),
                        QStringLiteral("--seed"), QStringLiteral("18"), QStringLiteral("--counter"),
                        QStringLiteral("1"), QStringLiteral("--late-ms"), QStringLiteral("800")}));
    LinkRig rig;
    test::WriteStore(rig.storeFile, {{1, emulator.Path()}}, QStringLiteral("9600"),
                     QStringLiteral("1"));
    rig.MakeLink(LinkTimings{1'000'000, 500});
    ASSERT_TRUE(rig.link->StartInstrumentLink()) << rig.link->StatusText().toStdString();

    std::set<QString> seen;
    for (int request = 1; request <= 30 && seen.size() < 6; ++request) {
        const qsizetype messagesBefore = rig.messages.Shown.size();
        const std::optional<TransferOutcome> outcome = rig.Transfer();

        const QStringList kinds = emulator.Kinds(request);
        ASSERT_EQ(kinds.size(), request);
        const QString kind = kinds.last();
        seen.insert(kind);
        SCOPED_TRACE("request " + std::to_string(request) + ": " + kind.toStdString());
        ASSERT_TRUE(outcome.has_value());
        if (kind == QLatin1String("whole")) {
            EXPECT_EQ(*outcome, TransferOutcome::Completed);
            EXPECT_EQ(rig.app.Data.RawValues[0], static_cast<float>(request));
        } else if (kind == QLatin1String("silent") || kind == QLatin1String("late")) {
            EXPECT_EQ(*outcome, TransferOutcome::NoResponse);
        } else if (kind == QLatin1String("short")) {
            EXPECT_EQ(*outcome, TransferOutcome::ShortFrame);
        } else {
            EXPECT_EQ(*outcome, TransferOutcome::Uncompleted);
            EXPECT_EQ(rig.messages.Shown.size(), messagesBefore + 1);
        }
        if (kind == QLatin1String("late")) {
            ASSERT_TRUE(WaitUntil([&] { return rig.link->SerialPort().bytesAvailable() >= 48; }));
        }
    }
    EXPECT_EQ(seen.size(), 6u) << "seed 18 brings every kind within 30 requests";
}

} // namespace
} // namespace korvalen
