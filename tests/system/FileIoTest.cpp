/*
 * Holds the saving and loading of files to their promises on a real POSIX file system, each test
 * in a fresh temporary folder. A save must put the whole page in place or leave the old one
 * untouched with no stray file beside it, so the tests read the page back and count the folder's
 * entries. Failures are provoked with real causes, such as a full device, a size limit, a killed
 * process or a missing folder, and the kind, path, reason and message of the error are compared.
 * Tests that would upset the test process itself, by closing its descriptors or being killed, do
 * so in a forked child.
 */
#include "report/LineList.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/Throws.h"
#include "system/Descriptors.h"
#include "system/Errors.h"
#include "system/PendingFile.h"
#include "system/SafeSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using report::LineList;

namespace {

// Masks off the file type and keeps the permission, set-id and sticky bits. stat follows links, so
// a link gives its target's mode; if it fails, the zeroed struct gives 0.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Counts the folder's direct entries, hidden ones included but not "." and "..", so a leftover
// temporary file shows up as one too many.
std::size_t entriesIn(const TempDir& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++n;
    }
    return n;
}

// The mask belongs to the whole process, so it is put back on leaving the scope, even when a fatal
// assertion or an exception ends the test early.
class UmaskGuard {
  public:
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

  private:
    mode_t old_;
};

} // namespace

TEST(Save, NewPageGetsThePlainCreateMode) {
    // A page must get the mode a plain create would give: 0666 with mask 022 is 0644, with 077 it
    // is 0600, and with 002 it is 0664. A temporary file's private 0600 kept by mistake would pass
    // for 077 alone.
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        UmaskGuard guard(mask);
        TempDir dir;
        sys::writeFileAtomically(dir.file("p.html"), "page\r\n");
        EXPECT_EQ(modeOf(dir.file("p.html")), 0666 & ~mask);
        EXPECT_EQ(readFile(dir.file("p.html")), "page\r\n");
        EXPECT_EQ(entriesIn(dir), 1u) << "a temporary file was left behind";
    }
}

// Replacing a page by a new file would by itself bring a new mode, and replacing the name of a
// link would destroy the link; the old mode must be carried over and the link's target written
// instead.
TEST(Save, ReplacedPageKeepsItsModeAndLinksStayLinks) {
    TempDir dir;
    const std::string page = dir.write("p.html", "old");
    ::chmod(page.c_str(), 0640);
    sys::writeFileAtomically(page, "new");
    EXPECT_EQ(readFile(page), "new");
    EXPECT_EQ(modeOf(page), 0640u);

    // The link's target is relative and is resolved from the link's own folder, not from the
    // working directory of the test.
    std::filesystem::create_symlink("p.html", dir.file("link.html"));
    sys::writeFileAtomically(dir.file("link.html"), "through");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.html")));
    EXPECT_EQ(readFile(page), "through");
}

TEST(Save, FailuresNameTheFileGiveTheReasonAndLeaveEverythingAsItWas) {
    TempDir dir;
    const std::string existing = dir.write("p.html", "old page");
    // Permission bits do not stop root, so the unwritable places are ones no one can
    // write: a folder that is really a file, and a file system that takes no new files.
    struct Case {
        std::string target;
        int error; // 0: whatever the system says
    };
    const std::vector<Case> uncreatable = {
        {dir.file("no/such/folder/p.html"), ENOENT},
        {dir.path().string(), EISDIR}, // a folder, not a file
        {existing + "/p.html", ENOTDIR},
        {"/proc/talvora-page.html", 0},
    };
    // The message, the path and the target must agree: the error names the file the caller asked
    // for, not a temporary file or the folder where the trouble arose.
    for (const auto& c : uncreatable) {
        const auto e = thrownBy(sys::ReportError::Kind::Create,
                                [&] { sys::writeFileAtomically(c.target, "x"); });
        ASSERT_TRUE(e) << "no error for " << c.target;
        EXPECT_FALSE(e->reason().empty());
        EXPECT_EQ(std::string(e->what()), "Cannot create file " + c.target + ": " + e->reason());
        EXPECT_EQ(e->path(), c.target);
        EXPECT_TRUE(e->code()) << c.target;
        if (c.error != 0) {
            EXPECT_EQ(e->code(), sys::fromErrno(c.error)) << c.target;
        }
    }
    // With false as the last argument an existing page must not be replaced. The refusal comes as
    // a Create failure with the system's "file exists" code, so callers can tell it from other
    // causes.
    const auto refused = thrownBy(sys::ReportError::Kind::Create,
                                  [&] { sys::writeFileAtomically(existing, "x", false); });
    ASSERT_TRUE(refused) << "an existing page was replaced";
    EXPECT_EQ(refused->code(), std::errc::file_exists);
    EXPECT_EQ(std::string(refused->what()), "Cannot create file " + existing + ": File exists");
    EXPECT_EQ(readFile(existing), "old page");
    // One entry is the old page alone: none of the failed saves left anything in the folder.
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(Save, AKilledSaveLeavesNothingBehind) {
    TempDir dir;
    const std::string page = dir.file("p.html");
    {
        // Only an unnamed file is gone with the process that wrote it.
        const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe < 0) {
            GTEST_SKIP() << "this file system has no unnamed files";
        }
        ::close(probe);
    }
    // The kill comes after 100, 137, 174, 211 and 248 milliseconds, so that the attempts strike at
    // different points of a save.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 32 MiB makes each save long enough to be caught in the middle. The child saves in an
            // endless loop and ends by SIGKILL, which runs no destructors, so no cleanup code can
            // help it.
            const std::string big(32 << 20, 'x');
            for (;;) {
                sys::writeFileAtomically(page, big);
            }
        }
        ::usleep(static_cast<useconds_t>(100000 + attempt * 37000)); // mid-write, most likely
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The page itself may be there, from a save that finished, or not; any other name is a
        // leftover.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().string(), page) << "left behind by a killed save";
        }
    }
}

