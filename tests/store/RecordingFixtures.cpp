#include "RecordingFixtures.h"

#include "measurefile/Fixtures.h"

namespace korvalen::store::test {

Model FourKindsModel()
{
    Model m = korvalen::test::CaAndPhModel();
    ElectrodeRecord &redox = m.Electrodes[2];
    redox.ElectrodeType = QStringLiteral("Redox");
    redox.ElectrodeSerial = QStringLiteral("RX-3");
    redox.TempSensor = 2;
    return m;
}

measure::ReadingGrid GridFor(int n)
{
    measure::ReadingGrid grid;
    const QString mv = QString::number(-23.4 + n * 0.1, 'f', 1);
    grid[0] = {mv, QStringLiteral("N/A"),
               n % 7 == 0 ? QStringLiteral("Error") : QStringLiteral("40.1"),
               n % 7 == 0 ? QStringLiteral("Error") : QStringLiteral("1.00E-03"),
               QString::number(20 + n % 10, 'f', 1)};
    grid[1] = {QStringLiteral("171.3"), QString::number(7.0 + n * 0.01, 'f', 2),
               QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/A")};
    grid[2] = {QString::number(250 + n), QStringLiteral("N/A"), QStringLiteral("N/A"),
               QStringLiteral("N/A"), QStringLiteral("21.5")};
    return grid; // channel 4 has no mV text: "NA" throughout
}

QByteArray MeasurementFile(int records, const QDateTime &start,
                           const std::function<QString(int)> &comment)
{
    measure::HeadFlags flags;
    QByteArray bytes = measure::HeadLines(FourKindsModel(), 4, start, flags);
    for (int n = 1; n <= records; ++n)
        bytes += measure::RecordBlock(n, comment ? comment(n) : QString(), GridFor(n), 4, flags,
                                      start.addSecs(n));
    return bytes;
}

QByteArray DamagedMeasurementFile(const QDateTime &start)
{
    measure::HeadFlags flags;
    QByteArray bytes = measure::HeadLines(FourKindsModel(), 4, start, flags);
    for (int n = 1; n <= 6; ++n) {
        QByteArray block =
            measure::RecordBlock(n, QString(), GridFor(n), 4, flags, start.addSecs(n));
        if (n == 1)
            block.replace(0, 8, "Record 1E400");
        if (n == 3 || n == 6) {
            block.chop(2); // the dashes line goes
            block.truncate(block.lastIndexOf('\n') + 1);
        }
        bytes += block;
    }
    return bytes;
}

} // namespace korvalen::store::test
