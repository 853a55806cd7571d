#include "ViewText.h"

#include "Cp1252.h"

namespace app {

namespace {

bool isSeparator(char16_t c) {
    return c == u'\u2029' || c == u'\u2028';
}

} // namespace

QString toViewText(std::string_view lineListText) {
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
    out.truncate(k);
    return out;
}

std::string fromViewText(QStringView raw) {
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

} // namespace app