TEST(Save, FollowsALinkOnlyWhereThatIsSafe) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "links of other users need root";
    }
    TempDir dir;
    // Any user id other than root's serves here, since the test itself runs as root.
    const uid_t other = 65534;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    // A link is refused when three things meet: the folder is sticky, others may write in it, and
    // the link belongs neither to the user who saves nor to the folder's owner. The first row has
    // all three; each later row changes one of them, and the link is followed. In the last, 01755
    // is sticky but gives nobody except the owner write permission.
    const std::vector<Case> cases = {
        {"another user's link in a shared sticky folder", 01777, 0, other, false},
        {"the user's own link there", 01777, 0, 0, true},
        {"the folder owner's link", 01777, other, other, true},
        {"another user's link in a folder without the sticky bit", 0777, 0, other, true},
        {"another user's link in a sticky folder only its owner writes", 01755, 0, other, true},
    };
    for (const auto& c : cases) {
        const std::string folder = dir.file("shared");
        std::filesystem::create_directory(folder);
        const std::string target = dir.write("private", "secret");
        const std::string link = folder + "/page.html";
        std::filesystem::create_symlink(target, link);
        // lchown changes the owner of the link itself; chown would follow it and change the
        // target.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        // Both outcomes are checked: a followed link must change the target, a refused one must
        // leave "secret" in it. The row's flag is tested on either path, so a wrong outcome fails
        // whichever way it goes.
        try {
            sys::writeFileAtomically(link, "page");
            EXPECT_TRUE(c.followed) << c.name;
            EXPECT_EQ(readFile(target), "page") << c.name;
        } catch (const sys::ReportError& e) {
            EXPECT_EQ(e.kind(), sys::ReportError::Kind::Create) << c.name;
            EXPECT_FALSE(c.followed) << c.name;
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file " + link +
                          ": a symbolic link of another user's in a shared folder; not followed");
            EXPECT_EQ(readFile(target), "secret") << c.name;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        // The next row makes the folder and its link anew with other owners; the target outside it
        // is simply rewritten.
        std::filesystem::remove_all(folder);
    }
}

