// Control parameters that other subsystems read before their data set's
// handler exists. Each moves to its group's header when the handler comes.
#pragma once

namespace quelm {

// Sets every parameter above to its default.
void setDefaultsPending();

}  // namespace quelm
