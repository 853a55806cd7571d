#pragma once

#include "support/TempDir.h"
#include "system/Descriptors.h"
#include "system/Errors.h"

#include <string>

// The system's own words for a file that is not there, as the core passes them on: "No
// such file or directory" on Linux, Windows' message there.
inline const std::string& noSuchFile() {
    static const std::string reason = [] {
        const TempDir dir;
        try {
            sys::openForReading(dir.file("missing"));
        } catch (const sys::ReportError& e) {
            return e.reason();
        }
        return std::string("(the missing file opened)");
    }();
    return reason;
}
