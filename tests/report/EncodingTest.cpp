/*
 * Checks how a report's bytes become text: the encoding guessed or asked for, the breaks made CR
 * LF, UTF-16 turned into UTF-8, and the text ended at the first NUL. One table of byte strings
 * with their expected readings serves both for files and for streams cut at chosen places, since
 * the outcome must not depend on where a read ends. The loader reports what it decided and why,
 * the offset of the first byte that is not UTF-8, and what a NUL left out; these offsets count
 * bytes of the input, not of the converted text.
 */
#include "report/Encoding.h"
#include "report/LineList.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "system/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using report::Loaded;
using report::Reading;

namespace {

using Why = Loaded::Why;

// Splits each unit by shifting, so the bytes come out the same on a machine of either byte order.
// No byte-order mark is added; callers put one in front where a case needs it.
std::string utf16(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t u : text) {
        const auto hi = static_cast<char>(u >> 8);
        const auto lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

const std::string kLEMark = "\xFF\xFE";
const std::string kBEMark = "\xFE\xFF";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

struct Result {
    std::string text;
    Loaded loaded;
    report::Encoding encoding;
};

// Loads the bytes through a real file and gathers the text, the loader's account and the list's
// encoding, so that a test can compare all three after the list is gone.
Result loadFile(const std::string& bytes, Reading reading = Reading::Guess) {
    TempDir dir;
    report::LineList list;
    const Loaded loaded =
        list.loadFromFile(dir.write("r.rpt", bytes), report::LineList::kDefaultCapacity, reading);
    return {list.text(), loaded, list.encoding()};
}

// Loads bytes handed over in the given pieces, each read returning one piece: a
// sequenced-packet socket keeps the writes' bounds.
Result loadPieces(const std::vector<std::string>& pieces, Reading reading = Reading::Guess) {
    // All pieces are written before the first read, so together they must fit in the socket's
    // buffer; that holds for the short strings used here. Closing the writing end afterwards is
    // what lets the reader see the end.
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    for (const auto& piece : pieces) {
        EXPECT_EQ(::write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    ::close(fds[1]);
    report::LineList list;
    const Loaded loaded =
        list.loadFromFd(fds[0], "pieces", report::LineList::kDefaultCapacity, reading);
    ::close(fds[0]);
    return {list.text(), loaded, list.encoding()};
}

// The expected text is what the list holds after loading: breaks are CR LF, a byte-order mark that
// was recognised is gone, and UTF-16 has become UTF-8.
struct GuessCase {
    const char* what;
    std::string bytes;
    Reading read;
    Why why;
    std::string text;
};

std::vector<GuessCase> guessCases() {
    // A byte-order mark settles the guess even when a later byte is not valid UTF-8. Without one,
    // a single bad byte makes the whole report Windows-1252, and its bytes are kept as they are.
    // In UTF-16 an unpaired surrogate becomes U+FFFD, and so does an odd last byte: a, D800, b,
    // DC00 and a lone byte give a, U+FFFD, b, U+FFFD, U+FFFD.
    return {
        {"empty", "", Reading::Windows1252, Why::Ascii, ""},
        {"plain ASCII", "Place Name\nAda\r", Reading::Windows1252, Why::Ascii,
         "Place Name\r\nAda\r\n"},
        {"UTF-8",
         "Montr\xC3\xA9"
         "al\n\xE2\x82\xAC 5 \xF0\x9D\x84\x9E",
         Reading::Utf8, Why::ValidUtf8,
         "Montr\xC3\xA9"
         "al\r\n\xE2\x82\xAC 5 \xF0\x9D\x84\x9E"},
        {"Windows-1252 whose only high bytes happen to be UTF-8", "Ren\xC3\xA9\n", Reading::Utf8,
         Why::ValidUtf8, "Ren\xC3\xA9\r\n"},
        {"Windows-1252 with a pair valid as UTF-8 and a byte that is not",
         "Ren\xC3\xA9 O\x92"
         "Brien\n",
         Reading::Windows1252, Why::NotUtf8,
         "Ren\xC3\xA9 O\x92"
         "Brien\r\n"},
        {"a lead byte cut short by a line break", "caf\xC3\nx", Reading::Windows1252, Why::NotUtf8,
         "caf\xC3\r\nx"},
        {"a lead byte cut short by the end", "ab\xE2\x82", Reading::Windows1252, Why::NotUtf8,
         "ab\xE2\x82"},
        {"an overlong form", "a\xC0\x80", Reading::Windows1252, Why::NotUtf8, "a\xC0\x80"},
        {"a surrogate", "ab\xED\xA0\x80", Reading::Windows1252, Why::NotUtf8, "ab\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Reading::Windows1252, Why::NotUtf8,
         "\xF4\x90\x80\x80"},
        {"UTF-8 up to a NUL, not after it", std::string("\xC3\xA9\0\xFF", 4), Reading::Utf8,
         Why::ValidUtf8, "\xC3\xA9"},
        {"a UTF-8 byte-order mark", kUtf8Mark + "A\xE9\n", Reading::Utf8, Why::ByteOrderMark,
         "A\xE9\r\n"},
        {"a byte-order mark alone", kUtf8Mark, Reading::Utf8, Why::ByteOrderMark, ""},
        {"UTF-16LE", kLEMark + utf16(u"Montr\u00E9al\nZ\u00FCrich\r\n", false), Reading::Utf16LE,
         Why::ByteOrderMark,
         "Montr\xC3\xA9"
         "al\r\nZ\xC3\xBCrich\r\n"},
        {"UTF-16BE", kBEMark + utf16(u"A\rB\U0001D11E", true), Reading::Utf16BE, Why::ByteOrderMark,
         "A\r\nB\xF0\x9D\x84\x9E"},
        {"UTF-16 with unpaired surrogates and an odd last byte",
         kLEMark +
             utf16(u"a\xD800"
                   "b\xDC00",
                   false) +
             "c",
         Reading::Utf16LE, Why::ByteOrderMark,
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-16 with a high surrogate last", kBEMark + utf16(u"a\xDBFF", true), Reading::Utf16BE,
         Why::ByteOrderMark, "a\xEF\xBF\xBD"},
    };
}

} // namespace

TEST(Encoding, LoadingGuessesTheEncoding) {
    for (const auto& c : guessCases()) {
        const Result r = loadFile(c.bytes);
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.loaded.read, c.read) << c.what;
        EXPECT_EQ(r.loaded.why, c.why) << c.what;
        // The list knows just two encodings here: a report read as UTF-16 is held as UTF-8, so
        // everything but Windows-1252 must say UTF-8.
        EXPECT_EQ(r.encoding, c.read == Reading::Windows1252 ? report::Encoding::Windows1252
                                                             : report::Encoding::Utf8)
            << c.what;
    }
}

TEST(Encoding, TheGuessIsTheSameWhereverTheReadsSplitTheBytes) {
    for (const auto& c : guessCases()) {
        const Result whole = loadFile(c.bytes);
        // Starts at 1 and stops before the end so that neither side of the cut is empty. Inputs of
        // no or one byte have no cut to try.
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            for (const std::size_t second : {at, c.bytes.size()}) {
                // Two pieces, then three with a one-byte piece in the middle.
                std::vector<std::string> pieces = {c.bytes.substr(0, at)};
                // For 5 bytes cut at 2 the pieces are 2 and 3 bytes, then 2, 1 and 2. With the cut
                // before the last byte there is no room for a third piece, and the two pieces are
                // simply tried again.
                if (second > at + 1) {
                    pieces.push_back(c.bytes.substr(at, 1));
                    pieces.push_back(c.bytes.substr(at + 1));
                } else {
                    pieces.push_back(c.bytes.substr(at));
                }
                const Result r = loadPieces(pieces);
                EXPECT_EQ(r.text, whole.text) << c.what << " split at " << at;
                EXPECT_EQ(r.loaded.read, whole.loaded.read) << c.what << " split at " << at;
                // The offset must count from the start of the input, not from the start of the
                // piece in which the fault came to light.
                EXPECT_EQ(r.loaded.faultAt, whole.loaded.faultAt) << c.what << " split at " << at;
            }
        }
    }
}

TEST(Encoding, TheFirstByteThatIsNotUtf8IsNamed) {
    // In the last case the first bad byte is number 3 of the input, although the LF before it
    // becomes two bytes in the text. Only the first is named; the second bad byte, at 5, is not.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"Ren\xC3\xA9 O\x92"
         "Brien",
         7},
        {"caf\xC3\nx", 3}, // the sequence's lead byte
        {"ab\xE2\x82", 2}, // cut short by the end
        {"\xC3\xA9\n\xE9t\xE9", 3},
    };
    for (const auto& [bytes, at] : cases) {
        const Result r = loadFile(bytes);
        EXPECT_EQ(r.loaded.why, Why::NotUtf8) << bytes;
        EXPECT_EQ(r.loaded.faultAt, at) << bytes;
    }
    // Across two reads of a large report.
    std::string big((1u << 20) - 1, 'a');
    // The filler is one byte short of 1 MiB, so C3 is the last byte of the first MiB and A9 the
    // first of the next.
    EXPECT_EQ(loadFile(big + "\xC3\xA9").loaded.read, Reading::Utf8);
    const Result cut = loadFile(big + "\xC3x");
    EXPECT_EQ(cut.loaded.why, Why::NotUtf8);
    // The fault shows only at the x in the next MiB, but the offset named is that of the lead byte
    // before it.
    EXPECT_EQ(cut.loaded.faultAt, (1u << 20) - 1);
}

