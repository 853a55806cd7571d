// Where pages cannot be published: the Windows build, for which no FTP or SSH library is
// built here.
#include "cli/Publish.h"

namespace cli {

std::variant<PublishTarget, std::string> parsePublishUrl(const std::string& url) {
    return url + ": --publish is not available on Windows";
}

std::optional<std::string> publishUnavailable() {
    return "--publish is not available on Windows; copy the pages with the site's own tool";
}

class Publisher::Impl {};

Publisher::Publisher(PublishTarget, PublishOptions, Console&) {}

Publisher::~Publisher() = default;

void Publisher::put(const std::string&) {}

bool Publisher::finish() {
    return false;
}

} // namespace cli
