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

// Decodes a text file that may come from Windows (an .ini file a user edited in Notepad):
// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), otherwise
// Windows-1251 unless the text reads as Cyrillic words only in CP866 (files written by DOS
// tools).
QString decode_windows_text(QByteArrayView bytes);

}  // namespace ism
