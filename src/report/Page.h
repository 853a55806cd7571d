#pragma once

// The page in its parts: the classic page, a frame (the modern page among them), the
// settings that choose between them, the index, and the page's name beside its report.
#include "report/ClassicPage.h"
#include "report/IndexPage.h"
#include "report/PageFrame.h"
#include "report/PageSettings.h"
#include "system/Paths.h"
