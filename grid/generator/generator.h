// The grid generator.
#pragma once

namespace quelm {

// Rebuilds the unstructured grid from the structured block grid and the
// current water and bed levels (task letter Y).
int Unstructure();

}  // namespace quelm
