// The entries of the set-up page's "Port &Setting:" list and the choice of the selected one.
#pragma once

#include <QString>
#include <QStringList>

namespace korvalen {

// "Communications Port (COM" + k + ")".
QString PortEntryText(int portNumber);
// One entry for each port number 1..portNumber. A port number below 1 (a damaged per-user
// store) still gives the entry for COM1, so that the list never stands empty.
QStringList PortEntries(int portNumber);
// The list position for the stored PortSetting in a list of `count` entries: the setting when
// it fits, the last entry when it is too large, the first when it is negative.
int PortSelection(int portSetting, int count);

} // namespace korvalen
