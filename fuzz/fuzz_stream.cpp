// The page made as the report is read against the page of the report loaded: byte for
// byte alike, and read alike (encoding, why, a NUL's place), plain and with a marked
// heading's copies or the finder's furniture removed on the lines where they lie; and the
// plain page of the same bytes coming once, through a stream, alike too. The first byte
// chooses the reading and what goes; the rest is the report file.

#include "FuzzCommon.h"
#include "report/DeleteHeaders.h"
#include "report/FindHeading.h"
#include "support/StreamedPage.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A file in memory, closed when it goes; its path names it for opening.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz", MFD_CLOEXEC)) { FUZZ_CHECK(fd_ >= 0); }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    std::string bytes() const {
        std::string out(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
        FUZZ_CHECK(::pread(fd_, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size()));
        return out;
    }

  private:
    int fd_;
};

// The page of a report written by `write`, in memory.
std::string pageIn(const PageWrite& write) {
    MemoryFile page;
    const std::string name = "page";
    sys::BlockWriter out(page.fd(), name);
    write(out);
    out.flush();
    return page.bytes();
}

// The report's bytes coming once, through a stream, as a pipe hands them over: its plain
// page as it comes, or (UTF-16) loaded with what the stream read first.
void checkComingOnce(std::string_view bytes, report::Reading reading, const BothWays& both) {
    int fds[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(fds[1], bytes.data() + at,
                                     std::min<std::size_t>(4096, bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string readAlready;
    auto stream = report::ReportStream::openStream(
        fds[0], "stream", report::LineList::kDefaultCapacity, reading, readAlready);
    if (stream) {
        FUZZ_CHECK(pageIn([&](sys::BlockWriter& out) { stream->writeClassicPage(out); }) ==
                   both.loadedPage);
        FUZZ_CHECK(sameReading(stream->loaded(), both.loaded));
        FUZZ_CHECK(stream->title(report::LineList()) == both.loadedTitle);
    } else {
        report::LineList loaded;
        loaded.loadFromFd(fds[0], "stream", report::LineList::kDefaultCapacity, reading,
                          readAlready);
        FUZZ_CHECK(classicPage(loaded) == both.loadedPage);
    }
    ::close(fds[0]);
    writer.join();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::string_view bytes = asView(data + 1, size - 1);
    MemoryFile report;
    FUZZ_CHECK(::write(report.fd(), bytes.data(), bytes.size()) ==
               static_cast<ssize_t>(bytes.size()));

    const report::Reading readings[] = {report::Reading::Guess, report::Reading::Windows1252,
                                        report::Reading::Utf8, report::Reading::Guess};
    const report::Reading reading = readings[choice & 3];
    RemovalOf removalOf;
    if (const std::size_t h = (choice >> 2) & 3; h > 0) {
        const auto runs = (choice & 0x10) != 0 ? report::Runs::Once : report::Runs::UntilNoneLeft;
        removalOf = [h, runs](const report::LineList& rep) {
            return rep.count() < h ? report::Removal()
                                   : report::FindCopies(rep, rep.slice(0, h), runs);
        };
    } else if ((choice & 0x10) != 0) {
        removalOf = [](const report::LineList& rep) {
            const auto heading = report::FindHeading(rep);
            return heading ? report::RemovalOf(rep, *heading) : report::Removal();
        };
    }
    const BothWays both = pageBothWays(report.path(), reading, removalOf, pageIn);
    if (both.streamedPage) {
        FUZZ_CHECK(*both.streamedPage == both.loadedPage);
        FUZZ_CHECK(sameReading(both.streamed, both.loaded));
        FUZZ_CHECK(both.streamedTitle == both.loadedTitle);
    } else {
        // Only a UTF-16 report, or one with a lone CR to remove lines from, is loaded
        // instead.
        const bool utf16 = both.loaded.read == report::Reading::Utf16LE ||
                           both.loaded.read == report::Reading::Utf16BE;
        FUZZ_CHECK(utf16 || removalOf);
    }
    if (!removalOf) {
        checkComingOnce(bytes, reading, both);
    }
    return 0;
}
