// Loading arbitrary bytes: the text holds breaks only as CR LF, no NUL, and the line
// index agrees with the text; the capacity limit holds exactly. The encoding guessed
// agrees with the bytes, UTF-16 decodes as a plain reference does, and a NUL's report
// says where it was and how much was left out.

#include "FuzzCommon.h"
#include "report/Encoding.h"
#include "report/LineList.h"
#include "system/Errors.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// UTF-16 to UTF-8, told plainly: pairs joined, other surrogates and an odd last byte
// U+FFFD, up to the first U+0000. Returns the text and where the NUL was, if any.
std::pair<std::string, std::size_t> referenceUtf16(std::string_view b, bool bigEndian) {
    std::u32string chars;
    std::size_t nul = std::string_view::npos;
    for (std::size_t i = 0; i < b.size(); i += 2) {
        if (i + 1 == b.size()) {
            chars += U'\uFFFD';
            break;
        }
        const auto b0 = static_cast<unsigned char>(b[i]);
        const auto b1 = static_cast<unsigned char>(b[i + 1]);
        const char32_t u = bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (u == 0) {
            nul = i;
            break;
        }
        chars += u;
    }
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t u = chars[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] <= 0xDFFF) {
            report::appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (chars[++i] - 0xDC00));
        } else {
            report::appendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : u);
        }
    }
    return {out, nul};
}

bool hasHighByte(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

void checkText(const report::LineList& list) {
    const std::string& text = list.text();
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
        } else if (text[i] == '\n') {
            FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
        }
    }
    // Joining the lines back gives the text.
    std::string joined;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const std::string_view line = list.fullLine(i);
        FUZZ_CHECK(list.line(i) == line.substr(0, report::LineList::kReadLimit));
        joined.append(line);
        if (i + 1 < list.count() || list.trailingBreak()) {
            joined.append("\r\n");
        }
    }
    FUZZ_CHECK(joined == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asView(data, size);
    const int fd = ::memfd_create("report", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    const std::size_t nul = bytes.find('\0');

    // Read as Windows-1252, every byte up to the NUL stays.
    report::LineList list;
    ::lseek(fd, 0, SEEK_SET);
    const report::Loaded asBytes = list.loadFromFd(fd, "fuzz", report::LineList::kDefaultCapacity,
                                                   report::Reading::Windows1252);
    const std::string& text = list.text();
    FUZZ_CHECK(text == report::normalizeBreaks(bytes));
    FUZZ_CHECK(list.encoding() == report::Encoding::Windows1252);
    FUZZ_CHECK(asBytes.nul.has_value() == (nul != std::string_view::npos));
    if (asBytes.nul) {
        FUZZ_CHECK(asBytes.nul->offset == nul && asBytes.nul->leftOut == size - nul);
    }
    checkText(list);

    // Guessed.
    report::LineList guessed;
    ::lseek(fd, 0, SEEK_SET);
    const report::Loaded loaded = guessed.loadFromFd(fd, "fuzz");
    checkText(guessed);
    const std::string_view beforeNul = bytes.substr(0, nul);
    switch (loaded.read) {
    case report::Reading::Utf16LE:
    case report::Reading::Utf16BE: {
        FUZZ_CHECK(
            bytes.starts_with(loaded.read == report::Reading::Utf16LE ? "\xFF\xFE" : "\xFE\xFF"));
        const auto [utf8, at] =
            referenceUtf16(bytes.substr(2), loaded.read == report::Reading::Utf16BE);
        FUZZ_CHECK(guessed.text() == report::normalizeBreaks(utf8));
        FUZZ_CHECK(isUtf8(guessed.text()));
        FUZZ_CHECK(loaded.nul.has_value() == (at != std::string_view::npos));
        if (loaded.nul) {
            FUZZ_CHECK(loaded.nul->offset == at + 2 && loaded.nul->leftOut == size - at - 2);
        }
        break;
    }
    case report::Reading::Utf8:
        FUZZ_CHECK(isUtf8(guessed.text()) || loaded.why == report::Loaded::Why::ByteOrderMark);
        if (loaded.why == report::Loaded::Why::ByteOrderMark) {
            FUZZ_CHECK(bytes.starts_with("\xEF\xBB\xBF"));
            FUZZ_CHECK(guessed.text() == report::normalizeBreaks(bytes.substr(3)));
        } else {
            FUZZ_CHECK(loaded.why == report::Loaded::Why::ValidUtf8);
            FUZZ_CHECK(isUtf8(beforeNul) && hasHighByte(beforeNul));
            FUZZ_CHECK(guessed.text() == text);
        }
        break;
    case report::Reading::Windows1252:
        FUZZ_CHECK(guessed.text() == text);
        if (loaded.why == report::Loaded::Why::NotUtf8) {
            FUZZ_CHECK(!isUtf8(beforeNul));
            FUZZ_CHECK(loaded.faultAt < beforeNul.size());
            FUZZ_CHECK(isUtf8(beforeNul.substr(0, loaded.faultAt)));
        } else {
            FUZZ_CHECK(loaded.why == report::Loaded::Why::Ascii && !hasHighByte(beforeNul));
        }
        break;
    case report::Reading::Guess:
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(guessed.encoding() == (loaded.read == report::Reading::Windows1252
                                          ? report::Encoding::Windows1252
                                          : report::Encoding::Utf8));

    // A capacity one byte short refuses the text and keeps the old one.
    if (!text.empty()) {
        report::LineList other("kept");
        ::lseek(fd, 0, SEEK_SET);
        bool refused = false;
        try {
            other.loadFromFd(fd, "fuzz", text.size() - 1, report::Reading::Windows1252);
        } catch (const sys::ReportError& e) {
            refused = e.kind() == sys::ReportError::Kind::InvalidOperation;
        }
        FUZZ_CHECK(refused && other.text() == "kept");
    }
    ::close(fd);
    return 0;
}
