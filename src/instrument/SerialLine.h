// The serial line as the user sees it: port names "COM" + number, the eight bit rates, the
// settings text, and the five time-outs derived from the bit rate.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace korvalen {

constexpr int MaxPortNumber = 16;
constexpr int32_t DefaultBitRate = 9600;
constexpr int16_t DefaultPortNumber = 1;
constexpr int ReceiveBufferSize = 48;

// "300" .. "115200", the rates the port window offers.
QStringList BitRateNames();

inline QString PortName(int number)
{
    return QStringLiteral("COM") + QString::number(number);
}
// The number after "COM"; 0 when the text is no port name.
int PortNumberOfName(const QString &name);

// "9600,N,8,1": no parity, 8 data bits, 1 stop bit.
QString LineSettingsText(int32_t bitRate);

// Time-outs in milliseconds. t, the time of one 10-bit character, is 10000 / rate rounded
// half to even.
struct CommTimeouts
{
    int ReadInterval = 1;      // between two characters
    int ReadTotalPerChar = 1;  // per character of a read
    int ReadTotalConst = 1000; // added once per read
    int WriteTotalPerChar = 1; // per character of a write
    int WriteTotalConst = 1000;

    // How long a write of `bytes` may take before it counts as stuck.
    int WriteTimeoutMs(int bytes) const { return WriteTotalConst + WriteTotalPerChar * bytes; }
};
int CharacterTimeMs(int32_t bitRate);
CommTimeouts ComputeCommTimeouts(int32_t bitRate);

// The selection SetBitRateComboBox and SetPortComboBox make in a list without one: the first
// entry whose number equals `wanted`, else the last entry; -1 for an empty list. Port entries
// are read by the number after "COM", rate entries as plain numbers.
int PreferredEntry(const QStringList &entries, int wanted, bool portEntries);

} // namespace korvalen
