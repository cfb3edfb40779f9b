// The services of the subsystems above flow that the flow iterations call
// from inside their steps: the free-surface updates, the yield and sand
// slide of the bed's lower-layer block, and the water-quality components
// solved with the flow. Flow does not include those subsystems: the coupling layer fills this table once
// when a process starts (coupling/coupling.h).
#pragma once

namespace quelm {

struct FlowHooks {
  // Free surface: the refusal of a method outside its situation at the start
  // of a flow solution, the update of the chosen method, the per-block update
  // (flag, block), and the kinematic surface's equation and level update.
  void (*refuseSurfaceMethodOutsideItsSituation)() = nullptr;
  void (*surface)() = nullptr;
  void (*surface_tfs)(int flag, int block) = nullptr;
  void (*solveSurfaceUnstructured)() = nullptr;
  void (*updateSurfaceUnstructured)() = nullptr;
  // Bed: the yield ratio of the yield block by its method, the sand slide of
  // yield method 4, and the damping of the velocities of an unyielded block.
  void (*computeYieldRatioByMethod)() = nullptr;
  void (*computeSandSlide)() = nullptr;
  void (*dampBlockVelocities)() = nullptr;
  // One component pass inside the flow iterations.
  void (*solveComponentsInFlow)() = nullptr;
};

// Installs the table; every entry must be set.
void setFlowHooks(const FlowHooks& hooks);

// The installed table. A flow solution started in a process whose table was
// never installed stops with an error instead of calling nothing.
const FlowHooks& flowHooks();

}  // namespace quelm
