// Splitting paths as each system spells them; both styles are tested on every system.

#include "system/Paths.h"
#include "report/Page.h"
#include "system/DeviceNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sys::PathStyle;

// One path with the page name and the folder expected for it.
struct PathCase {
    std::string path;
    std::string page;   // DefaultPageName
    std::string folder; // folderOf
};

// The style is passed explicitly, so the system running the tests does not matter. The path is
// added to each failure, since the line number would be the same for every row.
void expectCases(const std::vector<PathCase>& cases, PathStyle style) {
    for (const auto& c : cases) {
        EXPECT_EQ(sys::DefaultPageName(c.path, style), c.page) << c.path;
        EXPECT_EQ(sys::folderOf(c.path, style), c.folder) << c.path;
    }
}

// Only a dot in the last name starts an extension: the one in "races.2003" stays, and ".rpt",
// which is all name, gets ".html" added. The folder of a file in the root keeps its backslash,
// because "C:" alone means the current folder of that drive.
TEST(Paths, WindowsFoldersDrivesAndShares) {
    expectCases(
        {
            {"C:\\races\\week12.rpt", "C:\\races\\week12.html", "C:\\races"},
            {"C:/races/week12.rpt", "C:/races/week12.html", "C:/races"},
            {"C:\\races.2003\\week12", "C:\\races.2003\\week12.html", "C:\\races.2003"},
            {"races\\2024.06\\week12.RPT", "races\\2024.06\\week12.html", "races\\2024.06"},
            {"C:\\week12.rpt", "C:\\week12.html", "C:\\"},
            {"C:week12.rpt", "C:week12.html", "C:"},
            {"C:.rpt", "C:.rpt.html", "C:"},
            {"\\\\timing-pc\\exports\\week12.rpt", "\\\\timing-pc\\exports\\week12.html",
             "\\\\timing-pc\\exports"},
            {"\\\\?\\C:\\races\\week12.rpt", "\\\\?\\C:\\races\\week12.html", "\\\\?\\C:\\races"},
            {"C:\\races\\.rpt", "C:\\races\\.rpt.html", "C:\\races"},
            {"Z:\\tmp\\R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA\\week12.rpt",
             "Z:\\tmp\\R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA\\week12.html",
             "Z:\\tmp\\R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA"},
            {"week12.rpt", "week12.html", "."},
            // The name Windows keeps: no trailing dots or spaces, but in a literal path.
            {"C:\\races\\keep.rpt.", "C:\\races\\keep.html", "C:\\races"},
            {"keep.rpt. .", "keep.html", "."},
            {"keep.", "keep.html", "."},
            {"\\\\?\\C:\\keep.rpt.", "\\\\?\\C:\\keep.rpt.html", "\\\\?\\C:"},
        },
        PathStyle::Windows);
}

// Without a slash the whole path is one name. In "race.2003\week12" the last dot therefore starts
// the extension "2003\week12", which gives "race.html" in the folder ".".
TEST(Paths, OnPosixABackslashIsPartOfTheName) {
    expectCases(
        {
            {"/race/week12.rpt", "/race/week12.html", "/race"},
            {"/week12.rpt", "/week12.html", "/"},
            {"race.2003\\week12", "race.html", "."},
            {"C:week12.rpt", "C:week12.html", "."},
            {"a\\b.c\\week12.rpt", "a\\b.c\\week12.html", "."},
            {"week12.rpt", "week12.html", "."},
        },
        PathStyle::Posix);
}

// A separator is added unless the folder ends in one. Under Windows it is a slash when the folder
// is spelled with slashes alone, as in "out/web", and otherwise a backslash. "C:" gets none, since
// a backslash would turn the drive's current folder into its root; an empty folder gives the bare
// name.
TEST(Paths, APageGoesIntoAFolder) {
    const struct {
        std::string folder;
        PathStyle style;
        std::string path;
    } cases[] = {
        {"pages", PathStyle::Posix, "pages/week12.html"},
        {"pages/", PathStyle::Posix, "pages/week12.html"},
        {"", PathStyle::Posix, "week12.html"},
        {"C:\\pages", PathStyle::Windows, "C:\\pages\\week12.html"},
        {"C:\\pages\\", PathStyle::Windows, "C:\\pages\\week12.html"},
        {"C:/pages/", PathStyle::Windows, "C:/pages/week12.html"},
        {"out/web", PathStyle::Windows, "out/web/week12.html"},
        {"C:\\season/out", PathStyle::Windows, "C:\\season/out\\week12.html"},
        {"C:", PathStyle::Windows, "C:week12.html"},
        {"pages\\", PathStyle::Posix, "pages\\/week12.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sys::inFolder(c.folder, "week12.html", c.style), c.path) << c.folder;
    }
}

// The last name is compared without regard to case, up to its first dot and without trailing
// spaces: "Nul.tar.gz" is NUL and "prn .txt" is PRN. The answer is in capitals, or empty for an
// ordinary file, as for "com10" or a device name that is merely a folder. A literal path,
// beginning with "\\?\", names a file even there.
TEST(Paths, WindowsDeviceNamesWhateverTheirFolderAndExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"aux.rpt", "AUX"},
        {"C:\\races\\CON.rpt", "CON"},
        {"con", "CON"},
        {"out/Nul.tar.gz", "NUL"},
        {"prn .txt", "PRN"},
        {"com1.rpt.", "COM1"},
        {"LPT9", "LPT9"},
        {"conin$", "CONIN$"},
        {"C:aux", "AUX"},
        // Names that are files.
        {"auxiliary.rpt", ""},
        {"com10", ""},
        {"aux\\week12.rpt", ""},
        {"x.con", ""},
        {"\\\\?\\C:\\aux.rpt", ""},
        {"", ""},
    };
    for (const auto& [path, device] : cases) {
        EXPECT_EQ(sys::deviceNamed(path, PathStyle::Windows), device) << path;
    }
    // The same name is an ordinary file under the POSIX style.
    EXPECT_EQ(sys::deviceNamed("aux.rpt", PathStyle::Posix), "");
}

TEST(Paths, UnicodeNamesCrossToTheFileSystemUnchanged) {
    // The "d" is written as \x64 because a hex escape takes in every hex digit after it, and a
    // plain d would be read as part of \xB3. The slash separates folders on Windows as well, so
    // parent_path works there too.
    const std::string name = "R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA/week12.rpt";
    EXPECT_EQ(sys::utf8Of(sys::pathFromUtf8(name)), name);
    EXPECT_EQ(sys::utf8Of(sys::pathFromUtf8(name).parent_path()),
              "R\xC3\xA9sultats-\xC5\x81\xC3\xB3\x64\xC5\xBA");
}

} // namespace
