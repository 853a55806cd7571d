#pragma once

// Running a program with chosen arguments and input, and collecting what it printed and its
// exit status; with each system's own calls.
#ifdef _WIN32
#include "support/windows/Run.h"
#else
#include "support/posix/Run.h"
#endif
