#pragma once

#include "system/Paths.h"

#include <string>
#include <string_view>

namespace sys {

// The device a path's file name stands for on Windows, in capitals ("AUX" for "aux.rpt" or
// "C:\races\Con .txt"), whatever folder it is in and whatever its extension; "" for a file's
// name, for a path taken literally ("\\?\"), and with PathStyle::Posix.
std::string deviceNamed(std::string_view path, PathStyle style = nativePathStyle());

} // namespace sys
