#pragma once

#include "report/Encoding.h"
#include "report/LineList.h"
#include "report/Page.h"
#include "report/Removal.h"
#include "report/ReportStream.h"
#include "support/PageModel.h"
#include "system/BlockWriter.h"

#include <functional>
#include <optional>
#include <string>

// A report file's classic page made both ways: loaded as a text (then Remove, WritePage),
// and as it is read (ReportStream); for holding the two byte for byte alike.

// Collects what a page writer puts into a BlockWriter (which writes to a descriptor).
using PageWrite = std::function<void(sys::BlockWriter&)>;
using PageCapture = std::function<std::string(const PageWrite&)>;
// What goes from a report, found on its lines; none for the plain page.
using RemovalOf = std::function<report::Removal(const report::LineList&)>;

struct BothWays {
    std::string loadedPage;
    report::Loaded loaded;
    // Empty when the report is not streamed (UTF-16) or, with a removal, not indexed where
    // it lies (a lone CR).
    std::optional<std::string> streamedPage;
    report::Loaded streamed;
    // The page's own title without a heading: the first line that stays and is not blank.
    std::string loadedTitle;
    std::string streamedTitle;
};

inline bool sameReading(const report::Loaded& a, const report::Loaded& b) {
    const bool sameNul =
        a.nul.has_value() == b.nul.has_value() &&
        (!a.nul || (a.nul->offset == b.nul->offset && a.nul->leftOut == b.nul->leftOut &&
                    a.nul->atLeast == b.nul->atLeast));
    return a.read == b.read && a.why == b.why && a.faultAt == b.faultAt && sameNul;
}

inline BothWays pageBothWays(const std::string& path, report::Reading reading,
                             const RemovalOf& removalOf, const PageCapture& capture) {
    BothWays both;
    report::LineList loaded;
    both.loaded = loaded.loadFromFile(path, report::LineList::kDefaultCapacity, reading);
    auto stream = report::ReportStream::open(path, report::LineList::kDefaultCapacity, reading);
    if (removalOf) {
        const report::Removal removal = removalOf(loaded);
        report::Remove(loaded, removal);
        if (stream && stream->index()) {
            // Found again on the lines where they lie: the same lines give the same removal.
            const report::Removal inPlace = removalOf(stream->lines());
            both.streamedPage =
                capture([&](sys::BlockWriter& out) { stream->writeClassicPage(inPlace, out); });
            both.streamed = stream->loaded();
            both.streamedTitle = stream->title(report::LineList(), inPlace);
        }
    } else if (stream) {
        both.streamedPage = capture([&](sys::BlockWriter& out) { stream->writeClassicPage(out); });
        both.streamed = stream->loaded();
        both.streamedTitle = stream->title(report::LineList());
    }
    both.loadedPage = classicPage(loaded);
    both.loadedTitle = report::PageTitle(report::LineList(), loaded);
    return both;
}
