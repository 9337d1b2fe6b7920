// A small report of two list pages for the record search: channel 1 a Ca electrode with sensor
// 1, channel 2 a pH electrode with sensor 2, channel 3 without electrode ("NA" fields),
// channel 4 a Redox electrode without sensor. Page 0 holds the head and records 1..34 (no
// record 20), page 1 records 35 and 36. Record 8's comment names "Record 9" and holds "----";
// record 5 has lost its separator, record 6 its "At" and its comment line.
#pragma once

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"
#include "report/ReportState.h"

#include <QStringList>

namespace korvalen::test {

// Lines go into the page as Cp1252 bytes, so the degree sign of the temperature line takes a
// single byte there, not the two of UTF-8.
inline void AppendLine(measure::Page &page, const QString &line)
{
    page.Append(ToCp1252(line));
}

// One list per unit line of a record. Entries follow the channels from channel 1 at index 0, so
// PH[1] is the pH field of channel 2.
struct RecordTexts
{
    QStringList MilliVolts, PH, Ppm, MolPerLitre, Degrees;
};

// The fields are built from the record number as text, with digits put in front and not added.
// Record 7 reads "-7.5", "17.5", "NA", "27.5" mV, pH "7.07", "7.25" ppm, "1.00E-07" mol/l and
// "27.0" and "37.0" degrees. The mol/l and degree fields use n % 10, so records ten apart, such as
// 4 and 14, share them.
inline RecordTexts OrdinaryTexts(int n)
{
    const QString mv = QString::number(n) + QStringLiteral(".5");
    return {{QStringLiteral("-") + mv, QStringLiteral("1") + mv, QStringLiteral("NA"),
             QStringLiteral("2") + mv},
            {QStringLiteral("N/A"), QStringLiteral("7.%1").arg(n, 2, 10, QLatin1Char('0')),
             QStringLiteral("NA"), QStringLiteral("N/A")},
            {QStringLiteral("%1.25").arg(n), QStringLiteral("N/A"), QStringLiteral("NA"),
             QStringLiteral("N/A")},
            {QStringLiteral("1.00E-0%1").arg(n % 10), QStringLiteral("N/A"), QStringLiteral("NA"),
             QStringLiteral("N/A")},
            {QStringLiteral("2%1.0").arg(n % 10), QStringLiteral("3%1.0").arg(n % 10),
             QStringLiteral("NA"), QStringLiteral("N/A")}};
}

// A full record takes eight lines: head, comment, five unit lines and separator. Each flag set to
// false drops one line, and without commentLine the comment text is ignored.
inline void AppendRecord(measure::Page &page, int n, const QString &stamp, const QString &comment,
                         const RecordTexts &t, bool separator = true, bool commentLine = true)
{
    AppendLine(page, QStringLiteral("Record %1\t").arg(n) + stamp);
    if (commentLine)
        AppendLine(page, QStringLiteral("Comment:\t") + comment);
    AppendLine(page, measure::ColumnLine(QStringLiteral("mV"), t.MilliVolts));
    AppendLine(page, measure::ColumnLine(QStringLiteral("pH"), t.PH));
    AppendLine(page, measure::ColumnLine(QStringLiteral("ppm"), t.Ppm));
    AppendLine(page, measure::ColumnLine(QStringLiteral("mol/l"), t.MolPerLitre));
    AppendLine(page, measure::ColumnLine(QStringLiteral("\u00B0C"), t.Degrees));
    if (separator)
        AppendLine(page, measure::DashesLine());
}

// The minute is the record number with two digits, so n has to stay below 60 to give a real time.
// Record 8 gets 10:08:00.
inline QString StampOf(int n)
{
    return QStringLiteral("At\t10:%1:00 18.Dec.2026").arg(n, 2, 10, QLatin1Char('0'));
}

inline void FillSearchReport(ReportState &report)
{
    report.Pages.Reset();
    // Index 0 is channel 1 in both arrays, and sensor 0 stands for no sensor. Both agree with the
    // head lines written below.
    report.ChanKind = {ChannelKind::Ion,  ChannelKind::PH,   ChannelKind::None, ChannelKind::Redox,
                       ChannelKind::None, ChannelKind::None, ChannelKind::None, ChannelKind::None};
    report.ChanTempSensor = {1, 2, 0, 0, 0, 0, 0, 0};
    measure::Page &head = report.Pages.At(0);
    const QStringList chans{QStringLiteral("Chan 1"), QStringLiteral("Chan 2"),
                            QStringLiteral("Chan 3"), QStringLiteral("Chan 4")};
    AppendLine(head, measure::ColumnLine(QStringLiteral("Channel :"), chans));
    AppendLine(head, measure::ColumnLine(QStringLiteral("Electrode   :"),
                                         {QStringLiteral("Ca"), QStringLiteral("H (pH)"),
                                          QStringLiteral("None"), QStringLiteral("Redox")}));
    AppendLine(head, measure::ColumnLine(QStringLiteral("Temp. Sens. :"),
                                         {QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("N/A"), QStringLiteral("N/A")}));
    AppendLine(head, measure::ColumnLine(QStringLiteral("Cali. Unit :"),
                                         {QStringLiteral("mV"), QStringLiteral("mV"),
                                          QStringLiteral("N/A"), QStringLiteral("N/A")}));
    AppendLine(head, measure::DashesLine());
    for (int n = 1; n <= 34; ++n) {
        if (n == 20)
            continue;
        // Besides a record head and dashes, this comment holds a tab and the unit names "pH" and
        // "mV", so matching such texts anywhere in a line would find them here too.
        const QString comment =
            n == 8 ? QStringLiteral("pH Record 9\tnext ---- mV") : QStringLiteral("routine");
        const QString stamp = n == 6 ? QStringLiteral("10:06:00 18.Dec.2026") : StampOf(n);
        AppendRecord(head, n, stamp, comment, OrdinaryTexts(n), n != 5, n != 6);
    }
    // The reference to page 0 is last used above this point, so it does not matter whether adding
    // a page moves the earlier ones.
    report.Pages.AddPage();
    // Record 35 starts from the ordinary texts and gets values of its own: "0.05" stands both in
    // mV and in mol/l of channel 1, and channel 2 has a negative zero as its temperature.
    RecordTexts t35 = OrdinaryTexts(35);
    t35.MilliVolts = {QStringLiteral("0.05"), QStringLiteral("-120.5"), QStringLiteral("NA"),
                      QStringLiteral("NA")};
    t35.PH[1] = QStringLiteral("6.86");
    t35.MolPerLitre[0] = QStringLiteral("0.05");
    t35.Ppm[0] = QStringLiteral("2004");
    t35.Degrees[0] = QStringLiteral("25.3");
    t35.Degrees[1] = QStringLiteral("-0.0");
    // This time lies between those of records 15 and 16, so the stamps do not rise steadily with
    // the record numbers.
    AppendRecord(report.Pages.At(1), 35, QStringLiteral("At\t10:15:30 18.Dec.2026"),
                 QStringLiteral("after buffer change"), t35);
    // With an empty comment the line is still written, as "Comment:" and a tab with nothing behind
    // it.
    AppendRecord(report.Pages.At(1), 36, StampOf(36), QString(), OrdinaryTexts(36));
}

} // namespace korvalen::test
