/*
 * Saves LineLists to real files and checks content, permission bits and the number of folder
 * entries afterwards. The entry count is what reveals a leftover temporary file, on success and on
 * failure alike. Some tests change the process's umask, signal handling or file size limit, and
 * put these back before they end.
 */
#include "FileIo.h"
#include "Errors.h"
#include "LineList.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using report::LineList;

namespace {

mode_t modeOf(const std::string& path) {
    // Zeroed first, so a path that cannot be examined gives mode 0 and not leftover memory.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Drops the file type bits and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

std::size_t entriesIn(const TempDir& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++n;
    }
    return n;
}

// The umask belongs to the whole process, so it is restored on leaving the scope, even when a save
// throws.
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

} // namespace

TEST(Save, NewPageGetsThePlainCreateMode) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        UmaskGuard guard(mask);
        TempDir dir;
        LineList("page\r\n").saveToFile(dir.file("p.html"));
        // For mask 022 this is 0666 & ~022 = 0644; for 077 it is 0600.
        EXPECT_EQ(modeOf(dir.file("p.html")), 0666 & ~mask);
        EXPECT_EQ(readFile(dir.file("p.html")), "page\r\n");
        EXPECT_EQ(entriesIn(dir), 1u) << "a temporary file was left behind";
    }
}

TEST(Save, ReplacedPageKeepsItsModeAndLinksStayLinks) {
    TempDir dir;
    const std::string page = dir.write("p.html", "old");
    ::chmod(page.c_str(), 0640);
    LineList("new").saveToFile(page);
    EXPECT_EQ(readFile(page), "new");
    EXPECT_EQ(modeOf(page), 0640u);

    // The target is relative and resolves from the link's own folder, so it names the page written
    // above.
    std::filesystem::create_symlink("p.html", dir.file("link.html"));
    LineList("through").saveToFile(dir.file("link.html"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.html")));
    EXPECT_EQ(readFile(page), "through");
}

TEST(Save, FailuresNameTheFileAndLeaveEverythingAsItWas) {
    TempDir dir;
    const std::string existing = dir.write("p.html", "old page");
    // Permission bits do not stop root, so the unwritable places are ones no one can
    // write: a folder that is really a file, and a file system that takes no new files.
    const std::vector<std::string> uncreatable = {
        dir.file("no/such/folder/p.html"),
        dir.path().string(), // a folder, not a file
        existing + "/p.html",
        "/proc/talvora-page.html",
    };
    for (const auto& target : uncreatable) {
        try {
            LineList("x").saveToFile(target);
            FAIL() << "no error for " << target;
        } catch (const report::EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
    // With false as the second argument an existing file is an error, not something to replace.
    EXPECT_THROW(LineList("x").saveToFile(existing, false), report::EFCreateError);
    EXPECT_EQ(readFile(existing), "old page");
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(Save, AWriteThatStopsShortKeepsTheOldPage) {
    TempDir dir;
    const std::string page = dir.write("p.html", "old page");
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    std::string message;
    // The outcome is only noted here and checked further down, so the limit and the signal handler
    // are restored before any check runs.
    try {
        LineList(std::string(100000, 'x')).saveToFile(page);
    } catch (const report::EWriteError& e) {
        threw = true;
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(readFile(page), "old page");
    EXPECT_EQ(entriesIn(dir), 1u) << "the half-written file was left behind";
}

TEST(Save, WritingToAFullDeviceIsAWriteError) {
    // Linux lets this device be opened for writing but fails each write as if the disk were full.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_THROW(LineList("x\r\n").writeToFd(fd, "full"), report::EWriteError);
    ::close(fd);
}
