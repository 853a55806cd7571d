#pragma once

#include "report/LineList.h"
#include "report/Page.h"
#include "support/PageModel.h"
#include "support/Run.h"

#include <string>

inline const std::string kTool = RPT2HTML_PATH;

// The page the core writes for a report's text: what rpt2html must write too.
inline std::string pageOf(const std::string& reportText) {
    return classicPageModel(report::LineList(reportText));
}
