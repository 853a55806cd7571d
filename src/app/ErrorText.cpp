#include "app/ErrorText.h"

#include "app/PathText.h"
#include "report/Printable.h"

namespace app {

QString errorBoxText(std::string_view message) {
    // Messages name paths, so they are in the file system's encoding.
    const std::string shown = report::printable(message);
    QString text = fromPath(shown);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        text += u'.';
    }
    return text;
}

} // namespace app
