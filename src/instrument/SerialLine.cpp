/*
 * Turns port names and bit rates into the numbers, texts and time-outs the link and the port
 * window work with; the functions keep no state, and every time-out follows from CharacterTimeMs.
 */
#include "instrument/SerialLine.h"

#include <cmath>

namespace korvalen {

QStringList BitRateNames()
{
    return {QStringLiteral("300"),   QStringLiteral("1200"),  QStringLiteral("2400"),
            QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
            QStringLiteral("57600"), QStringLiteral("115200")};
}

int PortNumberOfName(const QString &name)
{
    if (!name.startsWith(QLatin1String("COM")))
        return 0;
    bool ok = false;
    // The whole rest must be a number: "COM12" gives 12, but "COM12 (no permission)" gives 0, so
    // list captions need their plain port name rebuilt first.
    const int number = name.mid(3).toInt(&ok);
    return ok ? number : 0;
}

QString LineSettingsText(int32_t bitRate)
{
    return QString::number(bitRate) + QStringLiteral(",N,8,1");
}

int CharacterTimeMs(int32_t bitRate)
{
    // Keeps the division below from a zero or negative rate.
    if (bitRate <= 0)
        return 0;
    // std::nearbyint rounds half to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(10000.0 / bitRate));
}

CommTimeouts ComputeCommTimeouts(int32_t bitRate)
{
    // At 300 t is 33, so a 10-byte write gets 1330 ms; at 115200 t rounds to 0 and only the
    // constants remain.
    const int t = CharacterTimeMs(bitRate);
    CommTimeouts timeouts;
    timeouts.ReadInterval = t;
    timeouts.ReadTotalPerChar = t;
    timeouts.ReadTotalConst = 1000;
    timeouts.WriteTotalPerChar = t;
    timeouts.WriteTotalConst = 1000;
    return timeouts;
}

int PreferredEntry(const QStringList &entries, int wanted, bool portEntries)
{
    for (int i = 0; i < entries.size(); ++i) {
        const int number = portEntries ? PortNumberOfName(entries.at(i)) : entries.at(i).toInt();
        if (number == wanted)
            return i;
    }
    // An empty list yields 0 - 1 = -1, which a combo box takes as no selection.
    return static_cast<int>(entries.size()) - 1;
}

} // namespace korvalen
