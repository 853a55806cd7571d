#include "report/ReportStream.h"

#include "report/Escaping.h"
#include "report/LineText.h"
#include "report/Page.h"
#include "report/Scan.h"
#include "system/Errors.h"
#include "system/MemoryAdvice.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace report {

namespace {

// What the classic page makes of bytes from 0x80 up.
enum class Letters {
    Kept,       // a Windows-1252 report's: kept as they are
    References, // a UTF-8 report's letters: decimal character references
    Undecided,  // not known yet: stop at the first
};

enum class Stop {
    End,  // every byte given went out
    More, // a break or a letter needs bytes past the ones at hand
    High, // a byte from 0x80 up while the letters are undecided
    Nul,  // the text ends here
};

struct Escaped {
    const char* at; // where it stopped
    Stop why;
};

// Bytes read at once; a page's buffer takes a step of them at a time, each byte giving at
// most eight ("&#65533;").
constexpr std::size_t kReadBlock = std::size_t{256} << 10;
constexpr std::size_t kStep = std::size_t{16} << 10;
constexpr std::size_t kMostPerByte = 8;
static_assert(kStep * kMostPerByte + 16 <= sys::BlockWriter::kRoom);
// The most bytes a letter or a break needs at hand to be read whole.
constexpr std::size_t kLookahead = 4;

char* put(char* w, std::string_view bytes) {
    std::memcpy(w, bytes.data(), bytes.size());
    return w + bytes.size();
}

std::string_view entityOf(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    default:
        return "&gt;";
    }
}

// A character as the page shows it, as a decimal reference.
char* putReference(char* w, char32_t ch) {
    ch = shownAs(ch);
    *w++ = '&';
    *w++ = '#';
    w = std::to_chars(w, w + 10, static_cast<std::uint32_t>(ch)).ptr;
    *w++ = ';';
    return w;
}

// Writes [p, end) of a report's bytes to out as the classic page shows them: every break
// (CR LF, LF, lone CR) as CR LF, &, < and > as entities, letters as `letters` says. The
// bytes at hand go on to `limit`, where the text ends when `final`: a CR's LF, or a
// letter's bytes, may lie past `end`. `lone` counts the breaks of one byte, which the text
// makes two of.
Escaped escapeInto(const char* p, const char* end, const char* limit, bool final, Letters letters,
                   sys::BlockWriter& out, std::uint64_t& lone) {
    const bool high = letters != Letters::Kept;
    while (p < end) {
        const char* const stepEnd = static_cast<std::size_t>(end - p) > kStep ? p + kStep : end;
        char* const begin = out.room(kStep * kMostPerByte + 16);
        char* w = begin;
        Stop stop = Stop::End;
        while (p < stepEnd) {
            const char* const s = findAny<'\0', '\r', '\n', '&', '<', '>'>(p, stepEnd, high);
            std::memcpy(w, p, static_cast<std::size_t>(s - p));
            w += s - p;
            p = s;
            if (s == stepEnd) {
                break;
            }
            const char c = *s;
            const auto b = static_cast<unsigned char>(c);
            if (c == '\n') {
                w = put(w, kBreak);
                ++p;
                ++lone;
            } else if (c == '\r') {
                if (p + 1 == limit && !final) {
                    stop = Stop::More;
                    break;
                }
                const bool pair = p + 1 < limit && p[1] == '\n';
                p += pair ? 2 : 1;
                lone += pair ? 0 : 1;
                w = put(w, kBreak);
            } else if (c == '\0') {
                stop = Stop::Nul;
                break;
            } else if (b < 0x80) {
                w = put(w, entityOf(c));
                ++p;
            } else if (letters == Letters::Undecided) {
                stop = Stop::High;
                break;
            } else {
                if (static_cast<std::size_t>(limit - p) < kLookahead && !final) {
                    stop = Stop::More;
                    break;
                }
                const Utf8Char letter =
                    decodeUtf8(std::string_view(p, static_cast<std::size_t>(limit - p)));
                w = putReference(w, letter.ch);
                p += letter.length;
            }
        }
        out.wrote(static_cast<std::size_t>(w - begin));
        if (stop != Stop::End) {
            return {p, stop};
        }
    }
    return {p, Stop::End};
}

