// Every call of the file layer made to fail in turn, as storage engines test their commits: the
// scenario runs with the 1st call failing, then the 2nd, ... until a run passes with no fault
// left to inject; once with a full disk (ENOSPC), once with an I/O error (EIO).
#include "FaultPlan.h"
#include "Scenario.h"

#include "measurefile/MeasureFormat.h"
#include "settings/ProfileFile.h"
#include "support/TestDir.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace korvalen::test {
namespace {

using measure::RecordWord;
using Values = std::map<QByteArray, std::optional<QByteArray>>;

Values ReadKeys(const QByteArray &settings)
{
    const ProfileSnapshot snapshot(settings);
    Values values;
    for (const auto &[section, key] : Scenario::Keys())
        values[section + '/' + key] = snapshot.Read(section, key);
    return values;
}

// A message the run without a fault did not show; temporary files count as the same whatever
// their random names.
bool ToldMore(const QStringList &told, const QStringList &clean)
{
    static const QRegularExpression random(QStringLiteral("4ch[A-Za-z0-9]{6}"));
    const auto plain = [](QStringList messages) {
        for (QString &message : messages)
            message.replace(random, QStringLiteral("4chXXXXXX"));
        return messages;
    };
    const QStringList usual = plain(clean);
    for (const QString &message : plain(told)) {
        if (!usual.contains(message))
            return true;
    }
    return false;
}

std::string Histogram(const std::map<std::string, int> &counts)
{
    std::string text;
    for (const auto &[call, n] : counts)
        text += (text.empty() ? "" : ", ") + call + " " + std::to_string(n);
    return text;
}

struct Pass
{
    Ending End;
    int Error;
};

std::string Label(const Pass &pass)
{
    const char *end = pass.End == Ending::Exit    ? "Exit"
                      : pass.End == Ending::Crash ? "Crash"
                                                  : "StickPulledAtExit";
    return std::string(end) + (pass.Error == ENOSPC ? "DiskFull" : "IoError");
}

void PrintTo(const Pass &pass, std::ostream *os)
{
    *os << Label(pass);
}

std::string NameOf(const testing::TestParamInfo<Pass> &info)
{
    return Label(info.param);
}

class FaultLoop : public testing::TestWithParam<Pass>
{
};

TEST_P(FaultLoop, EveryFailingCallLosesNothingAndIsTold)
{
    ScratchDir dir;
    const QString root = dir.Path() + QStringLiteral("/lab");
    const Values old = ReadKeys(TestDir::ReadBytes(Scenario(root, GetParam().End).SettingsFile()));

    // The run without a fault; the settings file must parse whenever a call is made, which is
    // when a crash could leave it.
    ScenarioOutcome clean;
    int points = 0;
    std::map<std::string, int> byCall, uncovered;
    {
        Scenario scenario(root, GetParam().End);
        FaultPlan plan;
        QString damage;
        plan.BeforeEach = [&] {
            if (damage.isEmpty())
                damage = SettingsDamage(TestDir::ReadBytes(scenario.SettingsFile()));
        };
        clean = scenario.Run();
        points = plan.Calls();
        byCall = plan.ByCall();
        uncovered = plan.UncoveredCalls();
        EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
    }
    ASSERT_EQ(clean.Told.isEmpty(), GetParam().End == Ending::Exit)
        << clean.Told.join('\n').toStdString();
    ASSERT_EQ(clean.CountedRecords.count(RecordWord.toLatin1()), 5);
    ASSERT_EQ(SplitHead(clean.DataFile).second, clean.CountedRecords);
    const Values fresh = ReadKeys(clean.SettingsAfterExit);
    ASSERT_EQ(fresh != old, GetParam().End != Ending::Crash);

    int covered = 0;
    for (int n = 1;; ++n) {
        Scenario scenario(root, GetParam().End);
        ScenarioOutcome got;
        std::string at;
        {
            FaultPlan plan(n, GetParam().Error);
            got = scenario.Run();
            at = plan.FiredAt();
        }
        if (at.empty())
            break; // no call left to fail
        covered = n;
        SCOPED_TRACE("call " + std::to_string(n) + " fails: " + at);

        for (const QByteArray *settings : {&got.SettingsAfterExit, &got.SettingsAfterSecondStart}) {
            const QString damage = SettingsDamage(*settings);
            EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
            for (const auto &[key, value] : ReadKeys(*settings))
                EXPECT_TRUE(value == old.at(key) || value == fresh.at(key)) << key.toStdString();
        }
        // Lost or late, it is told; otherwise nothing may differ from the run without a fault.
        if (got.DataFile != clean.DataFile || got.SettingsAfterExit != clean.SettingsAfterExit) {
            EXPECT_TRUE(ToldMore(got.Told, clean.Told)) << "nothing was told";
        }

        // The next start takes every record that waited; then the file holds each record that
        // was counted, once, whole and in order.
        scenario.RecoverForVerification();
        const auto [head, records] = SplitHead(TestDir::ReadBytes(scenario.DataFile()));
        EXPECT_EQ(records, got.CountedRecords);
        if (!got.CountedRecords.isEmpty()) {
            EXPECT_EQ(HeadDamage(head), QString());
        }
        EXPECT_EQ(Leftovers(scenario.RecordingFolder(), {}), QStringList());
        EXPECT_EQ(Leftovers(scenario.SettingsFolder(), {QStringLiteral("FourCh.ini")}),
                  QStringList());
        EXPECT_EQ(Leftovers(scenario.DataFolder(), {QStringLiteral("run1.4ch")}), QStringList());
        if (HasFailure())
            break; // one call's story is enough to read
    }
    EXPECT_EQ(covered, points);
    const std::string report = Label(GetParam()) + ": " + std::to_string(covered) +
                               " injection points covered (" + Histogram(byCall) +
                               "); out of the seam's reach: " + Histogram(uncovered);
    RecordProperty("InjectionPoints", covered);
    std::printf("%s\n", report.c_str());
}

INSTANTIATE_TEST_SUITE_P(Errors, FaultLoop,
                         testing::Values(Pass{Ending::Exit, ENOSPC}, Pass{Ending::Exit, EIO},
                                         Pass{Ending::Crash, ENOSPC}, Pass{Ending::Crash, EIO},
                                         Pass{Ending::StickPulledAtExit, ENOSPC},
                                         Pass{Ending::StickPulledAtExit, EIO}),
                         NameOf);

} // namespace
} // namespace korvalen::test
