// The file layer on Windows: saving a page safely, never replacing one unasked, names
// beyond the code page, and the system's own reasons.

#include "report/LineList.h"
#include "system/Descriptors.h"
#include "system/Errors.h"
#include "system/PendingFile.h"
#include "system/SafeSave.h"

#include "support/TempDir.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <windows.h>

namespace {

// Résultats-Łódź: letters that no single Windows code page holds together.
const std::string kFolder = "R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA";
const std::wstring kWideFolder = L"R\u00E9sultats-\u0141\u00F3d\u017A";

// Counts direct entries, subfolders included, without descending. A result of 1 after a save means
// the page is alone in its folder.
std::size_t filesIn(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

// Language 0 leaves the choice of language to the system, so expected reasons are looked up at run
// time and the tests don't depend on an English Windows.
std::string windowsMessage(DWORD error) {
    wchar_t text[512] = {};
    // Some system messages hold placeholders such as %1. No arguments are passed here, so inserts
    // must be ignored. On failure n is 0 and the result is an empty string.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, error, 0, text, 512, nullptr);
    std::wstring message(text, n);
    // System messages usually end in a full stop and a line break: "Not found.\r\n" becomes "Not
    // found". The empty check comes first because back() needs at least one character.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
        message.pop_back();
    }
    return sys::utf8Of(std::filesystem::path(message));
}

TEST(WindowsFiles, APageIsMovedIntoPlaceWholeAndNothingIsLeftBeside) {
    TempDir dir;
    const std::string page = dir.file("week12.html");
    sys::writeFileAtomically(page, "first");
    EXPECT_EQ(readFile(page), "first");
    sys::writeFileAtomically(page, "second, longer");
    EXPECT_EQ(readFile(page), "second, longer");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    // A page that fails as it is written leaves the old one whole, and no file beside it.
    EXPECT_THROW(sys::writeFileAtomically(page,
                                          [](sys::BlockWriter& out) {
                                              // With the flush ahead of the throw, the failure
                                              // comes after part of the page has been passed on,
                                              // not before any output.
                                              out.put("half a pa");
                                              out.flush();
                                              throw std::runtime_error("the disk went away");
                                          }),
                 std::runtime_error);
    EXPECT_EQ(readFile(page), "second, longer");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(WindowsFiles, WithoutReplaceAnExistingPageStays) {
    TempDir dir;
    const std::string page = dir.write("week12.html", "the old page");
    const auto refused = thrownBy(sys::ReportError::Kind::Create,
                                  [&] { sys::writeFileAtomically(page, "new", false); });
    // The assertion ends the test here if nothing was caught, so the lines below never dereference
    // an empty result.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), std::errc::file_exists);
    EXPECT_EQ(refused->path(), page);
    EXPECT_EQ(readFile(page), "the old page");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    // Not even a page that appears while this one is written.
    const std::string late = dir.file("week13.html");
    // Writing and finishing are separate calls, which lets the test create week13.html between
    // them. The name is still free at this point, so the refusal has to come from finish() itself.
    auto pending = sys::PendingFile::write(
        late, [](sys::BlockWriter& out) { out.put("new"); }, false);
    dir.write("week13.html", "written meanwhile");
    const auto moved = thrownBy(sys::ReportError::Kind::Create, [&] { pending.finish(); });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->code(), std::errc::file_exists);
    EXPECT_EQ(readFile(late), "written meanwhile");

    sys::writeFileAtomically(page, "new", true);
    EXPECT_EQ(readFile(page), "new");
}

TEST(WindowsFiles, NamesBeyondTheCodePageAreTheSystemsOwn) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / kWideFolder);
    const std::string folder = dir.file(kFolder);
    // Written and read back by the program's UTF-8 names, seen by the system as UTF-16.
    sys::writeFileAtomically(folder + "\\week12.html", "page");
    // The folder was made through its wide name and the page saved through the UTF-8 one. Finding
    // the page here shows that both names reach the same folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / kWideFolder / L"week12.html"));
    EXPECT_TRUE(sys::fileExists(folder + "/week12.html"));
    report::LineList l;
    l.loadFromFile(folder + "\\week12.html");
    EXPECT_EQ(l.text(), "page");
}

TEST(WindowsFiles, OneFileByAnyOfItsNames) {
    TempDir dir;
    const std::string report = dir.write("week12.rpt", "x\r\n");
    const std::string folder = sys::utf8Of(dir.path());
    // The spellings differ in letter case, in the separator and by a "." step, so a plain string
    // comparison with the report's path would miss them.
    for (const std::string& other :
         {folder + "\\WEEK12.RPT", folder + "/week12.rpt", folder + "\\.\\week12.rpt"}) {
        EXPECT_TRUE(sys::PageWouldReplaceReport(other, report)) << other;
    }
    // A different name in the same folder must not match, even though no such page exists yet.
    EXPECT_FALSE(sys::PageWouldReplaceReport(folder + "\\week12.html", report));
}

TEST(WindowsFiles, ErrorsCarryTheSystemsReason) {
    TempDir dir;
    const std::string missing = dir.file("missing.rpt");
    const auto opened =
        thrownBy(sys::ReportError::Kind::Open, [&] { sys::openForReading(missing); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->path(), missing);
    EXPECT_EQ(opened->reason(), windowsMessage(ERROR_FILE_NOT_FOUND));

    // Here the folder is missing, not just the file, so Windows gives a different error from the
    // one above. The path reported must still be the page that was asked for.
    const std::string nowhere = dir.file("no-such-folder\\week12.html");
    const auto created = thrownBy(sys::ReportError::Kind::Create,
                                  [&] { sys::writeFileAtomically(nowhere, "page"); });
    ASSERT_TRUE(created);
    EXPECT_EQ(created->path(), nowhere);
    EXPECT_EQ(created->reason(), windowsMessage(ERROR_PATH_NOT_FOUND));

    const auto folder = thrownBy(sys::ReportError::Kind::Open,
                                 [&] { report::LineList().loadFromFile(sys::utf8Of(dir.path())); });
    ASSERT_TRUE(folder);
    // This reason is fixed English text, not looked up through windowsMessage, so it stays the
    // same whatever the system's language.
    EXPECT_EQ(folder->reason(), "Is a directory");
}

} // namespace
