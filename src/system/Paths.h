#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sys {

// How the system spells a path. On Windows both "\" and "/" separate folders, and a path
// may start with a drive ("C:") or a server's share ("\\server\share"); elsewhere only
// "/" does, and a backslash is an ordinary character of a file's name.
enum class PathStyle { Posix, Windows };

// The style of the system the program runs on.
PathStyle nativePathStyle();

// path as the file system compares names: on Windows in one letter case (week12.html and
// WEEK12.HTML are one file there), elsewhere as it stands.
std::string nameCaseFolded(std::string_view path);

// Where the file's own name starts in path: after its last separator, or after a drive
// that no separator follows ("C:week12.rpt").
std::size_t fileNameStart(std::string_view path, PathStyle style = nativePathStyle());

// The folder that holds path's file as a path to open: "." when path names none, the root
// (or the drive's root) kept whole.
std::string folderOf(std::string_view path, PathStyle style = nativePathStyle());

// name in folder, with one separator between them: on Windows "\" unless the folder
// spells its own with "/" only.
std::string inFolder(std::string_view folder, std::string_view name,
                     PathStyle style = nativePathStyle());

// The page name proposed for a report: the file name's extension replaced by "html",
// or ".html" added when the name has none (a leading dot starts no extension).
// The folder part never changes. The empty path gives "html". Folders are split as the
// system spells them (C:\races\week12.rpt gives C:\races\week12.html on Windows).
std::string DefaultPageName(std::string_view path, PathStyle style = nativePathStyle());

// The program keeps paths as UTF-8 bytes; std::filesystem on Windows would read a plain
// string in the system's code page, so every path crosses over through these.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

} // namespace sys
