#pragma once

#include "app/ReportView.h"

#include <cstddef>

// Selects report lines first to last, with the break after the last, as a mouse would.
inline void selectLines(app::ReportView* view, std::size_t first, std::size_t last) {
    view->setSelection({first, 0}, {last + 1, 0});
}
