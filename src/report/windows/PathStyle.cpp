/*
 * Gives the path style of a build for Windows.
 */
#include "report/Paths.h"

namespace report {

PathStyle nativePathStyle() {
    return PathStyle::Windows;
}

} // namespace report