TEST(Encoding, TheCallerCanSayHowToRead) {
    struct Case {
        const char* what;
        std::string bytes;
        Reading reading;
        std::string text;
    };
    // A reading that is asked for is followed without a check: UTF-8 keeps bytes that are not
    // valid, and Windows-1252 keeps a mark as three ordinary bytes. Only the mark that belongs to
    // the reading is dropped.
    const std::vector<Case> cases = {
        {"Windows-1252 keeps a UTF-8 byte-order mark as text", kUtf8Mark + "A",
         Reading::Windows1252, kUtf8Mark + "A"},
        {"Windows-1252 keeps valid UTF-8 as it is", "\xC3\xA9", Reading::Windows1252, "\xC3\xA9"},
        {"UTF-8 takes bytes that are not UTF-8 as they are",
         "O\x92"
         "Brien\n",
         Reading::Utf8,
         "O\x92"
         "Brien\r\n"},
        {"UTF-8 drops its byte-order mark", kUtf8Mark + "A", Reading::Utf8, "A"},
        {"UTF-16LE without a byte-order mark", utf16(u"\u00E9\n", false), Reading::Utf16LE,
         "\xC3\xA9\r\n"},
        {"UTF-16BE drops its byte-order mark", kBEMark + utf16(u"x", true), Reading::Utf16BE, "x"},
        {"UTF-16BE reads the other byte order's mark as a character", kLEMark + utf16(u"x", true),
         Reading::Utf16BE, "\xEF\xBF\xBEx"},
    };
    for (const auto& c : cases) {
        const Result r = loadFile(c.bytes, c.reading);
        EXPECT_EQ(r.text, c.text) << c.what;
        EXPECT_EQ(r.loaded.read, c.reading) << c.what;
        EXPECT_EQ(r.loaded.why, Why::Asked) << c.what;
    }
}

