#include "system/Paths.h"
#include "system/DeviceNames.h"

namespace sys {

namespace {

bool isSeparator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How much of path is its drive ("C:"); 0 where there is none.
std::size_t driveLength(std::string_view path, PathStyle style) {
    return style == PathStyle::Windows && path.size() >= 2 && isLetter(path[0]) && path[1] == ':'
               ? 2
               : 0;
}

} // namespace

std::size_t fileNameStart(std::string_view path, PathStyle style) {
    // Stops at the drive, so "C:week12.rpt" gives 2; a path ending in a separator gives its whole
    // length, an empty name.
    for (std::size_t i = path.size(); i > driveLength(path, style); --i) {
        if (isSeparator(path[i - 1], style)) {
            return i;
        }
    }
    return driveLength(path, style);
}

std::string folderOf(std::string_view path, PathStyle style) {
    const std::size_t drive = driveLength(path, style);
    std::size_t end = fileNameStart(path, style);
    if (end == drive) {
        return drive > 0 ? std::string(path.substr(0, drive)) : ".";
    }
    // The separator goes, unless it is the root's: "/", "C:\".
    const std::size_t root = drive + 1;
    // Runs of separators go too: "a//b" starts with end at 3 and comes down to 1, "a", while "/x"
    // already stands at the root.
    while (end > root && isSeparator(path[end - 1], style)) {
        --end;
    }
    return std::string(path.substr(0, end));
}

std::string inFolder(std::string_view folder, std::string_view name, PathStyle style) {
    std::string path(folder);
    // "C:" plus "a.rpt" must stay "C:a.rpt", relative to the drive's current folder; a separator
    // would make it the drive's root.
    const bool bareDrive =
        style == PathStyle::Windows && driveLength(folder, style) == folder.size();
    if (!path.empty() && !bareDrive && !isSeparator(path.back(), style)) {
        // The folder's own separator, where it has one kind only ("out/web" stays "/").
        const bool backslash =
            style == PathStyle::Windows && (folder.find('\\') != std::string_view::npos ||
                                            folder.find('/') == std::string_view::npos);
        path += backslash ? '\\' : '/';
    }
    return path.append(name);
}

std::string DefaultPageName(std::string_view path, PathStyle style) {
    const std::size_t nameStart = fileNameStart(path, style);
    // Windows drops a name's trailing dots and spaces ("keep.rpt." is the file keep.rpt),
    // but for a path taken literally ("\\?\").
    if (style == PathStyle::Windows && !path.starts_with("\\\\?\\")) {
        const std::size_t end = path.find_last_not_of(". ");
        // A name of dots and spaces alone is left whole, so the trimming never reaches into the
        // folder.
        if (end != std::string_view::npos && end >= nameStart) {
            path = path.substr(0, end + 1);
        }
    }
    const std::size_t dot = path.rfind('.');
    std::string name(path);
    // A dot in the folder or at the name's start does not count: "a.b/week12" gives
    // "a.b/week12.html" and ".rpt" gives ".rpt.html".
    if (dot != std::string_view::npos && dot > nameStart) {
        name.resize(dot + 1);
    } else if (!path.empty() && nameStart < path.size()) {
        name += '.';
    }
    return name + "html";
}

std::string deviceNamed(std::string_view path, PathStyle style) {
    if (style != PathStyle::Windows || path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
        return {};
    }
    // The name up to its first dot or colon, without the spaces before it: Windows reads
    // "CON.rpt", "con .txt" and "Con:" as the device.
    std::string_view name = path.substr(fileNameStart(path, style));
    name = name.substr(0, name.find_first_of(".:"));
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    static constexpr std::string_view kDevices[] = {"CON", "PRN",    "AUX",
                                                    "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : kDevices) {
        if (upper == device) {
            return upper;
        }
    }
    const bool numbered = upper.size() == 4 &&
                          (upper.starts_with("COM") || upper.starts_with("LPT")) &&
                          upper[3] >= '1' && upper[3] <= '9';
    return numbered ? upper : std::string();
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string bytes = path.u8string();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace sys
