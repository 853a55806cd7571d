// The code page: every byte string survives decode and encode; any UTF-16 text encodes
// to bytes that decode and encode to themselves.

#include "FuzzCommon.h"
#include "report/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asView(data, size);
    const std::u16string shown = report::decodeCp1252(bytes);
    FUZZ_CHECK(shown.size() == bytes.size());
    FUZZ_CHECK(report::encodeCp1252(shown) == bytes);

    std::u16string typed(size / 2, u'\0');
    for (std::size_t i = 0; i < typed.size(); ++i) {
        typed[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::string encoded = report::encodeCp1252(typed);
    FUZZ_CHECK(encoded.size() <= typed.size());
    FUZZ_CHECK(report::encodeCp1252(report::decodeCp1252(encoded)) == encoded);
    return 0;
}
