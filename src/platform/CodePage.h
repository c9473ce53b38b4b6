// The two Russian single-byte code pages the program meets: 866 (DOS: "homedir.txt", text
// files read by memoread and get_not) and 1251 (Windows: the program's own code page).
// Both directions are total: every byte decodes to one character and back to the same byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace ism {

enum class CodePage { Cp866, Cp1251 };

QString decode(const QByteArray& bytes, CodePage cp);

// Characters the code page cannot hold become replacement.
QByteArray encode(const QString& text, CodePage cp, char replacement = '?');

}  // namespace ism
