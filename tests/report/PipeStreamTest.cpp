// A report that comes once, through a pipe, made into its classic page as it comes: the
// page, the reading, the title and the refusals are loading's for the same bytes through a
// pipe.

#include "report/Page.h"
#include "report/ReportStream.h"
#include "support/PageModel.h"
#include "support/StreamedPage.h"
#include "system/Errors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using report::Reading;

// The read end of a pipe that `bytes` arrive in, a few KiB at a time, as a writer hands
// them over; closed with it.
class Piped {
  public:
    // The writer thread reads bytes_ through this, so it starts last, once bytes_ and read_ are
    // set, and the object can be neither copied nor moved while it runs. With empty bytes nothing
    // is written and the reader meets the end at once.
    explicit Piped(std::string bytes) : bytes_(std::move(bytes)) {
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("no pipe");
        }
        read_ = fds[0];
        writer_ = std::thread([this, to = fds[1]] {
            for (std::size_t at = 0; at < bytes_.size(); at += 4096) {
                // The last piece is what is left: 5000 bytes go as 4096 and then 904.
                const std::size_t n = std::min<std::size_t>(4096, bytes_.size() - at);
                if (::write(to, bytes_.data() + at, n) != static_cast<ssize_t>(n)) {
                    break; // the reader stopped reading
                }
            }
            ::close(to);
        });
    }
    // The read end is closed before the join: a writer blocked on a full pipe that is no longer
    // emptied would otherwise never return, and the join would wait for ever.
    ~Piped() {
        ::close(read_);
        writer_.join();
    }
    Piped(const Piped&) = delete;
    Piped& operator=(const Piped&) = delete;
    int fd() const { return read_; }

  private:
    std::string bytes_;
    int read_ = -1;
    std::thread writer_;
};

// Collects the classic page the stream writes into a pipe. What writeClassicPage or flush throws
// reaches the caller only after the reader thread has ended, so a test can catch a refusal as if
// there were no second thread.
std::string pageOf(report::ReportStream& stream) {
    std::string page;
    int fds[2];
    if (::pipe(fds) != 0) {
        throw std::runtime_error("no pipe");
    }
    // Read back as it is written, so that no page is held up by a full pipe.
    std::thread reader([&page, from = fds[0]] {
        char block[65536];
        for (ssize_t n; (n = ::read(from, block, sizeof block)) > 0;) {
            page.append(block, static_cast<std::size_t>(n));
        }
        ::close(from);
    });
    {
        sys::BlockWriter to(fds[1], "page");
        try {
            stream.writeClassicPage(to);
            to.flush();
        } catch (...) {
            ::close(fds[1]);
            // The write end is closed first because the reader's loop runs until read meets the
            // end of the pipe or fails. Leaving without the join would destroy a joinable
            // std::thread, which ends the program.
            reader.join();
            throw;
        }
    }
    ::close(fds[1]);
    // The reader appends to page through a reference, so the page is whole only after this join.
    reader.join();
    return page;
}

// 262144 bytes. The long cases are measured by it: kBlock - 1 letters followed by CR LF put the CR
// at offset 262143 and the LF at 262144, on either side of the boundary, and a two-byte letter is
// split the same way.
const std::size_t kBlock = std::size_t{256} << 10;

// Loading serves as the reference. Each case goes through one pipe into a LineList and through a
// second into a stream, as a pipe's bytes can be read only once.
TEST(PipeStream, ThePageIsTheLoadedReportsInEveryReading) {
    const struct {
        const char* name;
        // Cases with a NUL give a length or add the character by itself, since a string made from
        // a bare literal stops at its first NUL. One literal is split before caf because a hex
        // escape takes in the hex digits that follow it.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one byte", "A"},
        {"breaks of every kind", "A\nB\r\nC\rD\r"},
        {"markup", "a&b<c>d \"q\"\n"},
        {"title after blank lines", "  \r\n\t\n\r  Corvane 10K  \r\nrow\n"},
        {"a title line longer than a title reads", std::string(5000, 'T') + "\nrow\n"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF"
                                  "caf\xC3\xA9\n"},
        {"a byte-order mark alone", "\xEF\xBB\xBF"},
        {"the first letter among the first bytes", "\xC3\xA9t\xC3\xA9\n"},
        {"valid UTF-8 late", std::string(3 * kBlock + 5, 'a') + "Zo\xC3\xAB\n" +
                                 std::string(2 * kBlock, 'b') + "\xF0\x9F\x8F\x81"},
        {"Windows-1252 found wrong past several blocks",
         "\xC3\xA9\n" + std::string(2 * kBlock + 7, 'c') + "caf\xE9\n"},
        {"letter cut short at the end", "ab\xC3"},
        {"CR last in a block", std::string(kBlock - 1, 'a') + "\r\nb\r"},
        {"letter across a block", std::string(kBlock - 1, 'a') + "\xC3\xA9\n"},
        {"NUL ends the text", std::string("head\nx\0y\nz", 10)},
        {"NUL first", std::string("\0abc", 4)},
        {"NUL after a guess, far on",
         "\xC3\xA9" + std::string(kBlock, 'n') + '\0' + std::string(3 * kBlock, 't')},
    };
    for (const auto& c : cases) {
        for (const Reading reading : {Reading::Guess, Reading::Windows1252, Reading::Utf8}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::string(report::nameOf(reading)));
            report::LineList loaded;
            report::Loaded loadedReading;
            {
                const Piped pipe(c.bytes);
                loadedReading = loaded.loadFromFd(pipe.fd(), "pipe",
                                                  report::LineList::kDefaultCapacity, reading);
            }
            const Piped pipe(c.bytes);
            std::string readAlready;
            auto stream = report::ReportStream::openStream(
                pipe.fd(), "pipe", report::LineList::kDefaultCapacity, reading, readAlready);
            ASSERT_TRUE(stream);
            EXPECT_EQ(readAlready, "");
            // The page is written before the readings are compared, since a guess can hang on a
            // byte far on: in one case the E9 that is not valid UTF-8 stands at offset 524301,
            // after 3 + 524295 + 3 bytes.
            EXPECT_EQ(pageOf(*stream), classicPage(loaded));
            EXPECT_TRUE(sameReading(stream->loaded(), loadedReading));
            EXPECT_EQ(stream->title(report::LineList()),
                      report::PageTitle(report::LineList(), loaded));
            EXPECT_FALSE(stream->index()); // never held whole
        }
    }
}

