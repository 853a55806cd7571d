/*
 * Converts line-list bytes to the UTF-16 text a text area shows and back, and maps places in a
 * line between byte columns and UTF-16 units. In Windows-1252 one byte is one unit, so columns and
 * units are equal there. In UTF-8 the functions that read bytes all step with decodeUtf8, so
 * drawing, measuring and moving agree on where a character starts. toViewText drops the CR of each
 * CR LF, and fromViewText writes CR LF again for each separator. No state is kept between calls.
 */
#include "app/ViewText.h"

#include "report/Cp1252.h"
#include "report/LineText.h"

#include <algorithm>

namespace app {

namespace {

bool isSeparator(char16_t c) {
    return c == u'\u2029' || c == u'\u2028';
}

} // namespace

QString toViewText(std::string_view lineListText, report::Encoding encoding) {
    if (encoding == report::Encoding::Utf8) {
        QString out = lineChars(lineListText, encoding);
        out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return out;
    }
    const std::u16string chars = report::decodeCp1252(lineListText);
    const std::size_t n = chars.size();
    QString out(static_cast<qsizetype>(n), Qt::Uninitialized);
    QChar* to = out.data();
    qsizetype k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A line list holds CR and LF only as CR LF pairs.
        if (chars[i] == u'\r' && i + 1 < n && chars[i + 1] == u'\n') {
            continue;
        }
        to[k++] = QChar(chars[i]);
    }
    // Each dropped CR leaves one unwritten unit at the end: "a\r\nb" has n = 4 but k = 3, and the
    // uninitialized tail is cut off here.
    out.truncate(k);
    return out;
}

std::string fromViewText(QStringView raw, report::Encoding encoding) {
    if (encoding == report::Encoding::Utf8) {
        QString text = raw.toString();
        // Separators go first: each grows to two units, which can move the buffer that the pointer
        // below is taken from.
        text.replace(u'\u2029', QStringLiteral("\r\n")).replace(u'\u2028', QStringLiteral("\r\n"));
        // An unpaired surrogate has no UTF-8 form.
        QChar* c = text.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (c[i].isHighSurrogate() && i + 1 < text.size() && c[i + 1].isLowSurrogate()) {
                // A valid pair is stepped over whole, or its low half would be taken for an
                // unpaired one on the next turn.
                ++i;
            } else if (c[i].isSurrogate()) {
                c[i] = u'?';
            }
        }
        return text.toStdString();
    }
    std::u16string chars;
    chars.reserve(static_cast<std::size_t>(raw.size()) + 1024);
    for (const QChar c : raw) {
        const char16_t u = c.unicode();
        if (isSeparator(u)) {
            chars += u"\r\n";
        } else {
            chars += u;
        }
    }
    return report::encodeCp1252(chars);
}

QString lineChars(std::string_view line, report::Encoding encoding) {
    if (encoding == report::Encoding::Windows1252) {
        QString chars(static_cast<qsizetype>(line.size()), Qt::Uninitialized);
        QChar* to = chars.data();
        for (const char b : line) {
            *to++ = QChar(report::cp1252ToUnicode(static_cast<unsigned char>(b)));
        }
        return chars;
    }
    QString chars;
    chars.reserve(static_cast<qsizetype>(line.size()));
    for (std::size_t i = 0; i < line.size();) {
        const report::Utf8Char c = report::decodeUtf8(line.substr(i));
        if (c.ch < 0x10000) {
            chars += QChar(static_cast<char16_t>(c.ch));
        } else {
            // Above U+FFFF a character takes two units; unitOfColumn and columnOfUnit count it as
            // two as well, and must keep doing so to match this text.
            chars += QChar(QChar::highSurrogate(c.ch));
            chars += QChar(QChar::lowSurrogate(c.ch));
        }
        i += c.length;
    }
    return chars;
}

int unitOfColumn(std::string_view line, std::size_t column, report::Encoding encoding) {
    column = std::min(column, line.size());
    if (encoding == report::Encoding::Windows1252) {
        return static_cast<int>(column);
    }
    int units = 0;
    for (std::size_t i = 0; i < column;) {
        const report::Utf8Char c = report::decodeUtf8(line.substr(i));
        units += c.ch < 0x10000 ? 1 : 2;
        i += c.length;
    }
    return units;
}

// Stops before the first character that would pass the unit, so a unit inside a surrogate pair
// gives the column where that character starts. With "a", a four-byte character and "b", unit 2
// gives column 1 and unit 3 gives column 5. A negative unit gives 0, one past the end the line's
// size.
std::size_t columnOfUnit(std::string_view line, int unit, report::Encoding encoding) {
    if (encoding == report::Encoding::Windows1252) {
        return std::min(static_cast<std::size_t>(std::max(0, unit)), line.size());
    }
    std::size_t i = 0;
    for (int units = 0; i < line.size();) {
        const report::Utf8Char c = report::decodeUtf8(line.substr(i));
        units += c.ch < 0x10000 ? 1 : 2;
        if (units > unit) {
            break;
        }
        i += c.length;
    }
    return i;
}

std::size_t nextColumn(std::string_view line, std::size_t column, report::Encoding encoding) {
    if (encoding == report::Encoding::Windows1252) {
        return column + 1;
    }
    return column + report::decodeUtf8(line.substr(column)).length;
}

std::size_t previousColumn(std::string_view line, std::size_t column, report::Encoding encoding) {
    if (encoding == report::Encoding::Windows1252) {
        return column - 1;
    }
    // The lead byte at most three bytes back, if its character ends right here.
    std::size_t start = column - 1;
    while (start > 0 && column - start < 4 && report::isContinuation(line[start])) {
        --start;
    }
    // The bytes stepped over count as one character only if decoding from start ends exactly at
    // column: for E2 82 AC and column 3, start reaches 0 and the length is 3. Otherwise the last
    // byte stands alone, as it does when stepping forward.
    return report::decodeUtf8(line.substr(start)).length == column - start ? start : column - 1;
}

char32_t charAt(std::string_view line, std::size_t column, report::Encoding encoding) {
    const auto b = static_cast<unsigned char>(line[column]);
    return encoding == report::Encoding::Windows1252 ? report::cp1252ToUnicode(b)
                                                     : report::decodeUtf8(line.substr(column)).ch;
}

} // namespace app
