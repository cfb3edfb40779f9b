// The services of the subsystems above flow that the flow iterations call
// from inside their steps: the water-quality components solved with the
// flow. Flow does not include those subsystems: the coupling layer fills
// this table once when a process starts (coupling/coupling.h).
#pragma once

namespace quelm {

struct FlowHooks {
  // One component pass inside the flow iterations.
  void (*solveComponentsInFlow)() = nullptr;
};

// Installs the table; every entry must be set.
void setFlowHooks(const FlowHooks& hooks);

// The installed table. A flow solution started in a process whose table was
// never installed stops with an error instead of calling nothing.
const FlowHooks& flowHooks();

}  // namespace quelm
