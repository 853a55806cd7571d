#pragma once

#include "report/Encoding.h"

#include <string>
#include <string_view>

namespace report {

// Reports are shown as Windows-1252, one byte to one character. The five bytes that
// code page leaves unassigned map to the C1 controls of the same value, so every byte
// has its own character and comes back unchanged.
char16_t cp1252ToUnicode(unsigned char byte);
// The byte for a character, or -1 when Windows-1252 has none.
int unicodeToCp1252(char32_t ch);

std::u16string decodeCp1252(std::string_view bytes);
// Characters without a byte, and unpaired surrogates, become '?'; a surrogate pair
// stands for one character and gives one '?'.
std::string encodeCp1252(std::u16string_view text);

// Text in encoding `from` as encoding `to` would write it, for comparing it with a text
// in `to`. A character that `to` cannot hold becomes a NUL byte, which no loaded text
// holds: it matches nothing, where a '?' would match a '?'.
std::string recodeText(std::string_view text, Encoding from, Encoding to);

} // namespace report
