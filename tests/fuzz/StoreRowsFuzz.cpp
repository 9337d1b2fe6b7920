// The store's reading of a measurement file's texts over arbitrary bytes, line by line as the
// import and the live record blocks feed it: no crash, at most one row per record line, in the
// file's order, each with an instant or none, a comment without NUL and only finite values,
// and a record block that holds one record gives that record alone.
#include "FuzzSupport.h"

#include "measurefile/MeasureFormat.h"
#include "store/RecordRows.h"

#include <cmath>

using namespace korvalen;
using namespace korvalen::fuzz;
using namespace korvalen::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    const QUuid id = QUuid::fromString(QStringLiteral("{0f2a4c3e-1b7d-4e55-9a01-6c3d2e1f0a9b}"));
    HeadReader head;
    RecordAssembler assembler(id);
    std::vector<RecordRow> rows;
    std::vector<qint64> numbers; // of the record lines, in order
    bool inHead = true;
    for (const QByteArrayView line : measure::LinesOf(bytes)) {
        const bool recordLine = measure::IsRecordLine(line);
        if (inHead && !recordLine) {
            head.Feed(line);
            continue;
        }
        inHead = false;
        if (recordLine)
            numbers.push_back(measure::RecordNumberOf(line));
        assembler.Feed(line, rows);
    }
    assembler.Finish(rows);
    RecordingRow recording;
    QString error;
    if (head.Finish(recording, error)) {
        FUZZ_CHECK(recording.ChannelCount >= 1 && recording.ChannelCount <= StoreChannels,
                   QString::number(recording.ChannelCount));
    } else {
        FUZZ_CHECK(!error.isEmpty(), Shown(bytes.left(200)));
    }

    FUZZ_CHECK(rows.size() == numbers.size(),
               QStringLiteral("%1 rows for %2 record lines").arg(rows.size()).arg(numbers.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const RecordRow &row = rows[i];
        FUZZ_CHECK(row.Recording == id, QString());
        FUZZ_CHECK(row.Number == static_cast<int>(numbers[i]), QString::number(row.Number));
        FUZZ_CHECK(row.Time.isEmpty() || (row.Time.size() == 20 && row.Time.endsWith('Z')),
                   QString::fromLatin1(row.Time));
        FUZZ_CHECK(!row.Comment.contains(QChar(0)), row.Comment);
        for (const auto &quantity : row.Values) {
            for (const std::optional<double> &value : quantity)
                FUZZ_CHECK(!value || std::isfinite(*value), QString::number(*value));
        }
    }
    // The first record alone, as the recorder hands a block over.
    if (!rows.empty()) {
        const std::optional<RecordRow> one = ParseRecordBlock(bytes, id);
        FUZZ_CHECK(one && one->Number == rows.front().Number, QString());
    }
    return 0;
}
