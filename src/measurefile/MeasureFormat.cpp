/*
 * Builds the text lines of a measurement file and recognises them again when they are read back.
 * The builders return lines without a line end, which RecordBlock adds as it encodes them. The
 * recognisers keep no state and judge one line at a time, over bytes or over decoded text. A parse
 * function assigns its output arguments only after the whole line has matched, so a false result
 * leaves them as they were.
 */
#include "measurefile/MeasureFormat.h"

#include "common/Helpers.h"
#include "common/Model.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace korvalen::measure {

QString Label(const QString &text)
{
    // The last argument cuts a longer text; without it a long label would run past the 15
    // characters that LabelColumn reads back.
    return text.leftJustified(LabelWidth, QLatin1Char(' '), true);
}

QString Field(const QString &text)
{
    return QLatin1Char('\t') + text.leftJustified(FieldWidth, QLatin1Char(' '), true);
}

QString ColumnLine(const QString &label, const QStringList &fields)
{
    QString line = Label(label);
    // Each field adds 13 characters with its TAB: four channels give 15 + 4 * 13 = 67, eight give
    // 119.
    for (const QString &f : fields)
        line += Field(f);
    return line;
}

QString DashesLine()
{
    return QString(DashesWidth, QLatin1Char('-'));
}

QString VariantSuffix(int channelCount)
{
    // Any count other than 8 gets "4ch".
    return channelCount == 8 ? QStringLiteral("8ch") : QStringLiteral("4ch");
}

namespace {

QStringView LabelColumn(const QString &line)
{
    // A view into `line`, so it must not outlive it; a line shorter than the column is taken
    // whole.
    return QStringView(line).left(LabelWidth);
}

// One code unit as a number, for views over bytes and over text alike.
int Code(char c)
{
    // Where char is signed the byte 0xB0 would become -80; the cast gives 176, as the other
    // overload does for U+00B0.
    return static_cast<unsigned char>(c);
}
int Code(QChar c)
{
    return c.unicode();
}

// The length left after the trailing blanks, 0 when nothing else is there. CR counts as a blank.
template <typename View> qsizetype WithoutTrailingBlanks(View line)
{
    qsizetype end = line.size();
    while (end > 0 && (Code(line[end - 1]) == ' ' || Code(line[end - 1]) == '\t' ||
                       Code(line[end - 1]) == '\r'))
        --end;
    return end;
}

bool IsSeparatorOf(QStringView line)
{
    if (line.size() < 4 || line[0] != QLatin1Char('-'))
        return false;
    const qsizetype end = WithoutTrailingBlanks(line);
    // Tested again because the blanks are gone now: "--- " has four characters but only three
    // dashes.
    if (end < 4)
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        if (line[i] != QLatin1Char('-'))
            return false;
    }
    return true;
}

bool IsSeparatorOf(QByteArrayView line)
{
    // Most lines fail at their first character; the loads test every line, and compare the
    // dashes of the others a block at a time.
    if (line.size() < 4 || line[0] != '-')
        return false;
    const qsizetype end = WithoutTrailingBlanks(line);
    if (end < 4)
        return false;
    static const QByteArray dashes(256, '-');
    // 600 dashes are compared as 256, 256 and 88 bytes.
    for (qsizetype from = 0; from < end; from += dashes.size()) {
        const qsizetype n = std::min<qsizetype>(dashes.size(), end - from);
        if (std::memcmp(line.data() + from, dashes.constData(), static_cast<size_t>(n)) != 0)
            return false;
    }
    return true;
}

// Shared by both view types through Code, so bytes and decoded text give the same number.
template <typename View> qint64 RecordNumberIn(View line)
{
    constexpr qsizetype prefix = 7; // "Record "
    static const char word[] = "Record ";
    // The shortest record line has nine characters: the word with its blank, one digit and the
    // TAB.
    if (line.size() < prefix + 2)
        return -1;
    for (qsizetype i = 0; i < prefix; ++i) {
        if (Code(line[i]) != word[i])
            return -1;
    }
    qint64 n = 0;
    qsizetype i = prefix;
    // Capping at every digit keeps n * 10 + 9 far inside 64 bits, however many digits follow.
    for (; i < line.size() && Code(line[i]) >= '0' && Code(line[i]) <= '9'; ++i)
        n = std::min<qint64>(n * 10 + (Code(line[i]) - '0'), std::numeric_limits<qint32>::max());
    // At least one digit is needed, with the TAB right behind the last: "Record 12 \t" gives -1.
    if (i == prefix || i >= line.size() || Code(line[i]) != '\t')
        return -1;
    return n;
}

} // namespace

