#pragma once

#include "report/DeleteHeaders.h"
#include "report/Encoding.h"
#include "report/FindHeading.h"
#include "report/LineList.h"
#include "report/PageFrame.h"
#include "report/PageSettings.h"
#include "report/Removal.h"
#include "report/ReportStream.h"
#include "system/BlockWriter.h"
#include "system/Clock.h"

#include <cstddef>
#include <optional>
#include <string>

namespace report {

// One report on its way to its page, as the window and rpt2html both take it: the heading
// marked or found, what goes, and the page made with them. Every choice of what the page
// holds (its heading, its title, where page 1 prints the heading) is made here.
//
//   Conversion c(std::move(loaded));          // or over a ReportStream, for its classic page
//   c.markHeading(bytes);                     // a heading marked, whose copies go:
//   c.remove(c.copiesOfMarked(Runs::Once));   //   Delete Headers, --header-file
//   if (auto f = c.findHeading())             // or the finder's furniture:
//       c.remove(f->removal);                 //   Find Headers, --auto-header
//   c.setFrame(&PageTemplate::modern());      // the page's own choices
//   c.writePage(out);
//   std::string title = c.title();           // for the index, the console
class Conversion {
  public:
    // The page furniture the finder saw, and the lines it takes from the report.
    struct Found {
        PageHeading furniture;
        Removal removal;
    };

    // An empty report.
    Conversion() = default;
    // A report loaded as a text.
    explicit Conversion(LineList report) : text_(std::move(report)) {}
    // A report file read where it lies, for its classic page (whatever frame is set); its
    // lines are what stream.index() made (none unless it was called). Indexed, it takes
    // one removal, which its page leaves out as it is read. The stream must outlive the
    // conversion.
    explicit Conversion(ReportStream& stream) : stream_(&stream) {}

    // The report's lines as they stand now.
    const LineList& report() const { return stream_ ? stream_->lines() : text_; }
    Encoding encoding() const { return report().encoding(); }

    // Marks a heading by hand: the bytes of its lines in `encoding` (by default the
    // report's). Its copies are what copiesOfMarked finds, and the page is made with it.
    void markHeading(const std::string& bytes, Encoding encoding);
    void markHeading(const std::string& bytes) { markHeading(bytes, encoding()); }
    // How many lines the marked heading has; 0 when none is marked.
    std::size_t markedLines() const { return marked_ ? marked_->count() : 0; }
    // The later copies of the marked heading, found in one scan or until a scan finds none.
    Removal copiesOfMarked(Runs runs) const;

    // The finder's furniture: page 2's heading becomes the page's, with where page 1
    // prints it, while no other heading is marked (see showsFoundAs). Nothing, and no
    // change, when the report shows no pages.
    std::optional<Found> findHeading();
    // What the found heading reads as where the user sees it: a heading marked later with
    // just these bytes is the found one still, and the page keeps the found heading.
    void showsFoundAs(std::string bytes);
    // The found heading is no longer the page's (its removal was put back).
    void forgetFoundHeading() { found_.reset(); }
    // Page 2's copy of what the found furniture's removal took, its lines as they read.
    static std::string takenFromPage2(const PageHeading& furniture, const Removed& taken);

    // Takes the removal's lines (found on report()) out; a stream's page leaves them out.
    void remove(Removal removal);
    // As remove, for a report loaded as a text, and returns what went, for putBack.
    Removed removeKeeping(const Removal& removal);
    void putBack(const Removed& taken);

    // The page's own choices: its frame (none: the classic page), a title given, its
    // language, and for a live page when it was written.
    void setFrame(const PageTemplate* frame) { settings_.frame = frame; }
    void setTitle(std::optional<std::string> title) { settings_.title = std::move(title); }
    void setLanguage(std::string lang) { settings_.lang = std::move(lang); }
    void setUpdated(std::optional<sys::LocalTime> updated) { settings_.updated = updated; }

    // Writes the page of the report as it stands, leaving the report as it is.
    void writePage(sys::BlockWriter& out);
    // The page's title (for a classic page, the one a frame would have been given): the
    // title given, else the heading's first line that is not blank, else the report's.
    // A stream's is known once its page is written.
    std::string title() const;

  private:
    // The heading the page is made with: the found one while the marked one is none or
    // reads as the found one was shown, else the marked one.
    const LineList* heading() const;
    bool keepsFound() const;

    LineList text_;
    ReportStream* stream_ = nullptr;
    Removal streamRemoval_;

    std::optional<LineList> marked_;
    // The marked heading's title in its own letters, which the report's encoding may not
    // hold.
    std::string markedTitle_;
    struct FoundHeading {
        LineList lines;
        std::optional<LineSpan> firstPage;
        std::optional<std::string> shown;
    };
    std::optional<FoundHeading> found_;

    PageSettings settings_;
};

} // namespace report