TEST(FileIo, StandardDescriptorsClosedAtStartAreMadeSafe) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The descriptors are closed in the child, so the test process keeps its own. Descriptor 1
    // stays open and must still be open afterwards.
    if (child == 0) {
        ::close(0);
        ::close(2);
        sys::secureStandardDescriptors();
        struct stat null {};
        struct stat in {};
        struct stat err {};
        // Comparing st_rdev tells whether 0 and 2 now refer to the same device as /dev/null. The
        // result travels back as the exit status, through _exit, so that the child runs none of
        // the exit handlers it inherited from the test program.
        const bool safe = ::stat("/dev/null", &null) == 0 && ::fstat(0, &in) == 0 &&
                          ::fstat(2, &err) == 0 && in.st_rdev == null.st_rdev &&
                          err.st_rdev == null.st_rdev && ::fcntl(1, F_GETFD) != -1;
        ::_exit(safe ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What counts is whether both names lead to the same file, not how they are spelled: a detour
// through "/./", a symbolic link and a hard link all do. Equal contents do not make the same file,
// and a page that does not exist yet can replace nothing.
TEST(FileIo, APageNeverReplacesItsReport) {
    TempDir dir;
    const std::string rpt = dir.write("r.rpt", "report");
    const std::string other = dir.write("o.rpt", "report");
    std::filesystem::create_symlink(rpt, dir.file("link.html"));
    std::filesystem::create_hard_link(rpt, dir.file("hard.html"));
    EXPECT_TRUE(sys::PageWouldReplaceReport(rpt, rpt));
    EXPECT_TRUE(sys::PageWouldReplaceReport(dir.path().string() + "/./r.rpt", rpt));
    EXPECT_TRUE(sys::PageWouldReplaceReport(dir.file("link.html"), rpt));
    EXPECT_TRUE(sys::PageWouldReplaceReport(dir.file("hard.html"), rpt));
    EXPECT_FALSE(sys::PageWouldReplaceReport(other, rpt));
    EXPECT_FALSE(sys::PageWouldReplaceReport(dir.file("new.html"), rpt));
}

TEST(Load, FailuresCarryTheFileAndTheReason) {
    TempDir dir;
    const std::string missing = dir.file("missing.rpt");
    const std::string big = dir.write("big.rpt", std::string(100, 'x'));
    // Reading a process's memory where nothing is mapped fails after the file opened.
    const std::string unreadable = "/proc/self/mem";
    using Kind = sys::ReportError::Kind;
    struct Case {
        std::string path;
        std::size_t capacity;
        Kind kind;
        std::string reason;
        std::string message;
    };
    // The last two rows load a file of 100 bytes with smaller limits; a capacity of 0 is a real
    // limit, not a sign for none.
    const std::vector<Case> cases = {
        {missing, LineList::kDefaultCapacity, Kind::Open, "No such file or directory",
         "Cannot open file " + missing + ": No such file or directory"},
        {dir.path().string(), LineList::kDefaultCapacity, Kind::Open, "Is a directory",
         "Cannot open file " + dir.path().string() + ": Is a directory"},
        {unreadable, LineList::kDefaultCapacity, Kind::Read, "Input/output error",
         "Cannot read file /proc/self/mem: Input/output error"},
        {big, 10, Kind::InvalidOperation, "the limit is 10 bytes",
         big + ": Text exceeds memo capacity: the limit is 10 bytes"},
        {big, 0, Kind::InvalidOperation, "the limit is 0 bytes",
         big + ": Text exceeds memo capacity: the limit is 0 bytes"},
    };
    for (const auto& c : cases) {
        // The list already holds text, to show that a failed load leaves the old contents alone.
        LineList l("kept");
        const auto e = thrownBy(c.kind, [&] { l.loadFromFile(c.path, c.capacity); });
        ASSERT_TRUE(e) << "no error for " << c.path;
        EXPECT_EQ(e->path(), c.path);
        EXPECT_EQ(e->reason(), c.reason);
        EXPECT_EQ(std::string(e->what()), c.message);
        EXPECT_EQ(l.text(), "kept");
    }
}

TEST(Save, AWriteThatStopsShortKeepsTheOldPage) {
    TempDir dir;
    const std::string page = dir.write("p.html", "old page");
    bool threw = false;
    std::string message;
    std::error_code error;
    try {
        // The page of 100000 bytes runs into the limit of 4096 partway through.
        const FileSizeLimit limit(4096);
        sys::writeFileAtomically(page, std::string(100000, 'x'));
    } catch (const sys::ReportError& e) {
        // Stays false for a failure of another kind, so that an error on creating the file does
        // not pass for a write error.
        threw = e.kind() == sys::ReportError::Kind::Write;
        message = e.what();
        error = e.code();
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(message, page + ": Stream write error: File too large");
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(readFile(page), "old page");
    EXPECT_EQ(entriesIn(dir), 1u) << "the half-written file was left behind";
}

TEST(Save, WritingToAFullDeviceIsAWriteError) {
    // /dev/full opens normally, but writing to it fails with "no space left", which gives a full
    // disk without filling one.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    try {
        // The last argument is merely the name to put into the error; nothing is opened by it.
        sys::writeAll(fd, "x\r\n", "standard output");
        ADD_FAILURE() << "no error";
    } catch (const sys::ReportError& e) {
        EXPECT_EQ(e.kind(), sys::ReportError::Kind::Write);
        EXPECT_EQ(e.path(), "standard output");
        EXPECT_EQ(e.reason(), "No space left on device");
    }
    ::close(fd);
}

TEST(Save, APageWrittenInPiecesArrivesWholeAndInOrder) {
    // Pieces smaller than a block gather; larger ones go straight, in steps.
    std::string expected;
    // The sizes mix tiny pieces, an empty one, an exact 256 KiB and one of 9 MiB, so that small
    // pieces stand both before and after large ones. A large piece written before the small ones
    // still gathered would break the order.
    const std::vector<std::size_t> sizes = {1, 3, 70000, 0, 300000, 9u << 20, 5, 262144, 2};
    TempDir dir;
    sys::writeFileAtomically(dir.file("p.html"), [&](sys::BlockWriter& out) {
        char fill = 'a';
        for (const std::size_t size : sizes) {
            // Each piece has its own letter, from a to i, so that swapped, lost or doubled pieces
            // change the text.
            const std::string piece(size, fill++);
            out.put(piece);
            expected += piece;
        }
    });
    // EXPECT_TRUE keeps a mismatch from printing about 10 MB of page.
    EXPECT_TRUE(readFile(dir.file("p.html")) == expected);
}

TEST(Save, TwoPagesWrittenAtOnceOnOneThreadStayApart) {
    // Each writer gathers its pieces in a buffer of its own.
    TempDir dir;
    sys::writeFileAtomically(dir.file("a.html"), [&](sys::BlockWriter& a) {
        a.put("a1 ");
        // The second page is begun and finished while the first still has text waiting; with a
        // shared buffer, "a1 " would end up in the wrong page.
        sys::writeFileAtomically(dir.file("b.html"), [](sys::BlockWriter& b) {
            b.put("b1 ");
            b.put("b2");
        });
        a.put("a2");
    });
    EXPECT_EQ(readFile(dir.file("a.html")), "a1 a2");
    EXPECT_EQ(readFile(dir.file("b.html")), "b1 b2");
}

TEST(Save, AWriterNamedByATemporaryNamesItsFileInAnError) {
    // The name outlives the text it was made from.
    TempDir dir;
    const sys::UniqueFd readOnly(::open(dir.file("r").c_str(), O_RDONLY | O_CREAT, 0600));
    ASSERT_TRUE(readOnly);
    // The name is joined in a temporary string that is gone after this line, so the writer has to
    // keep a copy for its later error message.
    sys::BlockWriter out(readOnly.get(), std::string("week") + "12.html");
    // Four bytes are only gathered here; the descriptor, open for reading alone, refuses them at
    // the flush.
    out.put("text");
    EXPECT_THROW_MSG(out.flush(), Write, "week12.html: Stream write error: Bad file descriptor");
}

TEST(Save, AWrittenPageIsInPlaceOnlyOnceFinished) {
    TempDir dir;
    const std::string old = dir.write("old.html", "old");
    // The inner lambda captures the text by value, since it is called after the parameter has gone
    // out of scope.
    const auto write = [](std::string text) {
        return [text](sys::BlockWriter& out) { out.put(text); };
    };
    {
        // Neither page is finished before the scope ends: the old file must keep its text, the new
        // name must not appear, and the destructors must leave nothing behind.
        auto unfinished = sys::PendingFile::write(old, write("never"));
        auto fresh = sys::PendingFile::write(dir.file("new.html"), write("lost"));
        EXPECT_EQ(readFile(old), "old");
        EXPECT_FALSE(std::filesystem::exists(dir.file("new.html")));
    }
    EXPECT_EQ(readFile(old), "old");
    EXPECT_EQ(entriesIn(dir), 1u) << "an unfinished page left a file behind";

    auto replacing = sys::PendingFile::write(old, write("new"));
    auto fresh = sys::PendingFile::write(dir.file("new.html"), write("fresh"));
    // Moving hands over the duty to finish. The emptied object lives on to the end of the test and
    // must not disturb the page that its successor put in place.
    auto moved = std::move(fresh);
    replacing.finish();
    moved.finish(false);
    sys::syncFolder(moved.folder());
    EXPECT_EQ(readFile(old), "new");
    EXPECT_EQ(readFile(dir.file("new.html")), "fresh");
    EXPECT_EQ(entriesIn(dir), 2u);
    // Not replacing: a page that appeared meanwhile stays.
    auto refused = sys::PendingFile::write(dir.file("late.html"), write("mine"), false);
    // The other page appears between the writing and the finish, so a check made when the writing
    // began would miss it; the refusal has to come from finish itself.
    dir.write("late.html", "theirs");
    EXPECT_FAILS(refused.finish(), Create);
    EXPECT_EQ(readFile(dir.file("late.html")), "theirs");
}