void putOpening(sys::BlockWriter& out) {
    for (const std::string_view line : kPageOpening) {
        out.put(line);
        out.put(kBreak);
    }
}

// Appended lines follow a final break, or bring their own break before them.
void putClosing(bool endsWithBreak, sys::BlockWriter& out) {
    for (const std::string_view line : kPageClosing) {
        if (endsWithBreak) {
            out.put(line);
            out.put(kBreak);
        } else {
            out.put(kBreak);
            out.put(line);
        }
    }
}

// The read buffer, one per thread, reused report after report: its pages are the
// process's own after the first.
std::string& readBuffer() {
    thread_local std::string buffer(kReadBlock + kLookahead, '\0');
    return buffer;
}

} // namespace

// What the report's first bytes say: a byte-order mark, and whether its letters are still
// to be guessed. False for UTF-16, which is loaded instead.
bool ReportStream::startWith(std::string_view start, Reading reading) {
    const ReadingStart begun = readingStart(start, reading);
    Loaded& loaded = loaded_;
    loaded = begun.loaded;
    if (loaded.read == Reading::Utf16LE || loaded.read == Reading::Utf16BE) {
        return false;
    }
    mark_ = begun.mark;
    guessing_ = loaded.read == Reading::Guess;
    if (guessing_) {
        // Until a byte from 0x80 up says otherwise.
        loaded.read = Reading::Windows1252;
        loaded.why = Loaded::Why::Ascii;
    }
    return true;
}

std::optional<ReportStream> ReportStream::open(const std::string& path, std::size_t capacity,
                                               Reading reading) {
    if (reading == Reading::Utf16LE || reading == Reading::Utf16BE) {
        return std::nullopt;
    }
    ReportStream stream;
    stream.fd_ = sys::openForReading(path);
    stream.input_ = stream.fd_.get();
    const sys::FileStatus st = sys::statusOf(stream.input_);
    // What is no regular file, or cannot be told, loading reads or refuses as it always has.
    if (st.error || !st.regular || st.size > std::min(capacity, LineList::kMaxText) / 2) {
        return std::nullopt;
    }
    stream.name_ = path;
    stream.size_ = st.size;
    char head[3] = {};
    std::size_t got = 0;
    while (got < sizeof head) {
        const std::size_t n = sys::readAt(stream.input_, head + got, sizeof head - got, got, path);
        if (n == 0) {
            break;
        }
        got += n;
    }
    if (!stream.startWith(std::string_view(head, got), reading)) {
        return std::nullopt;
    }
    return stream;
}

