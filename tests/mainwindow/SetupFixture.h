// The main window on a settings file in a test folder, scripted messages, a set clock and
// hooks that count their calls. The temporary record file goes to the test-mode data folder.
#pragma once

#include "mainwindow/MainWindowHooks.h"
#include "mainwindow/SetupPage.h"
#include "mainwindow/frmMain.h"
#include "recording/TempRecordFile.h"
#include "settings/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace korvalen::test {

// Fields joined with the settings file's list separator.
inline QByteArray ListValue(const QStringList &fields)
{
    return fields.join(QChar(ListSeparator)).toLatin1();
}

// "Channel One=" + an electrode line.
inline QByteArray ElectrodeEntry(const char *key, const QString &type, const QString &serial,
                                 int sensor = 0)
{
    return QByteArray(key) + '=' +
           ListValue({type, serial, QStringLiteral("Ag/AgCl"), QStringLiteral("R-1"),
                      QStringLiteral("N/A"), QString::number(sensor)});
}

// A two-point ppm calibration of 5 March 2026.
inline QByteArray CalibrationEntry(const char *key, int points = 2)
{
    QStringList fields{QStringLiteral("08:15:00 05.Mar.2026"), QString::number(points),
                       QStringLiteral("0")};
    for (int i = 0; i < points; ++i)
        fields.append(QStringLiteral("%1;%2").arg(1 + 9 * i).arg(100 + 30 * i));
    return QByteArray(key) + '=' + ListValue(fields);
}

class SetupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    void TearDown() override
    {
        // The window's load made a temporary record file in the user's recording folder; a
        // test ends without the exit that would flush it away.
        const QString temp = state ? state->Recording.TempFileName : QString();
        window.reset();
        state.reset();
        if (!temp.isEmpty()) {
            QFile::remove(temp);
            QFile::remove(TempRecordFile::NotePathOf(temp));
            QFile::remove(TempRecordFile::LockPathOf(temp));
        }
        // A leaked busy pointer would stay on for the rest of the run.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    void WriteSettings(const QList<QByteArray> &lines)
    {
        TestDir::WriteBytes(SettingsPath(), lines.join("\r\n") + "\r\n");
    }
    QString SettingsPath() const { return dir.File(QStringLiteral("FourCh.ini")); }
    QByteArray SettingsBytes() const { return TestDir::ReadBytes(SettingsPath()); }

    // A project, an analyst and channel 1 "Ca" calibrated: every set-up check passes.
    void WriteMeasurableSettings()
    {
        WriteSettings({"[Project Info]", "Project Name=Soil run", "Experimentator=Ann",
                       "[Electrodes Info]", ElectrodeEntry("Channel One", "Ca", "CA-1"),
                       "[Calibration Info]", CalibrationEntry("Channel One")});
    }

    // Loads the settings file (missing: the defaults) and the window.
    void Make(int channelCount = 4, int portNumber = 1, bool simulation = true)
    {
        window.reset();
        state.reset();
        AppConfig config;
        config.ChannelCount = channelCount;
        config.SimulationMode = simulation;
        state = std::make_unique<TestRun>(config, messages, clock);
        state->Settings = std::make_unique<SettingsStore>(SettingsPath());
        state->Settings->LoadSettings(state->Data, channelCount, dir.File(QStringLiteral("Data")),
                                      clock.Now());
        state->Port.PortNumber = static_cast<int16_t>(portNumber);
        window = std::make_unique<frmMain>(state->MainWindow(), hooks);
        window->Load();
    }

    // Shown and active, so that focus and shortcuts act as on the desktop.
    void Show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void Choose(int comboIndex, int position)
    {
        window->cboEntry(comboIndex)->setCurrentIndex(position);
    }
    void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    TestDir dir;
    FakeMessages messages;
    FakeClock clock;
    MainWindowHooks hooks;
    std::unique_ptr<TestRun> state;
    std::unique_ptr<frmMain> window;
};

} // namespace korvalen::test
