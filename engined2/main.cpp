// engined2: one process of a run. All input comes from the working directory.
#include <mpi.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/signals.h"
#include "common/stop.h"
#include "coupling/coupling.h"
#include "engined2/driver.h"
#include "model/flow_state.h"
#include "model/params.h"
#include "model/run_values.h"
#include "model/state.h"

namespace {

const char* const UsageText =
    "Usage: engined2            (takes no arguments)\n"
    "       mpiexec.mpich -n N engined2\n"
    "\n"
    "Runs the case in the current directory. Reads the file 'control' there and the\n"
    "input files it names (unstruc, koordina, timei, result, bedres, interpol, ...),\n"
    "and writes into the same directory: the log rezizo.mpiN of process N, results\n"
    "(result, and the bed in bedres.t: rename it to bedres to restart from it), and\n"
    "the output files the control file asks for. A missing\n"
    "'control' is created holding \"no values given\" and the run uses every default.\n"
    "The letters of the F 2 data set are the tasks of the run (e.g. F 2 UWM: read\n"
    "the grid, compute the water flow, write results). With F 308 each of the N\n"
    "processes computes one block and reads its own grid unstruc.mpiN.\n"
    "\n"
    "OpenMP threads (F 206) that wait spin for about 0.2 ms and then sleep, unless\n"
    "OMP_WAIT_POLICY is set (GOMP_SPINCOUNT sets the spin). MPICH's\n"
    "MPIR_CVAR_POLLS_BEFORE_YIELD is 1 unless set; a process of a chain that waits\n"
    "for its neighbour gives its core up between polls, but a chain runs best with\n"
    "a core for each process.\n"
    "\n"
    "Exit status: 1 normal end, 0 after the stop letter X, negative after an error\n"
    "(the reason is in the log and on standard error): -1 bad input, geometry or a\n"
    "refused data set, -3 a file that cannot be opened or written or memory that is\n"
    "short, -4 to -12 a refused input file or combination (-4 N fractions not\n"
    "summing to 1, -5 F 37 with letter W, -7 F 37 or letter S without a time step,\n"
    "-9 letter S without F 37), -30 stopped by SIGTERM, SIGINT or SIGHUP; the\n"
    "README lists them all.\n"
    "\n"
    "Documentation: docs/reference.md (every data set and file), docs/guide.md.\n";

// With an argument the program only explains itself: it reads and writes no
// file. --help and -h ask for the text (status 0); anything else is a
// mistake (status -1, text on standard error).
void explainIfGivenArguments(int argc, char** argv) {
  if (argc <= 1) return;
  const bool asked = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
  if (!asked) std::fprintf(stderr, "engined2: unexpected argument '%s'\n\n", argv[1]);
  std::fputs(UsageText, asked ? stdout : stderr);
  std::exit(asked ? 0 : -1);
}

// OpenMP threads that wait for work spin by default and take whole cores
// from other processes on a shared machine; threads that sleep at once pay
// a wake-up at every thread region, a tenth of the 4-part run time on the
// test machine. So a process started without a wait policy waits passively
// after a short spin (BriefSpinCount, about 0.2 ms), unless the user set a
// spin count of their own. The runtime reads both once, when it is loaded,
// so the process starts itself again with them. A policy the user set is
// kept as it is.
constexpr const char* BriefSpinCount = "20000";

void waitPassivelyByDefault(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr) return;
  if (setenv("OMP_WAIT_POLICY", "passive", 0) != 0) return;
  if (setenv("GOMP_SPINCOUNT", BriefSpinCount, 0) != 0) return;
  execv("/proc/self/exe", argv);
  // The restart failed: the run goes on with the runtime's default policy.
}

// An MPI process that waits for a message polls for it, and with more
// processes than free cores takes the core from the partner it waits for.
// MPICH reads how many polls it makes before giving the core up when MPI
// starts, so the setting is made before, unless the user made it. (Debian's
// MPICH with its ch4 device ran two processes on one core no faster with
// it; the chain's exchanges give the core up themselves, common/mpi_chain.cpp.)
constexpr const char* MpichPollsBeforeYield = "1";

void yieldWhileWaitingByDefault() { setenv("MPIR_CVAR_POLLS_BEFORE_YIELD", MpichPollsBeforeYield, 0); }

// The process's rank, count and host as the launcher gives them before MPI
// starts (MPICH's launcher sets PMI_RANK and PMI_SIZE; a process started
// alone is process 1 of 1): the line of a stop signal that comes while MPI
// starts names them. MPI gives the same ones once it has started.
int launcherNumber(const char* variable, int fallback, int least) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < least || value > 1000000) return fallback;
  return static_cast<int>(value);
}

