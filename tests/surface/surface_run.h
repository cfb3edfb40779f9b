// The chain modes of surface_run.
#pragma once

#include <string>

namespace quelm::test {

// Runs the reference and level exchange of one surface update on the
// processes of the chain in mode `mode` (chain, columns, dry, long,
// unequal) in the directory surface-chain-<mode>-<processes>. Returns the
// number of failed checks (2 for an unknown mode); the refusals end the
// process instead.
int surfaceChain(const std::string& mode);

}  // namespace quelm::test
