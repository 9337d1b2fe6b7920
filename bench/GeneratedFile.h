// A measurement file made up for benchmarks and tests, in the writer's column layout: a
// ten-line head (no calibration part) and records of eight lines (record, comment, mV, pH,
// ppm, mol/l, °C, dashes). Channel 1 is an ion-selective electrode on sensor 1, channel 2 a pH
// electrode on sensor 2, channel 3 a Redox electrode without sensor, the others are empty.
// 100,000 records of 4 channels make about 800,000 lines and 47 MB.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

namespace korvalen::generated {

struct FileOptions
{
    int Records = 100000;
    int Channels = 4; // 4 or 8
    // The comment of record n; no comment when unset.
    std::function<QByteArray(int n)> Comment;
};

inline QByteArray Padded(const QByteArray &text, int width)
{
    return text.leftJustified(width, ' ', true);
}

// The label column and one field per text.
inline QByteArray ColumnLine(const QByteArray &label, const QList<QByteArray> &fields)
{
    QByteArray line = Padded(label, 15);
    for (const QByteArray &f : fields)
        line += '\t' + Padded(f, 12);
    return line + "\r\n";
}

inline QByteArray HeadBytes(const FileOptions &o)
{
    const QByteArray dashes = QByteArray(150, '-') + "\r\n";
    const auto perChannel = [&o](const QList<QByteArray> &used, const QByteArray &empty) {
        QList<QByteArray> fields;
        for (int c = 0; c < o.Channels; ++c)
            fields.append(c < used.size() ? used[c] : empty);
        return fields;
    };
    QList<QByteArray> chan;
    for (int c = 1; c <= o.Channels; ++c)
        chan.append("Chan " + QByteArray::number(c));
    QByteArray head = dashes;
    head += "Project Name: Generated\tAnalyst: Bench\tReport created at: 09:07:03  05.Mar.2026\r\n";
    head += dashes;
    head += ColumnLine("Channel :", chan);
    head += ColumnLine("Electrode   :", perChannel({"Ca", "H (pH)", "Redox"}, "None"));
    head += ColumnLine("Serial No.  :", perChannel({"SN-1", "SN-2", "SN-3"}, ""));
    head += ColumnLine("Ref. Type   :", perChannel({"Ag/AgCl", "Ag/AgCl", "Ag/AgCl"}, "None"));
    head += ColumnLine("Ref. S/N    :", perChannel({"R-1", "R-2", "R-3"}, ""));
    head += ColumnLine("Temp. Sens. :", perChannel({"1", "2"}, "N/A"));
    head += dashes;
    return head;
}

inline QByteArray Stamp(int n)
{
    const int s = n % 86400;
    const auto two = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
    return two(s / 3600) + ':' + two(s / 60 % 60) + ':' + two(s % 60) + " 05.Mar.2026";
}

// Record n's eight lines.
inline QByteArray RecordBytes(int n, const FileOptions &o)
{
    const QByteArray mv = QByteArray::number(-23.4 + (n % 100) * 0.1, 'f', 1);
    const QByteArray ph = QByteArray::number(7.0 + (n % 50) * 0.01, 'f', 2);
    const QByteArray ppm = QByteArray::number(40.0 + (n % 10), 'f', 1);
    const QByteArray mol = QByteArray::number(1.0 + (n % 9), 'f', 2) + "E-03";
    const QByteArray temp = QByteArray::number(20.0 + (n % 7) * 0.5, 'f', 1);
    const QList<QList<QByteArray>> rows = {
        {mv, QByteArray::number(-n % 250), "112.5"}, // mV
        {"N/A", ph, "N/A"},                          // pH
        {ppm, "N/A", "N/A"},                         // ppm
        {mol, "N/A", "N/A"},                         // mol/l
        {temp, temp, "N/A"},                         // °C
    };
    static const QByteArray labels[] = {"mV", "pH", "ppm", "mol/l",
                                        "\xb0"
                                        "C"};
    QByteArray block = "Record " + QByteArray::number(n) + "\tAt\t" + Stamp(n) + "\r\n";
    block += "Comment:\t" + (o.Comment ? o.Comment(n) : QByteArray()) + "\r\n";
    for (int r = 0; r < 5; ++r) {
        QList<QByteArray> fields = rows[r];
        while (fields.size() < o.Channels)
            fields.append("NA");
        block += ColumnLine(labels[r], fields.mid(0, o.Channels));
    }
    return block + QByteArray(150, '-') + "\r\n";
}

inline QByteArray FileBytes(const FileOptions &o)
{
    QByteArray bytes = HeadBytes(o);
    for (int n = 1; n <= o.Records; ++n)
        bytes += RecordBytes(n, o);
    return bytes;
}

// Writes the file in pieces, so that a large one never sits in memory twice.
inline bool WriteFile(const QString &path, const FileOptions &o)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk = HeadBytes(o);
    for (int n = 1; n <= o.Records; ++n) {
        chunk += RecordBytes(n, o);
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

} // namespace korvalen::generated
