// The chain modes of surface_run.
#pragma once

namespace quelm::test {

// Starts MPI and runs the reference and level exchange of one surface
// update on the processes of the chain, in the mode of the first argument
// (chain, columns, dry, long or unequal, followed by "-" and the process
// count) and in the directory surface-chain-<argument>. Returns the number
// of failed checks (2 for an unknown mode); the refusals end the process
// instead.
int surfaceChain(int& argc, char**& argv);

}  // namespace quelm::test
