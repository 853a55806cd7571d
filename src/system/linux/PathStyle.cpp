/*
 * Paths are Posix ones here, and names keep their case.
 */
#include "system/Paths.h"

namespace sys {

PathStyle nativePathStyle() {
    return PathStyle::Posix;
}

std::string nameCaseFolded(std::string_view path) {
    return std::string(path);
}

} // namespace sys
