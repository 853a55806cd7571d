#pragma once

#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/PageFrame.h"
#include "system/BlockWriter.h"

#include <optional>
#include <string>
#include <string_view>

namespace report {

// What a page is made with besides the report. Conversion fills it in, for the window and
// rpt2html alike.
struct PageSettings {
    // None gives the classic page.
    const PageTemplate* frame = nullptr;
    // The title given; without one, PageTitle's from the heading.
    std::optional<std::string> title;
    // The heading marked or removed, when there is one.
    const LineList* heading = nullptr;
    // Where page 1 prints the heading, when known; else the heading's first copy in the
    // report is taken.
    std::optional<LineSpan> firstHeading;
    // The modern page's and the index's language, as isLanguageTag accepts it.
    std::string lang = "en";
    // When a live page is written, which it shows above its report.
    std::optional<sys::LocalTime> updated;
};

// A language tag's form: a language of two or three letters, then subtags of one to
// eight letters or digits, each after a hyphen ("en", "fr", "pt-BR", "sr-Latn-RS").
bool isLanguageTag(std::string_view tag);

// Writes the report's page to `out` as it is made, leaving the report as it is. Returns
// the page's title: its frame's, or for the classic page (whose own title never changes)
// the one a frame would have been given.
std::string WritePage(const LineList& report, const PageSettings& settings, sys::BlockWriter& out);

// A page's own title: the heading's first line that is not blank, trimmed, or else the
// report's; in UTF-8. Both are in the report's encoding.
std::string PageTitle(const LineList& heading, const LineList& report);

} // namespace report