TEST(Encoding, ANulEndsTheTextAndIsReported) {
    struct Case {
        const char* what;
        std::string bytes;
        Reading reading;
        std::string text;
        std::uint64_t offset;
    };
    // Offsets include the byte-order mark and count bytes, not characters. In the UTF-16LE case
    // the mark takes 2 bytes and "ab" 4, so the NUL stands at 6. The lengths are passed by hand
    // because a plain literal would stop at its NUL.
    const std::vector<Case> cases = {
        {"Windows-1252", std::string("ab\ncd\0efg", 9), Reading::Guess, "ab\r\ncd", 5},
        {"a NUL first", std::string("\0abc", 4), Reading::Guess, "", 0},
        {"after a byte-order mark", kUtf8Mark + std::string("\xC3\xA9\0z", 4), Reading::Guess,
         "\xC3\xA9", 5},
        {"UTF-16LE", kLEMark + utf16(std::u16string(u"ab\0cd", 5), false), Reading::Guess, "ab", 6},
        {"UTF-16BE, asked", utf16(std::u16string(u"a\0b", 3), true), Reading::Utf16BE, "a", 2},
        {"UTF-16 after a high surrogate", kLEMark + utf16(std::u16string(u"\xD800\0", 2), false),
         Reading::Guess, "\xEF\xBF\xBD", 4},
    };
    for (const auto& c : cases) {
        const Result r = loadFile(c.bytes, c.reading);
        EXPECT_EQ(r.text, c.text) << c.what;
        // Has to stop the test on failure, because the lines below read through the optional
        // value.
        ASSERT_TRUE(r.loaded.nul) << c.what;
        EXPECT_EQ(r.loaded.nul->offset, c.offset) << c.what;
        // The NUL itself counts as left out: in the first case 9 bytes with the NUL at 5 leave out
        // 4, the NUL and "efg".
        EXPECT_EQ(r.loaded.nul->leftOut, c.bytes.size() - c.offset) << c.what;
        // A stream is read to its end to count what was left out.
        const Result piped =
            loadPieces({c.bytes.substr(0, c.offset), c.bytes.substr(c.offset), "xyz"}, c.reading);
        EXPECT_EQ(piped.text, c.text) << c.what;
        ASSERT_TRUE(piped.loaded.nul) << c.what;
        EXPECT_EQ(piped.loaded.nul->leftOut, c.bytes.size() - c.offset + 3) << c.what;
    }
    // A stream without end is counted only up to the size limit, and the count says it is a
    // floor.
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        const std::string bytes = std::string("ab\0", 3) + std::string(std::size_t{8} << 20, 'z');
        // Writing needs its own thread: the 8 MiB do not fit in the socket's buffer, so a send
        // made before the reader starts would wait forever.
        std::thread writer([&] {
            std::size_t at = 0;
            while (at < bytes.size()) {
                // Once the reader has closed its end a send fails. Without MSG_NOSIGNAL it would
                // raise SIGPIPE, which by default ends the whole test program.
                const ssize_t n =
                    ::send(fds[1], bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0) {
                    break; // the reader stopped counting
                }
                at += static_cast<std::size_t>(n);
            }
            ::close(fds[1]);
        });
        report::LineList list;
        const Loaded loaded = list.loadFromFd(fds[0], "endless", 1000, Reading::Guess);
        ::close(fds[0]);
        // The reading end must be closed before this, or the writer could stay blocked in a send
        // and never finish. Joining must also come before the first ASSERT, since leaving the test
        // with a joinable thread ends the program.
        writer.join();
        ASSERT_TRUE(loaded.nul);
        EXPECT_TRUE(loaded.nul->atLeast);
        EXPECT_GE(loaded.nul->leftOut, 1000u);
        // The full count from the NUL on would be the size less the 2 bytes of "ab"; staying below
        // it shows that the counting stopped early.
        EXPECT_LT(loaded.nul->leftOut, bytes.size() - 2);
    }
    EXPECT_EQ(report::nulCutMessage("endless", {2, 1000, true}),
              "endless: the text ends at a NUL byte at offset 2; at least 1000 bytes from there "
              "on were left out");
    EXPECT_FALSE(loadFile("no NUL here\n").loaded.nul);
    EXPECT_EQ(report::nulCutMessage("week12.rpt", {5, 1000}),
              "week12.rpt: the text ends at a NUL byte at offset 5; the 1000 bytes from there on "
              "were left out");
}