std::optional<ReportStream> ReportStream::openStream(int fd, const std::string& name,
                                                     std::size_t capacity, Reading reading,
                                                     std::string& readAlready) {
    readAlready.clear();
    if (reading == Reading::Utf16LE || reading == Reading::Utf16BE) {
        return std::nullopt;
    }
    const sys::FileStatus st = sys::statusOf(fd);
    if (st.error || st.regular || st.directory) {
        return std::nullopt;
    }
    ReportStream stream;
    stream.input_ = fd;
    stream.name_ = name;
    stream.once_ = true;
    stream.capacity_ = std::min(capacity, LineList::kMaxText);
    // A pipe may hand over fewer than a byte-order mark at first.
    std::string head(3, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const std::size_t n = stream.next(head.data() + got, head.size() - got, got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    head.resize(got);
    if (!stream.startWith(head, reading)) {
        readAlready = std::move(head);
        return std::nullopt;
    }
    // The text starts after the mark: its first bytes are read again from here.
    head.erase(0, stream.mark_);
    if (!head.empty()) {
        stream.ahead_.push_back(std::move(head));
    }
    return stream;
}

std::size_t ReportStream::next(char* into, std::size_t room, std::uint64_t at) {
    if (!once_) {
        return sys::readAt(input_, into, room, at, name_);
    }
    if (!ahead_.empty()) {
        const std::string& front = ahead_.front();
        const std::size_t n = std::min(room, front.size() - aheadUsed_);
        std::memcpy(into, front.data() + aheadUsed_, n);
        aheadUsed_ += n;
        if (aheadUsed_ == front.size()) {
            ahead_.pop_front();
            aheadUsed_ = 0;
        }
        return n;
    }
    return readOnce(into, room);
}

std::size_t ReportStream::readOnce(char* into, std::size_t room) {
    // Once it has ended it is never read again: a terminal would wait for another end.
    if (ended_) {
        return 0;
    }
    const std::size_t got = sys::readFull(input_, into, room, name_);
    ended_ = got < room;
    readSoFar_ += got;
    return got;
}

void ReportStream::guessFrom(std::uint64_t from, std::string_view atHand) {
    guessing_ = false;
    Utf8Check check;
    check.advance(from);
    // False once the guess is settled: a NUL ends the text, or a fault the UTF-8.
    const auto scan = [&check](const char* p, std::size_t n) {
        std::size_t j = check.resume(p, n);
        bool nul = false;
        while (check.valid()) {
            j = static_cast<std::size_t>(findAny<'\0'>(p + j, p + n, true) - p);
            if (j == n || p[j] == '\0') {
                nul = j < n;
                break;
            }
            j = check.sequence(p, j, n);
        }
        if (nul || !check.valid()) {
            return false;
        }
        check.advance(n);
        return true;
    };
    bool more = scan(atHand.data(), atHand.size());
    std::uint64_t at = from + atHand.size();
    for (auto piece = ahead_.begin(); more && piece != ahead_.end(); ++piece) {
        const std::size_t skip = piece == ahead_.begin() ? aheadUsed_ : 0;
        more = scan(piece->data() + skip, piece->size() - skip);
        at += piece->size() - skip;
    }
    std::string block;
    while (more) {
        // What a report that comes once reads here is kept, to be written after what was
        // at hand: each block is then a new one.
        if (block.size() != kReadBlock) {
            block.assign(kReadBlock, '\0');
        }
        const std::size_t n = once_ ? readOnce(block.data(), block.size())
                                    : sys::readAt(input_, block.data(), block.size(), at, name_);
        if (n == 0) {
            break;
        }
        more = scan(block.data(), n);
        at += n;
        if (once_) {
            block.resize(n);
            ahead_.push_back(std::move(block));
        }
    }
    check.end();
    if (!check.valid()) {
        loaded_.read = Reading::Windows1252;
        loaded_.why = Loaded::Why::NotUtf8;
        loaded_.faultAt = check.faultAt();
    } else {
        loaded_.read = Reading::Utf8;
        loaded_.why = Loaded::Why::ValidUtf8;
    }
}

void ReportStream::noteNul(std::uint64_t at) {
    if (once_) {
        // Nothing past the NUL is kept: it is read on only so far, to be counted.
        std::string block(kReadBlock, '\0');
        const std::uint64_t limit = std::min<std::uint64_t>(capacity_, LineList::kNulCountLimit);
        while (!ended_ && readSoFar_ - at < limit) {
            readOnce(block.data(), block.size());
        }
        loaded_.nul = Loaded::NulCut{at, readSoFar_ - at, !ended_};
        return;
    }
    // What lies past the NUL is only counted: the file's size says it.
    std::uint64_t total = std::max<std::uint64_t>(size_, at + 1);
    if (const sys::FileStatus now = sys::statusOf(input_); !now.error) {
        total = std::max<std::uint64_t>(now.size, total);
    }
    loaded_.nul = Loaded::NulCut{at, total - at};
}

void ReportStream::FirstTextLine::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (found_) {
            return;
        }
        if (c == '\0') {
            found_ = true; // the text ends here, with the line so far
            return;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\n' && afterCr_) {
                afterCr_ = false; // the LF of a CR LF
                continue;
            }
            afterCr_ = c == '\r';
            if (!trimmedBlanks(line_).empty()) {
                found_ = true;
                return;
            }
            line_.clear();
            continue;
        }
        afterCr_ = false;
        if (line_.size() < LineList::kReadLimit) {
            line_ += c;
        }
    }
}

void FormFeedPages::feed(std::string_view bytes) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    };
    for (std::size_t at = 0; at < bytes.size();) {
        if (looking_ == Looking::ForBreak) {
            at = bytes.find('\f', at);
            if (at == std::string_view::npos) {
                return;
            }
            looking_ = Looking::ForTextAfterBreak;
            ++at;
        } else {
            while (at < bytes.size() && blank(bytes[at])) {
                ++at;
            }
            if (at < bytes.size()) {
                breaks_ += looking_ == Looking::ForTextAfterBreak ? 1 : 0;
                looking_ = Looking::ForBreak;
            }
        }
    }
}

