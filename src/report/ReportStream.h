#pragma once

#include "report/Encoding.h"
#include "report/LineList.h"
#include "report/Removal.h"
#include "system/BlockWriter.h"
#include "system/Descriptors.h"
#include "system/MappedFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// A report's pages counted by its form feeds as its bytes pass, a block at a time: a form
// feed between two lines of text starts a page. Cheap where the finder is not: a report
// with no heading option still learns how many pages keep their headings.
class FormFeedPages {
  public:
    void feed(std::string_view bytes);
    std::size_t pages() const { return breaks_ + 1; }

  private:
    enum class Looking { ForText, ForBreak, ForTextAfterBreak };
    Looking looking_ = Looking::ForText;
    std::size_t breaks_ = 0;
};

// A report made into its classic page as it is read, for rpt2html: its bytes pass once,
// in large blocks, breaks made CR LF and escaped on the way into the page's buffer; no
// text of it is made. The page is byte for byte the one WritePage writes for the report
// loaded (and Remove applied), and loaded() what loading would have told.
//
//   auto stream = ReportStream::open(path, capacity, reading); // nothing: load it instead
//   stream->writeClassicPage(out);                              // the plain page, or
//   if (stream->index()) { Removal r = ...(stream->lines());    // what goes, found on the
//       stream->writeClassicPage(r, out); }                     // lines where they lie
class ReportStream {
  public:
    // Nothing when the report must be loaded as a text instead: not a regular file, read
    // as UTF-16, or so large that its text could exceed `capacity` once its breaks are
    // CR LF (loading then says so). Throws EFOpenError.
    static std::optional<ReportStream> open(const std::string& path, std::size_t capacity,
                                            Reading reading);
    // A report that comes once, in order, to its end (a pipe on standard input, `fd`, which
    // the caller keeps open), for its plain page only: its bytes are written as they come,
    // so it is never held whole, and a text that passes `capacity` ends the page with
    // loading's error. Nothing when it must be loaded instead (a file, which open() reads,
    // or UTF-16), with the bytes already read from it in `readAlready`. Throws EFOpenError.
    static std::optional<ReportStream> openStream(int fd, const std::string& name,
                                                  std::size_t capacity, Reading reading,
                                                  std::string& readAlready);

    // Writes the report's classic page. Throws EFReadError, EWriteError.
    void writeClassicPage(sys::BlockWriter& out);

    // Reads the report whole as it lies and indexes its lines there, for finding what goes.
    // False when it holds a lone CR (a break only loading makes): it must then be loaded;
    // false for a report that comes once, which is never held. Throws EFReadError.
    bool index();
    bool indexed() const { return indexed_; }
    // The indexed report's lines: read only, valid while the stream is.
    const LineList& lines() const { return lines_; }
    // Writes the classic page of the indexed report less the removal's lines (found on
    // lines()).
    void writeClassicPage(const Removal& removal, sys::BlockWriter& out);

    // The page's own title, as PageTitle gives it: the heading's first line that is not
    // blank, else the report's (of the lines that stay). Once the page is written.
    std::string title(const LineList& heading, const Removal& removal = {});

    // How the report was read: known once its page is written or its lines indexed.
    const Loaded& loaded() const { return loaded_; }
    // How many pages its form feeds make: known once its plain page is written.
    std::size_t pages() const { return pages_.pages(); }

  private:
    // The first line that is not blank, kept as its bytes pass, up to the length a title
    // reads (a NUL ends the text, and the line with it): a report that comes once cannot be
    // read again for it, and a file is read only as far as it.
    class FirstTextLine {
      public:
        void feed(std::string_view bytes);
        bool found() const { return found_; }
        const std::string& line() const { return line_; }

      private:
        std::string line_;
        bool afterCr_ = false;
        bool found_ = false;
    };

    ReportStream() = default;
    // Reads up to `room` bytes from the report's byte `at` on; for a report that comes
    // once, the bytes read ahead first, then the next ones (`at` is where they are).
    std::size_t next(char* into, std::size_t room, std::uint64_t at);
    // A report that comes once: its next bytes, filling `room` unless it ends first.
    std::size_t readOnce(char* into, std::size_t room);
    bool startWith(std::string_view start, Reading reading);
    // Reads on from the first byte from 0x80 up, at `from`, as far as loading's guess
    // reads, and settles the guess; `atHand` are the bytes from `from` on already read.
    void guessFrom(std::uint64_t from, std::string_view atHand);
    void noteNul(std::uint64_t at);
    // Throws EFReadError when the mapped report was cut short as it was read.
    void checkNotCut() const;

    sys::UniqueFd fd_; // when the stream opened the report itself
    int input_ = -1;   // the descriptor read
    std::string name_;
    std::uint64_t size_ = 0;
    std::size_t mark_ = 0; // a byte-order mark's bytes, which are not text
    bool guessing_ = false;
    Loaded loaded_;
    // The report whole, for its lines: mapped where the system can, else read.
    std::optional<sys::MappedFile> mapped_;
    std::unique_ptr<char[]> whole_;
    bool indexed_ = false;
    LineList lines_;
    FormFeedPages pages_;

    // A report that comes once (a pipe): read in order, to its end, which nothing tells
    // beforehand; its text may not pass `capacity_`.
    bool once_ = false;
    bool ended_ = false;
    std::uint64_t readSoFar_ = 0; // bytes it has handed over
    std::size_t capacity_ = 0;
    std::deque<std::string> ahead_; // read ahead by the guess, not yet written
    std::size_t aheadUsed_ = 0;     // of ahead_.front()
    FirstTextLine firstLine_;
};

} // namespace report