// A stream longer than the pieces it is held in, written as a pipe hands it over: the
// text, its index and its NUL as loading the same bytes from a file gives them, breaks and
// UTF-8 sequences cut at every piece's edge included.
TEST(Encoding, AStreamReadsAsTheSameBytesInAFile) {
    const std::size_t piece = std::size_t{1} << 20;
    std::string rows;
    while (rows.size() < 3 * piece) {
        rows += "Ren\xC3\xA9"
                "e O'Dune   41:07\r\n\n\r";
    }
    std::string cut = rows.substr(0, 3 * piece);
    // Replaces two bytes with two, so the length and all later positions stay the same. The CR
    // becomes the last byte of the first piece and the LF the first of the second; taking them
    // apart would give one break too many.
    cut.replace(piece - 1, 2, "\r\n");         // a CR LF across the first edge
    cut.replace(2 * piece - 1, 2, "\xC3\xA9"); // a letter across the second
    std::string withNul = cut;
    // Sits in the middle of the second piece, so that text has to be kept from a full piece and
    // from part of another.
    withNul[piece + piece / 2] = '\0';
    for (const std::string& bytes : {cut, withNul}) {
        const Result file = loadFile(bytes);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < bytes.size(); at += 4096) {
                const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
                if (::write(fds[1], bytes.data() + at, n) != static_cast<ssize_t>(n)) {
                    break;
                }
            }
            ::close(fds[1]);
        });
        report::LineList list;
        const Loaded loaded =
            list.loadFromFd(fds[0], "pipe", report::LineList::kDefaultCapacity, Reading::Guess);
        // The writer can be joined while the reading end is still open because the load reads the
        // pipe to its end, even past a NUL, to count what was left out.
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(list.text(), file.text);
        EXPECT_EQ(loaded.read, file.loaded.read);
        EXPECT_EQ(loaded.nul.has_value(), file.loaded.nul.has_value());
        if (loaded.nul && file.loaded.nul) {
            EXPECT_EQ(loaded.nul->offset, file.loaded.nul->offset);
            EXPECT_EQ(loaded.nul->leftOut, file.loaded.nul->leftOut);
        }
        // Builds a fresh index from the finished text, to hold against the one made while the
        // pieces came in.
        const report::LineList reindexed(list.text(), list.encoding());
        ASSERT_EQ(list.count(), reindexed.count());
        for (std::size_t i = 0; i < list.count(); ++i) {
            ASSERT_EQ(list.fullLine(i), reindexed.fullLine(i)) << "line " << i;
        }
    }
}

