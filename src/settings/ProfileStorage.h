// The bytes of a settings file on the disk. The common file lives in a folder every lab user
// may write, where a user could plant a link named like the file to make the next user's
// program read or overwrite something else. There (in any folder others may change, see
// OthersMayChange) no link is followed and nothing but a regular file is read or written:
// - reading opens the name without following a link and checks that it is a regular file;
// - writing looks at the name (lstat) before every save: a missing file or one this user owns
//   is replaced whole through a sibling and a rename; a regular file of another user, which
//   the folder's sticky bit forbids replacing, is rewritten in place, opened without following
//   a link; a link or anything else is refused.
// In a folder only its owner may change, a link is followed, as any program would; where it
// leads into a folder others may change, the rules of that folder hold there.
//
// Failures come back as text naming the file and the reason ("Cannot write <path>: <reason>",
// "<path> is a symbolic link ...").
#pragma once

#include <QByteArray>
#include <QString>

namespace korvalen::profile {

// A missing file reads as empty. False with `failure` set when the file is there but cannot be
// used.
bool LoadBytes(const QString &path, QByteArray &bytes, QString &failure);
// The file afterwards holds `bytes` whole, or, after a failure, what it held before (in place:
// the same or the same with blanks after its last line, which read as nothing).
bool StoreBytes(const QString &path, const QByteArray &bytes, QString &failure);
// Why the file must be left alone (it is a link or not a regular file in a folder others may
// change), or empty text.
QString UnusableFile(const QString &path);

} // namespace korvalen::profile
