/*
 * Builds the port list with COMk at position k - 1 and turns a stored setting into a position that
 * the list has.
 */
#include "mainwindow/PortList.h"

#include <algorithm>

namespace korvalen {

QString PortEntryText(int portNumber)
{
    return QStringLiteral("Communications Port (COM%1)").arg(portNumber);
}

QStringList PortEntries(int portNumber)
{
    QStringList entries;
    const int count = std::max(1, portNumber);
    entries.reserve(count);
    for (int k = 1; k <= count; ++k)
        entries.append(PortEntryText(k));
    return entries;
}

int PortSelection(int portSetting, int count)
{
    // Qt item lists use -1 for no selection, the one answer an empty list allows.
    if (count <= 0)
        return -1;
    if (portSetting < 0)
        return 0;
    return std::min(portSetting, count - 1);
}

} // namespace korvalen