void takeIdentityFromLauncher() {
  using namespace quelm;
  NoProcesses = launcherNumber("PMI_SIZE", 1, 1);
  MpiRank = launcherNumber("PMI_RANK", 0, 0);
  if (MpiRank >= NoProcesses) MpiRank = 0;
  if (gethostname(ProcessorName, sizeof ProcessorName - 1) != 0) std::snprintf(ProcessorName, sizeof ProcessorName, "?");
}

// MPI's start (UCX's shared memory) writes files of about 4.3 MB. Under a
// smaller file-size limit (ulimit -f) it ends the process with status 15
// before the program can write a line of its own, so the line is written
// before MPI starts. UCX kept to itself (UCX_TLS=self) writes none, which a
// single process may use.
constexpr rlim_t MpiStartFileBytes = 8L << 20;

void warnOfFileSizeLimitBelowMpiStart() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  if (limit.rlim_cur >= MpiStartFileBytes || std::getenv("UCX_TLS") != nullptr) return;
  std::fprintf(stderr,
               "engined2: warning: the file-size limit (ulimit -f) is %llu bytes; MPI's start writes shared-memory "
               "files of about 4.3 MB and under a smaller limit ends the process with status 15 before the run "
               "starts (\"File too large\"): raise the limit to 8 MB or more (a single process may instead be "
               "started with UCX_TLS=self)\n",
               static_cast<unsigned long long>(limit.rlim_cur));
}

// The program's earliest entry: the dynamic loader runs it before the
// constructors of the libraries the program loads, so that a stop signal of
// the first milliseconds is held for the handler and nohup's ignored SIGHUP
// is seen before a library replaces it.
void holdStopSignalsEarly(int, char**, char**) { quelm::holdStopSignalsAtLoad(); }
__attribute__((section(".preinit_array"), used)) void (*const EarlyEntry)(int, char**, char**) = holdStopSignalsEarly;

}  // namespace

int main(int argc, char** argv) {
  using namespace quelm;
  explainIfGivenArguments(argc, argv);
  // A stop signal from here on waits for the handlers, which are installed
  // before MPI starts: a run stopped in its first instant still ends -30
  // with its line.
  holdStopSignals();
  yieldWhileWaitingByDefault();
  waitPassivelyByDefault(argv);
  ignoreWriteSignals();
  takeIdentityFromLauncher();
  installStopSignals();
  warnOfFileSizeLimitBelowMpiStart();
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &MpiRank);
  MpiBlock = MpiRank + 1;
  MPI_Comm_size(MPI_COMM_WORLD, &NoProcesses);
  int nameLength = 0;
  MPI_Get_processor_name(ProcessorName, &nameLength);
  installStopSignals();
  connectFlowToSubsystems();
  prepareProcess();
  runDriver();
  if (SurfaceEndedUncorrected)
    std::printf("%s: process %d of %d: the flow did not converge: its surface method leaves the surface away from "
                "its pressures: see the log\n",
                ProcessorName, MpiRank + 1, NoProcesses);
  else if (FlowEndedStalled)
    std::printf("%s: process %d of %d: the flow did not converge: its residuals stalled, and more iterations "
                "would not converge it: see the log\n",
                ProcessorName, MpiRank + 1, NoProcesses);
  else if (FlowEndedStopped)
    std::printf("%s: process %d of %d: the flow did not converge: its computation was stopped (%s): see the log\n",
                ProcessorName, MpiRank + 1, NoProcesses,
                PressureDebugDump == kPressureDebugStop ? "for debug information, F 183" : "on an error");
  else if (FlowEndedUnconverged)
    std::printf("%s: process %d of %d: the flow did not converge within its iteration limit (K 1): see the log\n",
                ProcessorName, MpiRank + 1, NoProcesses);
  // A surface the grid algorithm held in place is no free surface, whatever
  // the residuals say: the terminal is told as well as the log.
  if (SurfaceHeldBlock > 0)
    std::printf("%s: process %d of %d: the water surface of block %d was held at %.4f m by the grid algorithm "
                "(F 64 = %d): the free surface was not computed: see the log\n",
                ProcessorName, MpiRank + 1, NoProcesses, SurfaceHeldBlock, SurfaceHeldLevel, FSets.GridAlgorithm);
  if (WaterAccountOff)
    std::printf("%s: process %d of %d: the surface method F 36 = %d did not keep the water of the reach: its levels "
                "parted from what the discharge groups brought: see the log's water account\n",
                ProcessorName, MpiRank + 1, NoProcesses, SurfaceMethodChoice.code);
  // The line that tells how the process ended is written when it has ended:
  // here after a normal run, by the error stop and letter X otherwise.
  printRunEnd(1, SurfaceEndedUncorrected || FlowEndedStalled || FlowEndedStopped || FlowEndedUnconverged,
              WaterAccountOff, TransientStepsUnconverged, TransientStepsComputed);
  return 1;
}
