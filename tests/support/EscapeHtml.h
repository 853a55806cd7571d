#pragma once

#include "report/Escaping.h"

#include <string>
#include <string_view>

// The report's text as the classic page's preformatted block holds it, in one string: &, <
// and > as entities, Windows-1252 bytes as they are, each UTF-8 character from U+0080 up
// as a decimal character reference (a byte that is not UTF-8 as U+FFFD's), a C1 control
// or a noncharacter as U+FFFD.
inline std::string escapeHtml(std::string_view text,
                              report::Encoding encoding = report::Encoding::Windows1252) {
    std::string out;
    report::escapeTo(text,
                     encoding == report::Encoding::Utf8 ? report::Escaping::References
                                                        : report::Escaping::Bytes,
                     encoding, [&out](std::string_view bytes) { out += bytes; });
    return out;
}
