// Loading arbitrary bytes: the text holds breaks only as CR LF, no NUL, and the line
// index agrees with the text; the capacity limit holds exactly.

#include "Errors.h"
#include "FuzzCommon.h"
#include "LineList.h"

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asView(data, size);
    const int fd = ::memfd_create("report", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));

    report::LineList list;
    ::lseek(fd, 0, SEEK_SET);
    list.loadFromFd(fd, "fuzz");
    const std::string& text = list.text();
    FUZZ_CHECK(text == report::normalizeBreaks(bytes));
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

    // A capacity one byte short refuses the text and keeps the old one.
    if (!text.empty()) {
        report::LineList other("kept");
        ::lseek(fd, 0, SEEK_SET);
        bool refused = false;
        try {
            other.loadFromFd(fd, "fuzz", text.size() - 1);
        } catch (const report::EInvalidOperation&) {
            refused = true;
        }
        FUZZ_CHECK(refused && other.text() == "kept");
    }
    ::close(fd);
    return 0;
}