bool IsSeparator(QStringView line)
{
    return IsSeparatorOf(line);
}

bool IsSeparator(QByteArrayView line)
{
    return IsSeparatorOf(line);
}

bool IsRecordLine(QStringView line)
{
    // 0 is a valid number, so only -1 means no record line.
    return RecordNumberIn(line) >= 0;
}

bool IsRecordLine(QByteArrayView line)
{
    return RecordNumberIn(line) >= 0;
}

qint64 RecordNumberOf(QStringView line)
{
    return RecordNumberIn(line);
}

qint64 RecordNumberOf(QByteArrayView line)
{
    return RecordNumberIn(line);
}

bool EndsHead(const QString &line)
{
    // Looser than IsRecordLine: no number is asked for, so a damaged record line ends the head
    // too.
    return LabelColumn(line).contains(QLatin1String("Record"));
}

bool IsElectrodeLine(const QString &line)
{
    return LabelColumn(line).contains(QLatin1String("Electrode"));
}

bool IsTempSensorLine(const QString &line)
{
    return LabelColumn(line).contains(QLatin1String("Temp."));
}

QStringList LineFields(const QString &line)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {};
    // Empty parts are kept, so a field's index stays its channel's: "\t\tA" after a label gives ""
    // and "A".
    QStringList fields = line.mid(tab + 1).split(QLatin1Char('\t'));
    for (QString &f : fields)
        f = TrimControlChars(f);
    return fields;
}

bool ParseTitleLine(const QString &line, TitleLine &title)
{
    if (!line.contains(AnalystWord))
        return false;
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() < 3)
        return false;
    // A part without a colon gives an empty text; it does not make the line fail.
    const auto afterColon = [](const QString &part) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : TrimControlChars(part.mid(colon + 1));
    };
    title.ProjectName = afterColon(parts.at(0));
    title.Analyst = afterColon(parts.at(1));
    // The creation time holds colons of its own; everything after the first belongs to it.
    title.Created = afterColon(parts.mid(2).join(QLatin1Char('\t')));
    return true;
}

bool ParseRecordStart(const QString &line, int &number, QString &stamp)
{
    if (!line.startsWith(RecordWord))
        return false;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return false;
    bool ok = false;
    // Unlike RecordNumberIn, toInt fails past the 32-bit range: 3000000000 returns false here and
    // reads as 2147483647 there.
    const int n = line.mid(RecordWord.size(), tab - RecordWord.size()).toInt(&ok);
    if (!ok)
        return false;
    const QString marker = AtWord + QLatin1Char('\t');
    const qsizetype at = line.indexOf(marker, tab);
    if (at < 0)
        return false;
    number = n;
    stamp = TrimControlChars(line.mid(at + marker.size()));
    return true;
}

bool ParseCommentLine(const QString &line, QString &comment)
{
    const QString marker = CommentWord + QLatin1Char('\t');
    if (!line.startsWith(marker))
        return false;
    // Not trimmed, unlike the stamp, so blanks typed around a comment survive.
    comment = line.mid(marker.size());
    return true;
}

ValueKind ValueLineKind(const QString &line)
{
    // Only the label column is searched, so a unit inside a field cannot decide the kind.
    return ValueKindIn(LabelColumn(line));
}

ValueKind ValueKindIn(QStringView text)
{
    // Longer unit names first: "mol/l" and "ppm" must not be taken for "mV" or "pH".
    static const struct
    {
        QString Unit;
        ValueKind Kind;
    } order[] = {
        {units::DegreeCelsius, ValueKind::Temperature},
        {units::MolPerLitre, ValueKind::MolPerLitre},
        {units::Ppm, ValueKind::Ppm},
        {units::PH, ValueKind::PH},
        {units::MilliVolt, ValueKind::MilliVolts},
    };
    for (const auto &entry : order) {
        if (text.contains(entry.Unit))
            return entry.Kind;
    }
    return ValueKind::None;
}

// The views point into `text`, whose bytes must outlive the list.
QList<QByteArrayView> LinesOf(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        // Fixed before `end` steps back over a CR. After a final line end it equals the size and
        // the loop stops, so "a\r\n" gives one line.
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        // The first test keeps an empty first line from reading the byte before the text.
        if (end > from && text[end - 1] == '\r')
            --end;
        lines.append(text.sliced(from, end - from));
        from = next;
    }
    return lines;
}

} // namespace korvalen::measure
