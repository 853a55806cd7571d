#pragma once

#include "report/Encoding.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace app {

// A line list's bytes as the text a text area shows: each byte one Windows-1252
// character, or the characters of UTF-8; each CR LF one line feed (the text area makes
// it a block break).
QString toViewText(std::string_view lineListText,
                   report::Encoding encoding = report::Encoding::Windows1252);

// A text area's raw text (blocks split by U+2029, soft breaks U+2028) back to
// line-list bytes: each separator becomes CR LF, every other character its
// Windows-1252 byte, or "?" where it has none; or its UTF-8 bytes.
std::string fromViewText(QStringView raw,
                         report::Encoding encoding = report::Encoding::Windows1252);

// The one mapping between a line's bytes and the characters drawn for it. A column is a
// byte offset where a character starts; Qt's text layout counts places in UTF-16 units.
// In UTF-8 a byte that starts no valid sequence is a character of its own (U+FFFD).
QString lineChars(std::string_view line, report::Encoding encoding);
int unitOfColumn(std::string_view line, std::size_t column, report::Encoding encoding);
std::size_t columnOfUnit(std::string_view line, int unit, report::Encoding encoding);
// The column after the character at `column` (< line size), and the one before it (> 0).
std::size_t nextColumn(std::string_view line, std::size_t column, report::Encoding encoding);
std::size_t previousColumn(std::string_view line, std::size_t column, report::Encoding encoding);
// The character that starts at `column` (< line size).
char32_t charAt(std::string_view line, std::size_t column, report::Encoding encoding);

} // namespace app
