// The one reader of measurement files: reads large blocks, splits lines with memchr, and hands
// out each line's bytes without its line end (CR LF or LF). It never maps the file, so a file
// that shrinks or vanishes under it ends the reading instead of the process. The report
// window, the record search and the CSV export all read through it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace korvalen::measure {

class LineReader
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;
    // A longer line is cut here; the rest of it, up to its line end, is skipped.
    static constexpr qsizetype MaxLineLength = 1 << 20;

    explicit LineReader(const QString &path);

    // False with Error() set when the file cannot be opened for reading.
    bool Open();
    // The next line, valid until the following call; false at the end of the file or after a
    // read error (Error() then tells which).
    bool Next(QByteArrayView &line);

    // The file's size when it was opened, and the bytes taken from it so far.
    qint64 Size() const { return size_; }
    qint64 BytesRead() const { return consumed_; }
    // The system's text of the last failure; empty when there was none.
    const QString &Error() const { return error_; }

private:
    bool Fill();

    QFile file_;
    QByteArray buffer_;
    qsizetype begin_ = 0; // first byte of the buffer not handed out yet
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    bool eof_ = false;
    bool skipping_ = false; // inside the rest of an overlong line
    QString error_;
};

} // namespace korvalen::measure
