// The files' share of the exit, without a window: the tests run it as the main window does.
#pragma once

#include "mainwindow/MainWindowParts.h"

#include <QStringList>

#include <functional>

namespace korvalen {

// Writes the settings file, stops reading (`stopReading`), and flushes the temporary record file
// into the measurement file. Each step runs even when one before it failed: the settings file
// must not keep the records from reaching their file. Returns the messages that tell the user
// what could not be saved, in that order; the caller shows them once the busy pointer is gone.
QStringList SaveFilesAtExit(const MainWindowParts &state, const std::function<void()> &stopReading);

} // namespace korvalen
