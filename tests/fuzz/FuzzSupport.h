// What the fuzz harnesses share: a check that ends the run as a crash (so that libFuzzer keeps
// the input), the numbers of control tokens, the line split every reader promises, an
// expansion of short inputs into long runs (for the limits of a megabyte that no mutation
// reaches byte by byte), and a scratch folder for the harnesses that read or write real files.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace korvalen::fuzz {

[[noreturn]] inline void Fail(const char *condition, const char *file, int line,
                              const QString &detail)
{
    std::fprintf(stderr, "\n*** fuzz check failed at %s:%d: %s\n*** %s\n", file, line, condition,
                 detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::korvalen::fuzz::Fail(#condition, __FILE__, __LINE__, (detail));                      \
    } while (false)

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The integer a token begins with (std::from_chars: decimal digits after an optional '-'), or
// `fallback` when it begins with none or the number does not fit in T.
template <typename T> T IntegerOf(QByteArrayView token, T fallback)
{
    static_assert(std::is_integral_v<T>);
    T v = fallback;
    std::from_chars(token.data(), token.data() + token.size(), v);
    return v;
}

// Bytes for a failure message: printable ASCII as it is, everything else as \xNN.
inline QString Shown(QByteArrayView bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F)
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// The lines of a text file as every reader promises them: split at LF, one CR before the LF
// dropped, the last line kept when it has no line end (and dropped when it is empty).
inline std::vector<QByteArrayView> SplitLines(QByteArrayView bytes)
{
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// An input that begins with 0xFF is a recipe: 0xFE, a 24-bit little-endian count and a byte
// stand for that many copies of the byte; every other byte stands for itself. The result is
// held to `limit` bytes. Any other input is taken as it is.
inline QByteArray Expand(const uint8_t *data, size_t size, qsizetype limit)
{
    if (size == 0 || data[0] != 0xFF)
        return Bytes(data, size);
    QByteArray out;
    for (size_t i = 1; i < size && out.size() < limit; ++i) {
        if (data[i] == 0xFE && i + 4 < size) {
            const qsizetype count = data[i + 1] | (data[i + 2] << 8) | (data[i + 3] << 16);
            out.append(std::min(count, limit - out.size()), static_cast<char>(data[i + 4]));
            i += 4;
        } else {
            out.append(static_cast<char>(data[i]));
        }
    }
    return out;
}

// A folder of the process's own, removed at exit; in $TMPDIR, which scripts/fuzz.sh points
// at its scratch folder.
inline QString ScratchFile(const QString &name)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvalen-fuzz-XXXXXX"));
    if (!dir.isValid())
        Fail("scratch folder", __FILE__, __LINE__, dir.errorString());
    return dir.filePath(name);
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("scratch write", __FILE__, __LINE__, path + QStringLiteral(": ") + file.errorString());
}

inline QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace korvalen::fuzz
