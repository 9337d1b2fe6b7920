// The pieces of the week-long soak (soak_week.cpp) that need no window: its message seam and
// clock, the set-up it records with, the instrument's values, the resident memory and the
// record count of a measurement file.
#pragma once

#include "common/Model.h"
#include "common/Seams.h"
#include "settings/SettingsStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace soak {

using namespace korvalen;

// Every box is counted: an unattended recording must show none.
class SoakMessages final : public MessageSeam
{
public:
    int Show(const QString &prompt, int, const QString &) override
    {
        Shown.append(prompt);
        std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
        return mb::Ok;
    }
    std::optional<QString> Prompt(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString ChooseFile(const FileDialogRequest &) override { return std::exchange(Answer, {}); }

    QString Answer; // the save dialog's one answer
    QStringList Shown;
};

class SoakClock final : public Clock
{
public:
    QDateTime Now() const override { return now_; }
    void Advance() { now_ = now_.addSecs(1); }

private:
    QDateTime now_{QDate(2026, 3, 2), QTime(8, 0, 0)};
};

inline QByteArray Fields(const QList<QByteArray> &fields)
{
    return fields.join(ListSeparator);
}

// Channel 1 "Ca" on sensor 1 (ppm), channel 2 "H (pH)" on sensor 2, channel 3 "Redox", channel
// 4 unused: every value line of the format is in every record.
inline void WriteSettings(const QString &path)
{
    const QList<QByteArray> lines = {
        "[Project Info]",
        "Project Name=Soak week",
        "Experimentator=Unattended",
        "[Electrodes Info]",
        "Channel One=" + Fields({"Ca", "CA-7", "Ag/AgCl", "R-1", "N/A", "1"}),
        "Channel Two=" + Fields({"H (pH)", "PH-3", "Ag/AgCl", "R-2", "N/A", "2"}),
        "Channel Three=" + Fields({"Redox", "RX-1", "Ag/AgCl", "R-3", "N/A", "0"}),
        "[Calibration Info]",
        "Channel One=" + Fields({"08:15:00 01.Mar.2026", "2", "0", "1;100", "10;130"}),
        "Channel Two=" + Fields({"08:20:00 01.Mar.2026", "2", "0", "4;170", "7;0"}),
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.join("\r\n") + "\r\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
}

// The instrument's values of simulated second s, by frame position (channel 1, sensor 1, ...).
inline void MoveValues(SlotValues &raw, qint64 s)
{
    const double t = static_cast<double>(s);
    raw[0] = static_cast<float>(115.0 + 10.0 * std::sin(t / 900.0));
    raw[1] = 750.0f;
    raw[2] = static_cast<float>(60.0 + 40.0 * std::sin(t / 3600.0));
    raw[3] = static_cast<float>(748.0 + std::sin(t / 7200.0));
    raw[4] = static_cast<float>(250.0 + static_cast<double>(s % 100) / 10.0);
    raw[6] = 0.0f;
}

// Freed heap memory goes back to the system first, so that the figure is the memory in use.
inline double ResidentMiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Lines that begin "Record " + digits + TAB.
inline qint64 CountRecords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 count = 0;
    QByteArray carry;
    while (!file.atEnd()) {
        QByteArray block = carry + file.read(1 << 20);
        qsizetype from = 0;
        for (qsizetype end; (end = block.indexOf('\n', from)) >= 0; from = end + 1) {
            const char *line = block.constData() + from;
            const qsizetype length = end - from;
            if (length > 8 && std::memcmp(line, "Record ", 7) == 0) {
                qsizetype i = 7;
                while (i < length && line[i] >= '0' && line[i] <= '9')
                    ++i;
                if (i > 7 && i < length && line[i] == '\t')
                    ++count;
            }
        }
        carry = block.mid(from);
    }
    return count;
}

} // namespace soak
