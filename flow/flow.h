// The three-dimensional water-flow solver.
#pragma once

namespace quelm {

void watersolve();
void watersolve_fast();
void setResidualNorms();

}  // namespace quelm
