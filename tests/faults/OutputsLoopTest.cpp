// The outputs written whole, each call made to fail in turn: the settings save in each place the
// file can live (the user's own folder, the common folder with this user's file or another
// user's), and the PDF output (its atomic write serves the CSV output as well). After every
// run the file is whole, each key holds its old or its new value, nothing is left beside it,
// and a failure came back as a message.
#include "FaultPlan.h"
#include "Scenario.h"

#include "common/Helpers.h"
#include "printing/PdfJob.h"
#include "settings/SettingsStore.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace korvalen::test {
namespace {

enum class Place { OwnFolder, CommonFolder, CommonFolderOtherUser };

struct SettingsPass
{
    const char *Name;
    Place Where;
    int Error;
};

void PrintTo(const SettingsPass &p, std::ostream *os)
{
    *os << p.Name;
}

ino_t Inode(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The old values in the file, owned by nobody for the other user's case; false when that
// cannot be arranged here.
bool Seed(const QString &path, Place where)
{
    Model old;
    old.Project.ProjectName = QStringLiteral("Old project");
    old.Hardware.PortSetting = 3;
    old.Electrodes[0].ElectrodeType = QStringLiteral("Ca");
    old.Calibrations[0].CalibDate = QStringLiteral("14:02:11 03.Mar.2026");
    old.Calibrations[0].CalibPointCount = 2;
    old.Calibrations[0].CalibStandards = {0.5f, 5.0f};
    old.Calibrations[0].CalibMilliVolts = {10.5f, 38.25f};
    SettingsStore(path).SaveSettings(old, 4);
    if (where != Place::CommonFolderOtherUser)
        return true;
    return ::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// Longer and shorter values than the old ones, so that an in-place save must both grow and
// shrink the file.
Model NewValues()
{
    Model m;
    m.Project.ProjectName = QStringLiteral("A new project with a much longer name than before");
    m.Project.Analyst = QStringLiteral("B");
    m.Hardware.PortSetting = 5;
    m.Electrodes[0].ElectrodeType = QStringLiteral("K");
    return m;
}

class SettingsSaveLoop : public testing::TestWithParam<SettingsPass>
{
};

TEST_P(SettingsSaveLoop, EachKeyHoldsItsOldOrNewValueAndAFailureIsTold)
{
    ScratchDir dir;
    const QString folder = dir.Path() + QStringLiteral("/settings");
    const QString path = JoinPath(folder, SettingsFileName);
    const bool common = GetParam().Where != Place::OwnFolder;
    const auto prepare = [&] {
        const FaultPlan none; // nothing fails, and nothing waits for the disk
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), common ? 01777 : 0700);
        return Seed(path, GetParam().Where);
    };
    if (!prepare())
        GTEST_SKIP() << "another user's file needs root";
    const QByteArray old = TestDir::ReadBytes(path);
    {
        FaultPlan none;
        ASSERT_EQ(SettingsStore(path).SaveSettings(NewValues(), 4), QString());
    }
    const QByteArray fresh = TestDir::ReadBytes(path);

    int n = 1;
    for (;; ++n) {
        prepare();
        const ino_t inode = Inode(path);
        QString told;
        std::string at;
        {
            FaultPlan plan(n, GetParam().Error);
            told = SettingsStore(path).SaveSettings(NewValues(), 4);
            at = plan.FiredAt();
        }
        if (at.empty())
            break;
        SCOPED_TRACE("call " + std::to_string(n) + " fails: " + at);
        const QByteArray bytes = TestDir::ReadBytes(path);
        EXPECT_EQ(SettingsDamage(bytes), QString());
        const ProfileSnapshot now(bytes), before(old), after(fresh);
        bool allNew = true;
        for (const auto &[section, key] : Scenario::Keys()) {
            const auto value = now.Read(section, key);
            EXPECT_TRUE(value == before.Read(section, key) || value == after.Read(section, key))
                << key.toStdString();
            allNew = allNew && value == after.Read(section, key);
        }
        if (!allNew) {
            EXPECT_FALSE(told.isEmpty()) << "nothing was told";
        }
        EXPECT_EQ(TestDir::EntryNames(folder, QDir::AllEntries), QStringList{SettingsFileName});
        if (GetParam().Where == Place::CommonFolderOtherUser) {
            EXPECT_EQ(Inode(path), inode); // still the other user's file
            EXPECT_EQ(QFileInfo(path).ownerId(), 65534u);
        }
        if (HasFailure())
            break;
    }
    std::printf("%s: %d injection points covered\n", GetParam().Name, n - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SettingsSaveLoop,
    testing::Values(SettingsPass{"OwnFolderDiskFull", Place::OwnFolder, ENOSPC},
                    SettingsPass{"OwnFolderIoError", Place::OwnFolder, EIO},
                    SettingsPass{"CommonFolderDiskFull", Place::CommonFolder, ENOSPC},
                    SettingsPass{"CommonFolderIoError", Place::CommonFolder, EIO},
                    SettingsPass{"OtherUsersFileDiskFull", Place::CommonFolderOtherUser, ENOSPC},
                    SettingsPass{"OtherUsersFileIoError", Place::CommonFolderOtherUser, EIO}),
    [](const testing::TestParamInfo<SettingsPass> &info) { return info.param.Name; });

// The PDF output replaces a file whole or leaves it; a folder others may change gets a sibling
// name of its own.
TEST(PdfLoop, TheFileIsOldOrNewAndAFailureIsTold)
{
    for (const mode_t mode : {0700, 01777}) {
        for (const int error : {ENOSPC, EIO}) {
            ScratchDir dir;
            const QString folder = dir.Path() + QStringLiteral("/out");
            const QString path = JoinPath(folder, QStringLiteral("report.pdf"));
            int n = 1;
            for (;; ++n) {
                QDir(folder).removeRecursively();
                QDir().mkpath(folder);
                ::chmod(QFile::encodeName(folder).constData(), mode);
                TestDir::WriteBytes(path, "%PDF old");
                QString told;
                std::string at;
                {
                    FaultPlan plan(n, error);
                    told = printing::WritePdfFile(path, "%PDF new and longer");
                    at = plan.FiredAt();
                }
                if (at.empty())
                    break;
                SCOPED_TRACE("mode " + std::to_string(mode) + ", call " + std::to_string(n) +
                             " fails: " + at);
                const QByteArray bytes = TestDir::ReadBytes(path);
                EXPECT_TRUE(bytes == "%PDF old" || bytes == "%PDF new and longer");
                if (bytes != "%PDF new and longer") {
                    EXPECT_TRUE(told.startsWith(QStringLiteral("The PDF file ")));
                }
                EXPECT_EQ(TestDir::EntryNames(folder, QDir::AllEntries),
                          QStringList{QStringLiteral("report.pdf")});
            }
            EXPECT_GT(n, 5);
            std::printf("PDF, folder mode %o, %s: %d injection points covered\n", unsigned(mode),
                        std::strerror(error), n - 1);
        }
    }
}

} // namespace
} // namespace korvalen::test
