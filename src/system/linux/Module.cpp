/*
 * Loads the first file present in a list of paths as a shared module and looks up one symbol in
 * it, returning either the entry or the reason for failure as text. Also finds the running
 * executable's folder.
 */
#include "system/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace sys {

std::variant<void*, std::string> moduleEntry(const std::vector<std::string>& paths,
                                             const char* name) {
    for (const std::string& path : paths) {
        if (::access(path.c_str(), F_OK) != 0) {
            // Only a path that access cannot reach passes to the next; a file that is there but
            // fails to load ends the search.
            continue;
        }
        // Never closed: its threads and objects may outlive whoever asked for it.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            return why != nullptr ? std::string(why) : path + ": cannot be loaded";
        }
        void* entry = ::dlsym(module, name);
        if (entry == nullptr) {
            return path + ": not a module of this program (no " + name + ")";
        }
        return entry;
    }
    std::string tried;
    for (const std::string& path : paths) {
        tried += (tried.empty() ? "" : " or ") + path;
    }
    return "not found at " + tried;
}

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink truncates silently and adds no terminator, so a full buffer counts as failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) {
        return {};
    }
    std::string folder(path, static_cast<std::size_t>(n));
    folder.erase(folder.find_last_of('/'));
    return folder.empty() ? "/" : folder;
}

} // namespace sys
