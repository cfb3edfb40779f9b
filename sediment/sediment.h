// Sediment transport.
#pragma once

namespace quelm {

void morphology_tsc();  // letter S
void concRijn();        // letter I

}  // namespace quelm
