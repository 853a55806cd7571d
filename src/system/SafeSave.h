#pragma once

#include "system/BlockWriter.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Whether saving a page to `page` would overwrite the file `report` (the same name, a
// link to it, another name of it): the page must never cost the report its only copy.
bool PageWouldReplaceReport(const std::string& page, const std::string& report);
// The same for a report read from the open descriptor `fd` (standard input).
bool PageWouldReplaceInput(const std::string& page, int fd);

// Which file a path names, for telling two names of one file apart; nothing when the
// file does not exist.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& path);

// Whether something exists at path, its links followed: a page without -f must not
// take its place.
bool fileExists(const std::string& path);

// Replaces (or creates) the file at path with data so that a failure at any point
// leaves the old file as it was and no partial file behind; where the file system
// allows, the page is an unnamed file until complete, so even a killed run leaves
// nothing. A new file gets the mode a plain create gives (0666 less the umask); a
// replaced file keeps its mode. A symbolic link stays a link: the file it names is
// replaced, but only where following it is safe; a link in a world-writable sticky
// folder (such as /tmp) that belongs neither to the user nor to the folder's owner is
// refused, as the kernel's protected_symlinks rule would. With replace false an existing
// file is never replaced, not even one that appears while the page is written. On
// Windows the page is written under a temporary name in its folder, flushed and moved
// over (MoveFileExW), so that a failure leaves the old file whole; a killed run may leave
// the temporary file there. Throws EFCreateError or EWriteError.
void writeFileAtomically(const std::string& path, std::string_view data, bool replace = true);
// The same for a page written piece by piece: `write` puts its bytes into the writer.
void writeFileAtomically(const std::string& path, const std::function<void(BlockWriter&)>& write,
                         bool replace = true);

// Makes the names in a folder durable: a failure is not reported, as the files
// themselves are on disk by then.
void syncFolder(const std::string& folder);

} // namespace sys
