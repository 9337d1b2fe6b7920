// The measurement-file reader over a real file of arbitrary bytes: it hands out exactly the
// file's lines (line ends dropped, an overlong line cut at its limit) with the places they
// begin at, which read the same again through the opened file, pauses only inside an
// overlong line's rest, counts every byte, and ends cleanly. Inputs that begin with 0xFF are
// recipes for long runs (FuzzSupport.h), so that lines around the one-megabyte block and line
// limits are reached.
#include "FuzzSupport.h"

#include "measurefile/LineReader.h"

using namespace korvalen;
using namespace korvalen::fuzz;
using korvalen::measure::LineReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Enough for a line over the limit that starts in the first block and ends in the second.
    const QByteArray bytes =
        Expand(data, size, LineReader::BlockSize + LineReader::MaxLineLength + 4096);
    const QString path = ScratchFile(QStringLiteral("lines.4ch"));
    WriteFile(path, bytes);

    LineReader reader(path);
    FUZZ_CHECK(reader.Open(), reader.Error());
    FUZZ_CHECK(reader.Size() == bytes.size(), QStringLiteral("size %1").arg(reader.Size()));

    // The expected lines one by one (a file of line ends holds millions of them).
    qsizetype at = 0;
    qsizetype count = 0;
    QByteArrayView line;
    qsizetype pauses = 0;
    for (;;) {
        const qint64 before = reader.BytesRead();
        if (!reader.Next(line)) {
            if (!reader.Paused())
                break;
            // A pause hands control back inside an overlong line's rest, never before it.
            FUZZ_CHECK(reader.BytesRead() - before <= 2 * LineReader::MaxSkipPerCall &&
                           ++pauses <= bytes.size() / LineReader::MaxSkipPerCall,
                       QStringLiteral("pause %1 after %2 bytes")
                           .arg(pauses)
                           .arg(reader.BytesRead() - before));
            continue;
        }
        FUZZ_CHECK(at < bytes.size(), QStringLiteral("a line more than the file holds"));
        FUZZ_CHECK(reader.LineStart() == at, QStringLiteral("line %1 begins at %2, said %3")
                                                 .arg(count)
                                                 .arg(at)
                                                 .arg(reader.LineStart()));
        if (count % 64 == 0) {
            QByteArray again(line.size(), '\0');
            FUZZ_CHECK(reader.File()->ReadAt(again.data(), again.size(), at) == line.size() &&
                           again == line,
                       QStringLiteral("line %1 reads otherwise at its place").arg(count));
        }
        const qsizetype end = bytes.indexOf('\n', at);
        QByteArrayView want = QByteArrayView(bytes).sliced(at, (end < 0 ? bytes.size() : end) - at);
        at = end < 0 ? bytes.size() : end + 1;
        if (want.endsWith('\r'))
            want.chop(1);
        want = want.first(std::min(want.size(), LineReader::MaxLineLength));
        FUZZ_CHECK(line == want, QStringLiteral("line %1: %2 bytes, should be %3: %4")
                                     .arg(count)
                                     .arg(line.size())
                                     .arg(want.size())
                                     .arg(Shown(line.first(std::min<qsizetype>(line.size(), 40)))));
        ++count;
    }
    FUZZ_CHECK(at == bytes.size(), QStringLiteral("%1 lines read, the last ending at byte %2 of %3")
                                       .arg(count)
                                       .arg(at)
                                       .arg(bytes.size()));
    FUZZ_CHECK(reader.Error().isEmpty() && reader.BytesRead() == bytes.size(),
               QStringLiteral("%1 bytes counted of %2").arg(reader.BytesRead()).arg(bytes.size()));
    FUZZ_CHECK(!reader.Next(line), QStringLiteral("a line after the end"));
    return 0;
}
