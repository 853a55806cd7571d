#pragma once

#include "report/Encoding.h"
#include "report/LineSpan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The text of one text area: bytes, lines separated by CR LF. Count leaves out an
// empty last line, so "A\r\nB" and "A\r\nB\r\n" both hold two lines; whether the
// text ends with a break is part of its state and decides how appended lines join.
class LineList {
  public:
    // A line is read back at most this long; the text keeps the whole line.
    static constexpr std::size_t kReadLimit = 4096;
    // Loading refuses a larger text. A million-line report is about 80 MB; the window
    // holds roughly three to four times the bytes, so this keeps it well under a
    // gigabyte on an ordinary desktop.
    static constexpr std::size_t kDefaultCapacity = std::size_t{128} << 20;
    // No text is ever larger, whatever capacity loading is given: lines are indexed
    // with 32-bit offsets.
    static constexpr std::size_t kMaxText = 0xFFFFFFFFu;
    // How far past a NUL a stream (a pipe) is read to count what was left out.
    static constexpr std::uint64_t kNulCountLimit = std::uint64_t{16} << 20;

    LineList() = default;
    explicit LineList(std::string text, Encoding encoding = Encoding::Windows1252);

    // A report's lines read where its bytes lie (a file read whole, breaks as it has them),
    // for finding what goes without making a text of it: `starts` is where each counted
    // line begins, and every break is LF or CR LF (no lone CR). The bytes must outlive the
    // list. Its lines read as the loaded text's; text() is empty, and a change first makes
    // the text its own.
    static LineList borrowed(std::string_view bytes, std::vector<std::uint32_t> starts,
                             Encoding encoding);
    bool isBorrowed() const { return borrowed_.data() != nullptr; }
    // The bytes the lines are read from: the text, or a borrowed list's bytes.
    std::string_view bytes() const { return isBorrowed() ? borrowed_ : std::string_view(text_); }
    // Where line i starts in bytes(); bytes().size() for i == count().
    std::size_t offsetOf(std::size_t i) const { return startOf(i); }

    std::size_t count() const { return index().size(); }
    // Line i without its break, cut to kReadLimit bytes. Requires i < count().
    std::string_view line(std::size_t i) const { return fullLine(i).substr(0, kReadLimit); }
    // The whole line, however long. Requires i < count(). Read for every line of a
    // report when headings are removed: kept here, where the compiler sees it.
    std::string_view fullLine(std::size_t i) const {
        const std::size_t begin = index()[i];
        std::size_t end = startOf(i + 1);
        if (i + 1 < starts_.size() || trailingBreak()) {
            if (!isBorrowed()) {
                end -= 2; // the CR LF
            } else if (--end > begin && borrowed_[end - 1] == '\r') {
                --end; // an LF, and the CR before it
            }
        }
        return bytes().substr(begin, end - begin);
    }

    // Whether line(i) may be `size` bytes long, told from the line index alone, without
    // reading the line: a scan for one line's copies passes most lines over this way.
    bool mayBeOfSize(std::size_t i, std::size_t size) const {
        const std::size_t raw = startOf(i + 1) - index()[i]; // with its break, if any
        return size >= kReadLimit ? raw >= size : raw >= size && raw <= size + 2;
    }

    // Lines first .. first + count - 1 as a list of their own, each with its break, in the
    // same encoding: a heading taken from the report. Requires first + count <= count().
    LineList slice(std::size_t first, std::size_t count) const;

    void insert(std::size_t i, std::string_view s);
    void append(std::string_view s) { insert(count(), s); }
    void clear();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Hands the text over for rework in place; the list is left empty.
    std::string takeText();
    bool trailingBreak() const;

    // What the bytes are; loading sets it, every other change keeps it.
    Encoding encoding() const { return encoding_; }

    // Replaces the text with the file's, line breaks made CR LF, up to the first NUL.
    // The encoding is guessed unless `reading` names it: a byte-order mark (UTF-8,
    // UTF-16 either way), else UTF-8 when the text is valid UTF-8 with a byte from 0x80
    // up, else Windows-1252. UTF-16 is turned into UTF-8; a byte-order mark is not part
    // of the text. Throws EFOpenError, or EInvalidOperation when the text would exceed
    // capacity; on any throw the list keeps its text. The path "-" is not special here.
    Loaded loadFromFile(const std::string& path, std::size_t capacity = kDefaultCapacity,
                        Reading reading = Reading::Guess);
    // Reads an open descriptor to its end, as loadFromFile does; name is for messages.
    // `readAlready` are its first bytes, when they have been read from it already.
    Loaded loadFromFd(int fd, const std::string& name, std::size_t capacity = kDefaultCapacity,
                      Reading reading = Reading::Guess, std::string_view readAlready = {});

    // Removes whole lines in one pass, the kept text sliding down in place. `next` sets
    // the next stretch to remove (its first line and how many) and returns false when
    // none is left; stretches ascend and do not overlap. `taken`, when given, sees each
    // stretch's bytes (its lines with the breaks the text holds for them) before they are
    // overwritten. A stretch that ends with the last line of a text without a final break
    // leaves the break before it.
    void removeLines(const std::function<bool(std::size_t& first, std::size_t& count)>& next,
                     const std::function<void(std::size_t first, std::size_t count,
                                              std::string_view bytes)>& taken = {});

    // A stretch of lines removeLines took: its lines, its first byte and how many, all in
    // the text before the removal.
    struct Stretch {
        LineSpan lines;
        std::size_t at = 0;
        std::size_t bytes = 0;
    };
    // Puts back the stretches one removal took, ascending, their bytes one after another
    // in `bytes`, into the text as that removal left it: the text and its line index are
    // then what they were. One pass from the end down, in place; only the stretches' own
    // bytes are read for breaks.
    void putBack(const std::vector<Stretch>& stretches, std::string_view bytes);

  private:
    std::size_t startOf(std::size_t i) const {
        return i < index().size() ? starts_[i] : bytes().size();
    }
    // Makes a borrowed list's text its own, breaks CR LF, before it changes.
    void ownText();
    // Loading indexes the lines as it reads them; other text is indexed when first needed.
    using Offset = std::uint32_t; // halves the index of a report of short lines
    const std::vector<Offset>& index() const {
        if (!indexed_) {
            reindex();
        }
        return starts_;
    }
    void reindex() const;

    std::string text_;
    std::string_view borrowed_;
    mutable std::vector<Offset> starts_; // byte offset of each counted line
    mutable bool indexed_ = true;
    Encoding encoding_ = Encoding::Windows1252;
};

// The room a report of `size` bytes can need as it loads, given at the start so that its
// text and line index never move: a report of nothing but LF breaks doubles as text and has
// a line a byte. Only what loading fills becomes memory; growing by doubling instead held
// both the old and the new index, and the freed ones, at once. (The page is streamed from
// the text, never made in place.)
std::size_t roomForText(std::size_t size);
std::size_t roomForLines(std::size_t size);

// Why a text is refused: the limit it would exceed ("the limit is 128 MiB").
std::string capacityLimit(std::size_t capacity);

// The first bytes of a file, at most limit + 1 of them, so that the caller sees whether
// it is larger than `limit`. Throws EFOpenError with the system's reason (a folder gives
// EISDIR).
std::string readFileUpTo(const std::string& path, std::size_t limit);

// Converts raw report bytes to line-list text: CR LF, lone CR and lone LF each become
// CR LF; stops at the first NUL. Read as Windows-1252: nothing else changes.
std::string normalizeBreaks(std::string_view bytes);

} // namespace report
