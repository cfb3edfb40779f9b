// Allocation of the data model.
#pragma once

namespace quelm {

namespace allocation {
class ArrayVisitor;
}

// Sets every array of the data model to not allocated.
void resetArrayPointers();

// Creates the structured-grid arrays that are still absent and logs their
// byte total. Returns 0, or -1 when memory is short. Ends the process with
// exit code -2 when the grid has more levels than the level table holds.
int allocateStructuredArrays();

// Sets every structured-grid array to not allocated.
void resetStructuredArrays();

// Allocates the unstructured arrays once. Returns the memory obtained (0 or
// more) or -1 when memory is short.
double allocateUnstructuredArrays();

// Hands every array of the data model, structured and unstructured, with
// its condition and extents under the current control values, to `v`.
void visitModelArrays(allocation::ArrayVisitor& v);

// The same for the structured-grid arrays and the inspace tables alone.
void visitStructuredArrays(allocation::ArrayVisitor& v);

}  // namespace quelm
