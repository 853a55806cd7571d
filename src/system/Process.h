#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sys {

// What every program of ours does first thing in main, before it opens a file: closed
// standard descriptors made safe (secureStandardDescriptors), and a page larger than the
// file-size limit made to fail as a write error instead of ending the program.
void prepareProcess();

// Keeps memory freed by one report for the next instead of giving it back to the system,
// to be faulted in and zeroed again: for a program that converts report after report.
void keepFreedMemory();

// The program's arguments in UTF-8, main's own included: on Windows from the system's
// UTF-16 command line, as main's argv holds them in the code page, which cannot hold
// every name; elsewhere argv as it stands.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Report names with * or ? in their last part, each expanded to the files it matches, in
// order; a name that matches nothing stays as typed, so that the error names it. Windows
// leaves this to the program; elsewhere the shell has done it and the names stand. Only
// names of reports: an option's value ("--title 'Heat *'") is never a pattern.
std::vector<std::string> expandWildcards(const std::vector<std::string>& names);

// How many processors this process may run on (at least 1).
unsigned usableProcessors();

// A thread of the program's own work that no signal is ever delivered to: the watch reads
// SIGINT and SIGTERM as it waits, and pending pages are removed on them by a thread of its
// own, which a signal taken elsewhere would bypass.
std::thread quietThread(std::function<void()> body);

} // namespace sys
