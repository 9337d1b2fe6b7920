// Windows-1252 text: the settings file and the measurement files are 8-bit text in this code
// page (the degree sign is the byte 0xB0). The five bytes the code page leaves undefined map to
// the C1 control characters of the same value, so every byte sequence survives a round trip.
#pragma once

#include <QByteArray>
#include <QString>

namespace korvalen {

QString FromCp1252(const QByteArray &bytes);
// Characters outside the code page become "?".
QByteArray ToCp1252(const QString &text);

} // namespace korvalen
