#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace app {

// A line list's bytes as the text a text area shows: each byte one Windows-1252
// character, each CR LF one line feed (the text area makes it a block break).
QString toViewText(std::string_view lineListText);

// A text area's raw text (blocks split by U+2029, soft breaks U+2028) back to
// line-list bytes: each separator becomes CR LF, every other character its
// Windows-1252 byte, or "?" where it has none.
std::string fromViewText(QStringView raw);

} // namespace app
