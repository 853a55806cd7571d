#pragma once

namespace app {

// Makes Qt's accessibility describe each command of a CommandBar by its tooltip, which
// Qt's own menu items leave out.
void installCommandAccessible();

} // namespace app