TEST(PipeStream, UTF16IsLoadedWithTheBytesTheStreamReadFirst) {
    const std::string bytes("\xFF\xFE"
                            "A\0\n\0B\0",
                            8);
    const Piped pipe(bytes);
    std::string readAlready;
    EXPECT_FALSE(report::ReportStream::openStream(
        pipe.fd(), "pipe", report::LineList::kDefaultCapacity, Reading::Guess, readAlready));
    // Three of the eight bytes had left the pipe before the stream declined: the mark FF FE and
    // the A. They cannot be put back, so loadFromFd is handed them and goes on with the other
    // five.
    EXPECT_EQ(readAlready, bytes.substr(0, 3));
    report::LineList loaded;
    const report::Loaded r = loaded.loadFromFd(
        pipe.fd(), "pipe", report::LineList::kDefaultCapacity, Reading::Guess, readAlready);
    EXPECT_EQ(r.read, Reading::Utf16LE);
    EXPECT_EQ(loaded.text(), "A\r\nB");
}

// The text as loading counts it, its breaks made CR LF: a pipe's page fails as loading
// does where its text passes the capacity, and not a byte before.
TEST(PipeStream, ATextPastTheCapacityIsRefusedAsLoadingRefusesIt) {
    const std::size_t capacity = 1000;
    for (const std::string& br : {std::string("\n"), std::string("\r\n"), std::string("\r")}) {
        // 1000 / 3 gives 333 rows, which come to 999 characters and fit; one more makes 1002. With
        // a one-byte break those 334 rows are only 668 bytes in the pipe, so a count of raw bytes
        // would let them through.
        const std::size_t rows = capacity / (1 + 2); // a letter and its break, made CR LF
        for (const std::size_t count : {rows, rows + 1}) {
            std::string bytes;
            for (std::size_t i = 0; i < count; ++i) {
                bytes += "x" + br;
            }
            SCOPED_TRACE(std::to_string(count) + " rows, break of " + std::to_string(br.size()));
            std::string loadingSays;
            {
                const Piped pipe(bytes);
                report::LineList loaded;
                try {
                    loaded.loadFromFd(pipe.fd(), "pipe", capacity, Reading::Guess);
                } catch (const sys::ReportError& e) {
                    loadingSays = e.what();
                }
            }
            const Piped pipe(bytes);
            std::string readAlready;
            auto stream = report::ReportStream::openStream(pipe.fd(), "pipe", capacity,
                                                           Reading::Guess, readAlready);
            // Opening succeeds even for the text that is too long; the refusal comes while the
            // page is written.
            ASSERT_TRUE(stream);
            std::string streamSays;
            try {
                pageOf(*stream);
            } catch (const sys::ReportError& e) {
                EXPECT_EQ(e.kind(), sys::ReportError::Kind::InvalidOperation);
                streamSays = e.what();
            }
            EXPECT_EQ(streamSays, loadingSays);
            // Equal messages would also be found if neither side ever failed, so this pins the
            // failure to the 334 rows.
            EXPECT_EQ(loadingSays.empty(), count == rows);
        }
    }
}

// A stream without end past its NUL is counted only so far, and the count says it is a
// floor.
TEST(PipeStream, AStreamWithoutEndPastANulIsCountedOnlySoFar) {
    int fds[2];
    // A socket pair in place of a pipe lets the writer pass MSG_NOSIGNAL, so that sending after
    // the reader has closed returns an error instead of raising SIGPIPE.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const std::string bytes = std::string("ab\0", 3) + std::string(std::size_t{8} << 20, 'z');
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fds[1], bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) {
                break; // the reader stopped counting
            }
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string readAlready;
    auto stream =
        report::ReportStream::openStream(fds[0], "endless", 1000, Reading::Guess, readAlready);
    ASSERT_TRUE(stream);
    EXPECT_EQ(pageOf(*stream), classicPage(report::LineList("ab")));
    ::close(fds[0]);
    // Joined only after the read end is closed, since the writer may be blocked with megabytes
    // unsent.
    writer.join();
    const report::Loaded& loaded = stream->loaded();
    ASSERT_TRUE(loaded.nul);
    EXPECT_EQ(loaded.nul->offset, 2u);
    EXPECT_TRUE(loaded.nul->atLeast);
    EXPECT_GE(loaded.nul->leftOut, 1000u);
    // The input holds 8388611 bytes, 8388609 of them from the NUL on; a smaller count shows that
    // counting stopped before the end.
    EXPECT_LT(loaded.nul->leftOut, bytes.size() - 2);
}

} // namespace
