#pragma once

#include "cli/Publish.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

// What publishing to a server needs of libcurl and libssh, in a module of its own that
// rpt2html loads only when it publishes: a conversion never pays for loading them.

namespace cli {

// Why one page did not arrive.
struct PublishFailure {
    std::string reason;
    // The server could not be reached or would not let us in: every page waits alike.
    bool connection = false;
    // Trying again the same way will not help (a key, a password, a folder to fix).
    bool permanent = false;
};

// Puts pages in the target's folder.
class Transport {
  public:
    virtual ~Transport() = default;
    // Puts `bytes` as the file `name` of the target's folder, whole or not at all. Throws
    // PublishFailure.
    virtual void put(const std::string& name, const std::string& bytes) = 0;
};

// The name a page is uploaded under before it is renamed over the old one: in the same
// folder (a rename never crosses file systems), hidden from most listings.
inline std::string temporaryName(const std::string& name) {
    return "." + name + ".part";
}

// Tells the user what they should know and publishing goes on regardless.
using Warn = std::function<void(const std::string& message)>;

// The module's part: reading a --publish URL, and a transport to a server (FTP, FTPS, SFTP).
struct RemoteLibrary {
    std::variant<PublishTarget, std::string> (*parseUrl)(const std::string& url);
    std::unique_ptr<Transport> (*connect)(const PublishTarget& target,
                                          const PublishOptions& options, Warn warn);
};

// The module's one entry, looked up by this name.
inline constexpr const char* kRemoteLibraryEntry = "talvoraRemoteLibrary";
using RemoteLibraryEntry = const RemoteLibrary* (*)();

} // namespace cli
