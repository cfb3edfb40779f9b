// Allocation of the data model.
#pragma once

namespace quelm {

// Sets every array of the data model to not allocated.
void resetArrayPointers();

// Allocates the unstructured arrays once. Returns the memory obtained (0 or
// more) or -1 when memory is short.
double allocateUnstructuredArrays();

}  // namespace quelm
