/*
 * Paths follow POSIX rules, where case distinguishes names, so folding changes nothing.
 */
#include "system/Paths.h"

namespace report {

PathStyle nativePathStyle() {
    return PathStyle::Posix;
}

std::string nameCaseFolded(std::string_view path) {
    return std::string(path);
}

} // namespace report
