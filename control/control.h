// The control-file reader and its public entry points.
#pragma once

namespace quelm {

// Creates the process log, sets every default, reads the control file and
// its side files and allocates the structured arrays. Ends the process on a
// refused data set.
void kread();

// Gives every control parameter, table and run-state variable its default.
void setControlDefaults();

// The first pass over the open control stream: recognises data sets byte by
// byte and runs their handlers (exposed for tests).
void scanControlFirstPass();

// Writes "control.new": the title, the main F data sets, the grid, its level
// table and the G, P, S, I, W and K data sets as control-file lines that the
// reader reads back to the same values (to the six decimals written). Ends
// the process with exit code -4 when the file cannot be opened.
void writeControlNew();

}  // namespace quelm
