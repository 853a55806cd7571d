#pragma once

#include "report/Escaping.h"
#include "report/LineList.h"

#include <array>
#include <string_view>

namespace report {

extern const std::array<std::string_view, 14> kPageOpening;
extern const std::array<std::string_view, 7> kPageClosing;

// Writes the report's classic page piece by piece, leaving the report as it is: the
// fourteen opening lines, the report's text escaped, the seven closing lines, joined as
// inserting and appending lines would join them (a report without a final break gives a
// page that ends in "</html>" without one). A large report's page is never whole in memory.
void WritePage(const LineList& report, const PageOutput& out);

} // namespace report
