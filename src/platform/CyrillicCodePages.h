// The two single-byte Cyrillic code pages that data made on Windows carries: Windows-1251 (the
// "ANSI" page: package descriptions, list files) and CP866 (the "OEM" page: names inside ZIP and
// RAR archives made by Windows archivers). Bytes below 0x80 are ASCII in both.
#pragma once

#include <QByteArray>
#include <QString>

namespace ism {

QString from_cp1251(QByteArrayView bytes);
QString from_cp866(QByteArrayView bytes);

// Characters the page cannot hold become '?'.
QByteArray to_cp1251(const QString& text);

// Decodes a member name found in an archive whose header did not say how it is encoded: UTF-8
// when the bytes are valid UTF-8, otherwise CP866 (what Windows archivers write) unless the
// name reads as Cyrillic words only in Windows-1251 (archives made by programs that store the
// ANSI page).
QString decode_archive_name(QByteArrayView bytes);

}  // namespace ism
