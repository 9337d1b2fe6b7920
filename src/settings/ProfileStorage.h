// The bytes of a settings file on the disk. The common file lives in a folder every lab user
// may write, where a user could plant a link named like the file to make the next user's
// program read or overwrite something else. There (in any folder others may change, see
// OthersMayChange) no link is followed and nothing but a regular file is read or written:
// - reading opens the name without following a link and checks that it is a regular file with
//   no second name (a hard link would let the next save rewrite a file elsewhere);
// - writing looks at the name (lstat) before every save: a missing file or one this user owns
//   is replaced whole through a sibling and a rename; a regular file of another user, which
//   the folder's sticky bit forbids replacing, is rewritten in place, opened without following
//   a link; a link, a file with a second name or anything else is refused.
// In a folder only its owner may change, a link is followed, as any program would; where it
// leads into a folder others may change, the rules of that folder hold there.
//
// Anywhere, a file larger than MaxFileSize is neither read nor written: any user can leave a
// huge file in the common folder, and reading it would take the memory of the machine.
//
// Failures come back as text naming the file and the reason ("Cannot write <path>: <reason>",
// "<path> is a symbolic link ...").
#pragma once

#include <QByteArray>
#include <QString>

namespace korvalen::profile {

// Far above what years of calibrations fill.
constexpr qint64 MaxFileSize = qint64(16) << 20;

// A missing file reads as empty. False with `failure` set when the file is there but cannot be
// used. `spare` bytes of room are kept behind the bytes, so that a change of that size is made
// where they are rather than in a copy of the whole file.
bool LoadBytes(const QString &path, QByteArray &bytes, QString &failure, qsizetype spare = 0);
// The file afterwards holds `bytes` whole, or, after a failure, what it held before (in place:
// the same or the same with blanks after its last line, which read as nothing). More than
// MaxFileSize bytes are refused: the next start could not read them.
bool StoreBytes(const QString &path, QByteArray bytes, QString &failure);
// Why the file must be left alone, or empty text: in a folder others may change, a link, not a
// regular file, a file with more than one name, one larger than MaxFileSize, or one this user
// cannot read.
QString UnusableFile(const QString &path);

} // namespace korvalen::profile
