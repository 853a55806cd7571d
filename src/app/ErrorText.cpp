#include "app/ErrorText.h"

#include "app/PathText.h"

namespace app {

QString errorBoxText(std::string_view message) {
    // Messages name paths, so they are in the file system's encoding.
    QString text = fromPath(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        text += u'.';
    }
    return text;
}

QString errorBoxText(const report::ReportError& error) {
    return errorBoxText(report::describe(error));
}

} // namespace app
