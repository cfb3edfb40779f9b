// The run driver: reads the control file, allocates the data model and runs
// the task letters of F 2.
#pragma once

namespace quelm {

// The task entry points the driver calls. They point to the subsystems'
// operations; tests may replace them to watch the driver.
struct DriverTasks {
  int (*readUnstructure)();
  int (*readTimei)();
  void (*readres)();
  int (*readFracres)();
  int (*writeCompres)();
  int (*writeCon2res)();
  int (*writeUnstruc)();
  void (*writeResults)();
  int (*interpolateBedFromGeodata)();
  int (*unstructure)();
  void (*watersolve)();
  void (*watersolveFast)();
  void (*setResidualNorms)();
  void (*watersolveModular)();
  void (*solveFlowMultiLevel)();
  void (*solveFlowHydrostatic)();
  void (*solveFlow2DBlock)();
  void (*solveFlowGroundwaterBlock)();
  void (*computeGroundwater)();
  int (*solveShallowWater)();
  void (*computeForces)();
  void (*computeSandSlide)();
  void (*morphologyTsc)();
  void (*concRijn)();
  double (*solveComponents)();
  int (*computeBedRoughness)();
  void (*writeKoosurfMpi)();
};

// The subsystems' real operations.
DriverTasks defaultDriverTasks();

inline DriverTasks Tasks = defaultDriverTasks();

// Runs the task letters at positions 0..9 of RunChoice NoRunRepetitions
// times. Returns false when a task result ended the run early (the error has
// been logged).
bool runTaskLetters();

// kread, allocation, the task letters and the final checks.
void runDriver();

// Clears the interface exchange tables and the run flags, resets the array
// pointers and creates "control" when it is missing (steps of main before
// the driver).
void prepareProcess();

}  // namespace quelm
