#include "system/Paths.h"

#include "system/windows/System.h"

namespace sys {

PathStyle nativePathStyle() {
    return PathStyle::Windows;
}

std::string nameCaseFolded(std::string_view path) {
    // Upper case, as NTFS compares names.
    std::wstring wide = windows::widen(path);
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return windows::narrow(wide);
}

} // namespace sys
