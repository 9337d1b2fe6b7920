// Every user of the lab machine keeps a folder of measurement files of their own: the shared
// settings file names the folder of whoever exited last, which another user may not write.
#include "settings/SettingsStore.h"

#include "OtherUser.h"
#include "common/Helpers.h"
#include "instrument/PortStore.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

namespace korvalen {
namespace {

using test::Nobody;
using test::TestDir;

const QDateTime Now(QDate(2026, 3, 5), QTime(9, 7, 3));

class MeasurementFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        ::chmod(QFile::encodeName(dir.Path()).constData(), 0755); // others reach the folders
        for (const QString &folder : {common, labData, lab2Default, lab2Runs, freshDefault})
            QDir().mkpath(folder);
        ::chmod(QFile::encodeName(common).constData(), 01777);
        for (const QString &folder : {lab2, lab2Default, lab2Runs})
            ::chown(QFile::encodeName(folder).constData(), Nobody, Nobody);
    }

    // One run of the program by the user of `userStore`: the start's load, then the exit's save
    // with `chosen` as the folder when given. Returns the folder the load offered.
    QString Run(const QString &userStore, const QString &dataDir, const QString &chosen = {}) const
    {
        const auto own = std::make_shared<PortStore>(userStore);
        SettingsStore store(JoinPath(common, SettingsFileName),
                            {own->FileName(), [own] { return own->MeasurementFolder(); },
                             [own](const QString &f) { return own->WriteMeasurementFolder(f); }});
        Model model;
        store.LoadSettings(model, 4, dataDir, Now);
        const QString offered = model.Project.MeasurementFolder;
        if (!chosen.isEmpty())
            model.Project.MeasurementFolder = chosen;
        const QString failure = store.SaveSettings(model, 4);
        return failure.isEmpty() ? offered : failure;
    }

    QString Shared() const
    {
        return QString::fromUtf8(ProfileFile(JoinPath(common, SettingsFileName))
                                     .Read("Project Info", "Measurement File Location")
                                     .value_or("<missing>"));
    }

    TestDir dir;
    const QString common = dir.File(QStringLiteral("var/lib/korvalen"));
    const QString labData = dir.File(QStringLiteral("home/lab/Documents/Data"));
    const QString labStore = dir.File(QStringLiteral("home/lab/CommPort.conf"));
    const QString lab2 = dir.File(QStringLiteral("home/lab2"));
    const QString lab2Default = dir.File(QStringLiteral("home/lab2/Documents/Data"));
    const QString lab2Runs = dir.File(QStringLiteral("home/lab2/Runs"));
    const QString lab2Store = dir.File(QStringLiteral("home/lab2/CommPort.conf"));
    const QString freshDefault = dir.File(QStringLiteral("home/fresh/Data"));
    const QString freshStore = dir.File(QStringLiteral("home/fresh/CommPort.conf"));
};

TEST_F(MeasurementFolder, IsEachUsersOwnAndAnotherUsersIsNeverOffered)
{
    // lab records in a folder of lab's own and exits: the shared key names it, as it always did.
    EXPECT_EQ(Run(labStore, dir.File(QStringLiteral("home/lab/Data")), labData),
              dir.File(QStringLiteral("home/lab/Data")));
    EXPECT_EQ(Shared(), labData);

    // lab2's first start: lab's folder is not lab2's to write in, so lab2's default serves.
    const auto first = test::AsNobody([&] { return Run(lab2Store, lab2Default, lab2Runs); });
    if (!first)
        GTEST_SKIP() << "acting as another user needs root";
    EXPECT_EQ(*first, lab2Default);
    EXPECT_EQ(Shared(), lab2Runs);

    // Each keeps their own, whatever the shared key names now.
    EXPECT_EQ(Run(labStore, dir.File(QStringLiteral("home/lab/Data"))), labData);
    EXPECT_EQ(test::AsNobody([&] { return Run(lab2Store, lab2Default); }), lab2Runs);

    // A new user who may write in the folder the shared key names takes it as a first default.
    EXPECT_EQ(Run(freshStore, freshDefault), lab2Runs);
    EXPECT_EQ(PortStore(freshStore).MeasurementFolder(), lab2Runs);
}

} // namespace
} // namespace korvalen
