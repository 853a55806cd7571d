/*
 * Holds a report, as text or as a stream, with a marked and a found heading, and settles which of
 * them its page gets. keepsFound makes that choice, and heading, title and writePage follow it. A
 * removal changes a loaded text at once but is only stored for a stream, so it must be worked out
 * on the report as it stands just before it is applied.
 */
#include "report/Conversion.h"

#include "report/ClassicPage.h"
#include "report/Cp1252.h"

#include <utility>

namespace report {

void Conversion::markHeading(const std::string& bytes, Encoding encoding) {
    marked_.emplace(recodeText(bytes, encoding, this->encoding()), this->encoding());
    markedTitle_ = PageTitle(LineList(bytes, encoding), LineList({}, encoding));
}

Removal Conversion::copiesOfMarked(Runs runs) const {
    return marked_ ? FindCopies(report(), *marked_, runs) : Removal(report().count());
}

std::optional<Conversion::Found> Conversion::findHeading() {
    std::optional<PageHeading> furniture = FindHeading(report());
    if (!furniture) {
        return std::nullopt;
    }
    found_ = FoundHeading{HeadingLines(report(), *furniture), furniture->firstPage, std::nullopt};
    // Must read the furniture before the return moves it away.
    Removal removal = RemovalOf(report(), *furniture);
    return Found{std::move(*furniture), std::move(removal)};
}

void Conversion::showsFoundAs(std::string bytes) {
    if (found_) {
        found_->shown = std::move(bytes);
    }
}

std::string Conversion::takenFromPage2(const PageHeading& furniture, const Removed& taken) {
    const std::size_t page2 = furniture.copies.front();
    std::string block;
    std::size_t offset = 0;
    for (const Removed::Piece& piece : taken.pieces) {
        if (piece.lines.first >= page2 && piece.lines.first < page2 + furniture.length) {
            block.append(taken.text, offset, piece.bytes);
        }
        offset += piece.bytes;
    }
    return block;
}

void Conversion::remove(Removal removal) {
    if (stream_) {
        streamRemoval_ = std::move(removal);
    } else {
        Remove(text_, removal);
    }
}

Removed Conversion::removeKeeping(const Removal& removal) {
    return RemoveKeeping(text_, removal);
}

void Conversion::putBack(const Removed& taken) {
    PutBack(text_, taken);
}

// Until showsFoundAs is called, any marked heading displaces the found one.
bool Conversion::keepsFound() const {
    return found_ && (!marked_ || (found_->shown && marked_->text() == *found_->shown));
}

const LineList* Conversion::heading() const {
    if (keepsFound()) {
        return &found_->lines;
    }
    return marked_ ? &*marked_ : nullptr;
}

std::string Conversion::title() const {
    if (settings_.title) {
        return *settings_.title;
    }
    if (settings_.frame && marked_ && !keepsFound() && !markedTitle_.empty()) {
        return markedTitle_;
    }
    const LineList* shown = heading();
    const LineList none;
    if (stream_) {
        return stream_->title(shown ? *shown : none, streamRemoval_);
    }
    return PageTitle(shown ? *shown : none, text_);
}

void Conversion::writePage(sys::BlockWriter& out) {
    if (stream_) {
        if (stream_->indexed()) {
            stream_->writeClassicPage(streamRemoval_, out);
        } else {
            stream_->writeClassicPage(out);
        }
        return;
    }
    // A copy, so that the title worked out here does not become a given one in settings_.
    PageSettings page = settings_;
    page.title = title();
    page.heading = heading();
    if (keepsFound()) {
        page.firstHeading = found_->firstPage;
    }
    WritePage(text_, page, out);
}

} // namespace report
