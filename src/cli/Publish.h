#pragma once

#include "cli/Console.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace cli {

// Where --publish puts the pages: a folder on a server, or a mounted share.
struct PublishTarget {
    enum class Kind { File, Ftp, Sftp };
    Kind kind = Kind::File;
    std::string url;    // as given, ending in "/"
    std::string host;   // for messages; empty for a share
    std::string user;   // empty: the server's default (the netrc's, or the local user)
    unsigned port = 0;  // 0: the scheme's
    std::string folder; // the folder's path on the server, ending in "/"
};

// The target a --publish URL names, or why it is refused (a password in it, an unknown
// scheme, a query).
std::variant<PublishTarget, std::string> parsePublishUrl(const std::string& url);

// Why --publish cannot run in this build, as a usage error says it; nothing where it can.
std::optional<std::string> publishUnavailable();

struct PublishOptions {
    // Another netrc than ~/.netrc for FTP's user and password.
    std::optional<std::string> netrcFile;
    // A line for each page that arrived (the watch's habit); failures are always told.
    bool tellArrivals = false;
    // Without the watch a page is given up after a few tries; with it, never.
    bool keepTrying = false;
};

// Puts pages on the target on a thread of its own, so that converting never waits for the
// server. A page goes up under a temporary name in its folder and is then renamed over the
// old one, so a reader gets the old page or the new one, never part of one. A failed page
// is told (host, page, reason) and tried again after growing waits, and at once when it is
// asked for again.
class Publisher {
  public:
    Publisher(PublishTarget target, PublishOptions options, Console& console);
    ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // Asks for the page at `localPath` to be put under its file name; the page is read
    // when its turn comes, so a page asked for twice before it went goes once, as it then is.
    void put(const std::string& localPath);
    // Waits until every page asked for has arrived or been given up; true when all arrived.
    bool finish();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace cli