void ReportStream::writeClassicPage(sys::BlockWriter& out) {
    putOpening(out);
    Letters letters = guessing_                       ? Letters::Undecided
                      : loaded_.read == Reading::Utf8 ? Letters::References
                                                      : Letters::Kept;
    // Mapped where the system can: the bytes are then read where they lie, else a block
    // at a time into a buffer of the thread's.
    if (!once_) {
        mapped_ = sys::MappedFile::map(input_, size_);
    }
    std::string& buffer = readBuffer();
    const char* from = mapped_ ? mapped_->bytes().data() + std::min<std::uint64_t>(mark_, size_)
                               : buffer.data(); // the first byte not yet written
    std::uint64_t offset = mark_;               // of that byte, in the file
    std::size_t have =
        mapped_ ? mapped_->bytes().size() - std::min<std::uint64_t>(mark_, size_) : 0;
    bool final = mapped_.has_value();
    char last = '\n'; // the text's last byte so far: an empty text ends as if with a break
    std::uint64_t lone = 0;
    for (;;) {
        // Only a few bytes are ever left over but after a guess, which leaves a block's
        // rest to go first.
        if (!final && have <= kLookahead) {
            std::memmove(buffer.data(), from, have);
            from = buffer.data();
            const std::size_t n = next(buffer.data() + have, kReadBlock, offset + have);
            final = n == 0;
            have += n;
        }
        const char* const limit = from + have;
        const Escaped e = escapeInto(from, limit, limit, final, letters, out, lone);
        const auto used = static_cast<std::size_t>(e.at - from);
        if (used > 0) {
            last = e.at[-1];
            pages_.feed(std::string_view(from, used));
            if (once_) {
                // Loading's refusal, which a file's size tells before it is read.
                if (offset + used - mark_ + lone > capacity_) {
                    throw sys::EInvalidOperation("Text exceeds memo capacity", name_,
                                                 std::error_code{}, capacityLimit(capacity_));
                }
                firstLine_.feed(std::string_view(from, used));
            }
        }
        if (e.why == Stop::Nul) {
            noteNul(offset + used);
            break;
        }
        if (e.why == Stop::High) {
            guessFrom(offset + used, std::string_view(e.at, have - used));
            letters = loaded_.read == Reading::Utf8 ? Letters::References : Letters::Kept;
        }
        if (e.why == Stop::End && final) {
            break;
        }
        from = e.at;
        offset += used;
        have -= used;
    }
    checkNotCut();
    putClosing(last == '\n' || last == '\r', out);
}

void ReportStream::checkNotCut() const {
    if (mapped_ && mapped_->cut()) {
        throw sys::EFReadError(name_, std::make_error_code(std::errc::io_error));
    }
}

