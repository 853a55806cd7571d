#pragma once

#include <string>
#include <variant>
#include <vector>

namespace sys {

// A part of the program in a file of its own, loaded only when it is needed (publishing,
// with the libraries it brings). A module once loaded stays loaded until the program ends.

// The entry `name` of the first of the module files at `paths` that exists, or why it
// cannot be had (none there, or the one there cannot be loaded).
std::variant<void*, std::string> moduleEntry(const std::vector<std::string>& paths,
                                             const char* name);

// The folder of the running program's own file; empty when the system will not tell.
std::string programFolder();

} // namespace sys
