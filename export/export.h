// Files for viewers and other programs.
#pragma once

namespace quelm {

int computeBedRoughness();  // letter K
void writeKoosurfMpi();     // letter A

}  // namespace quelm
