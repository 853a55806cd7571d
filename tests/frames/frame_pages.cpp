// Reads page frames from standard input, each ended by a NUL, and writes for each the page
// it gives, its places filled with a marker that escaping leaves as it stands, or "refused"
// when the frame reader refuses it; each answer ended by a NUL. For holding the frame
// reader to an independent HTML parser (frame_differential.py).

#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "system/Errors.h"

#include <iostream>
#include <iterator>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    const std::string input{std::istreambuf_iterator<char>(std::cin),
                            std::istreambuf_iterator<char>()};
    std::size_t from = 0;
    for (std::size_t end; (end = input.find('\0', from)) != std::string::npos; from = end + 1) {
        try {
            const auto frame = report::PageTemplate::parse(input.substr(from, end - from), "f");
            std::cout << framedPage(frame, report::LineList(std::string("QZXQREPORT")),
                                    "QZXQTITLE");
        } catch (const sys::ReportError&) {
            std::cout << "refused";
        }
        std::cout << '\0';
    }
    return 0;
}
