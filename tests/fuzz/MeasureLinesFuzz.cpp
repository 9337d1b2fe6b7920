// The measurement file's line tests over the lines of arbitrary bytes: the byte and the text
// forms of each test agree with each other and with the format's plain statement, the record
// line's number is the same whichever reader takes it, and the head's channel reading keeps
// its kinds and sensors in range.
#include "FuzzSupport.h"

#include "common/Cp1252.h"
#include "measurefile/MeasureFormat.h"
#include "measurefile/MeasureHead.h"
#include "report/GraphFill.h"

#include <limits>

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::measure;

namespace {

bool Separator(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.chop(1);
    return line.size() >= 4 && line.count('-') == line.size();
}

qint64 RecordNumber(QByteArrayView line)
{
    if (!line.startsWith("Record "))
        return -1;
    qsizetype i = 7;
    qint64 n = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        n = std::min<qint64>(n * 10 + (line[i] - '0'), std::numeric_limits<int32_t>::max());
        ++i;
    }
    return i > 7 && i < line.size() && line[i] == '\t' ? n : -1;
}

void CheckRecordLine(QByteArrayView bytes, const QString &text)
{
    FUZZ_CHECK(IsSeparator(bytes) == Separator(bytes) && IsSeparator(text) == Separator(bytes),
               QStringLiteral("separator test of ") + Shown(bytes));
    const qint64 n = RecordNumber(bytes);
    FUZZ_CHECK(RecordNumberOf(bytes) == n && RecordNumberOf(QStringView(text)) == n &&
                   IsRecordLine(bytes) == (n >= 0) && IsRecordLine(QStringView(text)) == (n >= 0),
               QStringLiteral("record number of ") + Shown(bytes));

    int number = -1;
    QString stamp;
    const bool start = ParseRecordStart(text, number, stamp);
    const qsizetype tab = text.indexOf(u'\t');
    const qsizetype at = tab < 0 ? -1 : text.indexOf(QLatin1String("At\t"), tab);
    const qsizetype digits = tab - 7;
    if (n >= 0 && at >= 0 && digits <= 9) {
        FUZZ_CHECK(start && number == n, QStringLiteral("the record start of ") + Shown(bytes));
        QString want = text.mid(at + 3);
        while (!want.isEmpty() && want.front().unicode() <= 32)
            want.remove(0, 1);
        while (!want.isEmpty() && want.back().unicode() <= 32)
            want.chop(1);
        FUZZ_CHECK(stamp == want, QStringLiteral("the stamp of ") + Shown(bytes));
    }
    if (start)
        FUZZ_CHECK(text.startsWith(QLatin1String("Record ")) && at >= 0,
                   QStringLiteral("a record start without its words: ") + Shown(bytes));

    QString comment;
    FUZZ_CHECK(ParseCommentLine(text, comment) == text.startsWith(QLatin1String("Comment:\t")),
               QStringLiteral("comment test of ") + Shown(bytes));
}

void CheckFields(QByteArrayView bytes, const QString &text)
{
    const QStringList fields = LineFields(text);
    const qsizetype tab = text.indexOf(u'\t');
    FUZZ_CHECK(fields.size() == (tab < 0 ? 0 : text.count(u'\t')),
               QStringLiteral("%1 fields in ").arg(fields.size()) + Shown(bytes));
    for (const QString &f : fields) {
        FUZZ_CHECK(f.isEmpty() || (f.front().unicode() > 32 && f.back().unicode() > 32),
                   QStringLiteral("an untrimmed field in ") + Shown(bytes));
    }
    const int channels = ChannelRowFields(text);
    const bool channelRow = text.left(LabelWidth).contains(QLatin1String("Channel :")) && tab >= 0;
    FUZZ_CHECK(channels == (channelRow ? text.count(u'\t') : 0),
               QStringLiteral("channel row fields of ") + Shown(bytes));

    TitleLine title;
    const bool isTitle = ParseTitleLine(text, title);
    FUZZ_CHECK(isTitle == (text.contains(QLatin1String("Analyst")) && text.count(u'\t') >= 2),
               QStringLiteral("title test of ") + Shown(bytes));

    // In the writer's form (a 15-character label, then the fields) the report's two unit
    // tests name the same quantity.
    if (tab == LabelWidth) {
        const int row = report::UnitRowType(bytes);
        const ValueKind kind = ValueLineKind(text);
        FUZZ_CHECK(row == static_cast<int>(kind),
                   QStringLiteral("unit row %1, value kind %2: ").arg(row).arg(int(kind)) +
                       Shown(bytes));
    }
}

void CheckHead(const QString &text, int channelCount, HeadChannels &head)
{
    const HeadChannels before = head;
    const bool applied = ApplyHeadLine(text, channelCount, head);
    const QString label = text.left(LabelWidth);
    FUZZ_CHECK(applied == (label.contains(QLatin1String("Temp.")) ||
                           label.contains(QLatin1String("Electrode"))),
               QStringLiteral("head line test"));
    for (int i = 0; i < 8; ++i) {
        FUZZ_CHECK(head.TempSensor[i] >= 0 && head.TempSensor[i] <= 4 &&
                       static_cast<int>(head.Kind[i]) >= 0 && static_cast<int>(head.Kind[i]) <= 3,
                   QStringLiteral("channel %1 reads kind %2, sensor %3")
                       .arg(i)
                       .arg(static_cast<int>(head.Kind[i]))
                       .arg(head.TempSensor[i]));
        if (!applied || i >= channelCount) {
            FUZZ_CHECK(head.Kind[i] == before.Kind[i] &&
                           head.TempSensor[i] == before.TempSensor[i] &&
                           head.Selected[i] == before.Selected[i],
                       QStringLiteral("a line that is no head row changed channel %1").arg(i));
        }
    }
    FUZZ_CHECK(head.EmptyChannels >= before.EmptyChannels &&
                   head.EmptyChannels <= before.EmptyChannels + channelCount,
               QStringLiteral("empty channels counted"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    HeadChannels four, eight;
    for (const QByteArrayView line : SplitLines(bytes)) {
        const QString text = FromCp1252(line.toByteArray());
        CheckRecordLine(line, text);
        CheckFields(line, text);
        CheckHead(text, 4, four);
        CheckHead(text, 8, eight);
    }
    return 0;
}
