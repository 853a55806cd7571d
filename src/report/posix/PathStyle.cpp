/*
 * Gives the path style of a build for Posix systems.
 */
#include "report/Paths.h"

namespace report {

PathStyle nativePathStyle() {
    return PathStyle::Posix;
}

} // namespace report