bool ReportStream::index() {
    if (once_) {
        return false;
    }
    std::size_t got = 0;
    bool final = false;
    mapped_ = sys::MappedFile::map(input_, size_);
    if (mapped_) {
        got = size_;
        final = true;
    } else {
        whole_.reset(new char[size_ + 1]);
        sys::adviseLargeBuffer(whole_.get(), size_ + 1);
    }
    const char* const p = mapped_ ? mapped_->bytes().data() : whole_.get();
    const char* const text = p + mark_;

    // Each line's start, as loading would index the text it makes, found block by block as
    // the blocks come in, while they are still in the processor's cache. A lone CR would
    // end a line that no LF ends: such a report is loaded instead.
    std::vector<std::uint32_t> starts;
    starts.reserve(roomForLines(size_));
    sys::adviseLargeBuffer(starts.data(), starts.capacity() * sizeof(std::uint32_t));
    starts.push_back(0);
    Utf8Check check;
    bool high = guessing_;
    std::optional<std::size_t> end; // of the text: where the file or a NUL ends it
    std::size_t j = 0;              // where the scan goes on, in the text
    while (!end) {
        if (!final) {
            const std::size_t n =
                sys::readAt(input_, whole_.get() + got,
                            std::min<std::size_t>(kReadBlock, size_ - got), got, name_);
            got += n;
            final = n == 0 || got == size_;
        }
        // A break's LF, or a letter's bytes, may lie in the next block: the last few bytes
        // wait for it.
        const std::size_t have = got > mark_ ? got - mark_ : 0;
        const std::size_t limit = final ? have : have > kLookahead ? have - kLookahead : 0;
        while (j < limit) {
            j = static_cast<std::size_t>(
                passBreaks(text + j, text + limit, high,
                           [&](const char* lf) {
                               starts.push_back(static_cast<std::uint32_t>(lf - text + 1));
                           }) -
                text);
            if (j == limit) {
                break;
            }
            const char c = text[j];
            if (c == '\0') {
                end = j;
                noteNul(mark_ + j);
                break;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                j = check.sequence(text, j, have);
                high = check.valid();
                continue;
            }
            if (c == '\r' && (j + 1 == have || text[j + 1] != '\n')) {
                return false;
            }
            j += c == '\r' ? 2 : 1;
            starts.push_back(static_cast<std::uint32_t>(j));
        }
        if (final && !end) {
            end = have;
        }
    }
    // A break at the very end starts no line.
    if (starts.back() == *end) {
        starts.pop_back();
    }
    if (guessing_) {
        check.end();
        guessing_ = false;
        if (!check.valid()) {
            loaded_.read = Reading::Windows1252;
            loaded_.why = Loaded::Why::NotUtf8;
            loaded_.faultAt = check.faultAt();
        } else if (check.sawMultiByte()) {
            loaded_.read = Reading::Utf8;
            loaded_.why = Loaded::Why::ValidUtf8;
        }
    }
    lines_ =
        LineList::borrowed(std::string_view(text, *end), std::move(starts),
                           loaded_.read == Reading::Utf8 ? Encoding::Utf8 : Encoding::Windows1252);
    indexed_ = true;
    checkNotCut();
    return true;
}

void ReportStream::writeClassicPage(const Removal& removal, sys::BlockWriter& out) {
    putOpening(out);
    const Letters letters =
        lines_.encoding() == Encoding::Utf8 ? Letters::References : Letters::Kept;
    const std::string_view text = lines_.bytes();
    const char* const base = text.data();
    char last = '\n';
    std::uint64_t lone = 0; // the lines are text: their breaks are two bytes already
    const auto keep = [&](std::size_t from, std::size_t to) {
        if (to > from) {
            escapeInto(base + from, base + to, base + text.size(), true, letters, out, lone);
            last = base[to - 1];
        }
    };
    std::size_t line = 0;
    std::size_t first = 0;
    std::size_t count = 0;
    while (removal.nextRun(line, first, count)) {
        keep(lines_.offsetOf(line), lines_.offsetOf(first));
        line = first + count;
    }
    keep(lines_.offsetOf(line), text.size());
    checkNotCut();
    putClosing(last == '\n', out);
}

std::string ReportStream::title(const LineList& heading, const Removal& removal) {
    const Encoding encoding =
        loaded_.read == Reading::Utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    if (std::string own = PageTitle(heading, LineList({}, encoding)); !own.empty()) {
        return own;
    }
    // A blank line, mostly, gives none: told without a list made of it.
    const auto titleOf = [&](std::string_view line) {
        if (trimmedBlanks(line).empty()) {
            return std::string();
        }
        return PageTitle(LineList(), LineList(std::string(line), encoding));
    };
    if (indexed_) {
        for (std::size_t i = 0; i < lines_.count(); ++i) {
            if (i < removal.reportLines() && removal.takes(i)) {
                continue;
            }
            if (std::string title = titleOf(lines_.line(i)); !title.empty()) {
                return title;
            }
        }
        return {};
    }
    if (once_) {
        return titleOf(firstLine_.line());
    }
    // Read again from the start as far as the first line that is not blank (mostly the
    // first line), or the NUL that ends the text.
    std::string& buffer = readBuffer();
    FirstTextLine first;
    for (std::uint64_t at = mark_; !first.found();) {
        const std::size_t n = sys::readAt(input_, buffer.data(), kReadBlock, at, name_);
        if (n == 0) {
            break;
        }
        first.feed(std::string_view(buffer.data(), n));
        at += n;
    }
    return titleOf(first.line());
}

} // namespace report
