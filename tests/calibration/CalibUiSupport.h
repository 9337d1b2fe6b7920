// What the dialog tests share: a signal source that gives fixed potentials, an application
// state on it with a settings file in a fresh folder, and small helpers to find and drive the
// dialogs' controls by their names.
#pragma once

#include "settings/SettingsStore.h"
#include "support/FakeClock.h"
#include "support/FakeMessages.h"
#include "support/TestDir.h"
#include "support/TestRun.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace korvalen::test {

class FixedSource final : public SignalSource
{
public:
    float Sample(int slot) override { return Values[slot]; }
    int16_t Status() const override { return StatusValue; }
    SlotValues Values{};
    int16_t StatusValue = 1;
};

class DialogTest : public ::testing::Test
{
public:
    void SetUp() override { MakeState(4); }

    void MakeState(int channelCount, bool simulation = false)
    {
        AppConfig config;
        config.ChannelCount = channelCount;
        config.SimulationMode = simulation;
        config.SettingsDir = dir.Path();
        state = std::make_unique<TestRun>(config, messages, clock);
        state->Averaging.SetSource(source);
        state->Settings = std::make_unique<SettingsStore>(SettingsPath());
    }
    QString SettingsPath() const { return dir.File(SettingsFileName); }
    QByteArray SettingsBytes() const { return TestDir::ReadBytes(SettingsPath()); }
    void SetType(int channel, const char *type, float molarMass)
    {
        state->Data.Electrodes[channel].ElectrodeType = QString::fromUtf8(type);
        state->Data.Electrodes[channel].MolarMass = molarMass;
    }
    std::function<void(int)> RecordStored()
    {
        return [this](int channel) { stored.append(channel); };
    }

    FakeMessages messages;
    FakeClock clock;
    TestDir dir;
    FixedSource source;
    std::unique_ptr<TestRun> state;
    QWidget mainWindow;
    QList<int> stored;
};

template <typename T> T *Child(QWidget *dialog, const QString &name)
{
    T *child = dialog->findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

inline void PressKey(QWidget *target, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

inline void GiveFocus(QWidget *target)
{
    target->setFocus(Qt::MouseFocusReason);
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(target, &event);
}

// Lets the deferred deletion of a closed dialog happen.
inline void SettleEvents()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace korvalen::test
