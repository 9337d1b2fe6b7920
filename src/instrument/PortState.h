// The serial port choice (per-user store) and the last enumeration, for the whole run.
#pragma once

#include "common/Seams.h"

#include <QStringList>

#include <cstdint>

namespace korvalen {

struct PortState
{
    int32_t BitRate = 9600;
    int16_t PortNumber = 1;
    QStringList PortList; // "COM" + number, ascending
    bool PortValid = false;
};

// The port window shows and changes the run's port choice and tells the test's outcome.
struct PortWindowParts
{
    MessageSeam &Messages;
    PortState &Port;
};

} // namespace korvalen
