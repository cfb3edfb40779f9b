// Water quality.
#pragma once

namespace quelm {

double solveComponents();  // letter C

// Adds the sources of the component of the current Equation (component
// Equation - 8) to Cap and Csource; until built it logs once that it is not
// built and adds nothing.
void addComponentSources();

}  // namespace quelm
