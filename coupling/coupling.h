// The coupling layer: connects the flow solver to the subsystems it serves
// and that call it in turn (free surface, bed, water quality). Flow stays
// below them and reaches their services only through the table set here.
#pragma once

namespace quelm {

// Fills the flow solver's table of services with the subsystems' real
// operations. Called once when a process starts, before any flow solution.
void connectFlowToSubsystems();

}  // namespace quelm