TEST(Encoding, CapacityCountsTheTextAsLoaded) {
    // Six UTF-16 bytes after the mark are three bytes of text.
    TempDir dir;
    const std::string path = dir.write("r.rpt", kLEMark + utf16(u"abc", false));
    report::LineList l("keep");
    // The limit is inclusive: three bytes of text are refused at 2, which leaves "keep" in place,
    // and accepted at 3.
    EXPECT_FAILS(l.loadFromFile(path, 2), InvalidOperation);
    EXPECT_EQ(l.text(), "keep");
    l.loadFromFile(path, 3);
    EXPECT_EQ(l.text(), "abc");
}

TEST(Encoding, PrefixesCountCharacters) {
    struct Case {
        std::string line;
        std::size_t chars;
        report::Encoding encoding;
        std::size_t bytes;
    };
    // A result never cuts a UTF-8 character: a and a four-byte character make 5 bytes for 2
    // characters. In Windows-1252 characters are bytes, and a line shorter than asked for gives
    // its whole length.
    const std::vector<Case> cases = {
        {"abcdef", 3, report::Encoding::Windows1252, 3},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, report::Encoding::Windows1252, 2},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, report::Encoding::Utf8, 4},
        {"a\xF0\x9D\x84\x9E"
         "b",
         2, report::Encoding::Utf8, 5},
        {"ab", 5, report::Encoding::Utf8, 2},
        {"\xC3\xA9", 1, report::Encoding::Utf8, 2},
        {"\xC3\xA9", 0, report::Encoding::Utf8, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report::prefixBytes(c.line, c.chars, c.encoding), c.bytes) << c.line;
    }
}

TEST(Encoding, NamesOfTheEncodings) {
    // Guess is left out because it is no encoding that can be named; "guess" is among the refused
    // names below, as is "utf-16", which does not say the byte order.
    for (const Reading r :
         {Reading::Utf8, Reading::Windows1252, Reading::Utf16LE, Reading::Utf16BE}) {
        EXPECT_EQ(report::readingNamed(report::nameOf(r)), r);
    }
    EXPECT_EQ(report::readingNamed("UTF-8"), Reading::Utf8);
    for (const char* bad : {"", "utf8", "latin1", "utf-16", "guess"}) {
        EXPECT_FALSE(report::readingNamed(bad)) << bad;
    }
}
