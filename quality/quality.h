// Water quality.
#pragma once

namespace quelm {

double solveComponents();  // letter C

}  // namespace quelm
