/*
 * Opens and closes the output files of the result, restart and profile writers, so that each
 * writer need not handle names, failures and half-written files itself. A name is built from the
 * block number and, where asked for, a running number; the file is then opened as a replacement,
 * filled by the writer and put in place by one of the two closing functions. Failures take one of
 * two ways: the stopping functions set the status text and end the process, while
 * tryCreateNumbered and closeWrittenOk hand the failure back to the caller.
 */
#include "io/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/log.h"
#include "common/output_file.h"
#include "common/replace_file.h"
#include "common/stop.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// Upper end of the number search for every numbered family, whatever its width: the width only
// pads, so a family of width 3 goes on past 999.
constexpr int LastNumber = 999998;

// Every name the writers give a file they write by replacement, for the
// start-up sweep of the temporaries that stopped runs left; '#' stands for a
// number (a block, a process, a file's place in a numbered family). A test
// runs the writers and checks that each name they wrote is here.
constexpr const char* ReplacedNames[] = {
    // grid files
    "unstruc", "unstruc.mpi#", "unstruc.dbg", "unstruc.dry", "koomin.bed", "koomin.mpi#.bed", "koordina.t",
    "koordina.mpi#.t", "koordina.mpi#.m", "koordina.si1", "koordina.si2", "koordina.new", "koorina.mpi#.new",
    "koosurf", "koosurf.mpi#",
    // flow results and restart files
    "result", "result.mpi#", "result.csh", "result.mpi#.csh", "result.diverged", "result.mpi#.diverged", "result.#",
    "result.mpi#.#", "result.cyclic", "result.mpi#.cyclic", "result.#.cyclic", "result.mpi#.#.cyclic",
    "resultb.cyclic", "resultb.mpi#.cyclic", "resultb", "resultb.mpi#", "resultb.diverged", "resultb.mpi#.diverged", "bedres.t",
    "bedres.mpi#.t", "bedres.diverged", "bedres.mpi#.diverged", "bedres.#", "bedres.mpi#.#",
    // sediment and quality files
    "compres", "compres.#", "compres.mpi#", "compres.mpi#.#", "con2res.new", "con2res.mpi#.new", "con2res.#", "con2res.mpi#.#", "fracres.new",
    "fracres.mpi#.new", "bedrough.new", "bedrough.mpi#.new",
    // result-time files
    "TuploPkt.dat", "TuploPkt.mpi#.dat", "tuplo_#.dat", "tuplo_mpi#_#.dat", "beddata.sim", "beddata.mpi#.sim",
    "dromek", "dromek.mpi#", "habitat", "habitat.mpi#", "interres", "interres.mpi#", "interres.#", "interres.mpi#.#",
    "interres14", "interres14.mpi#", "interres14.#", "interres14.mpi#.#",
    // viewer files
    "ParaView2c.vtk", "ParaView2c.mpi#.vtk", "pav2c_#.vtk", "pav2c_mpi#_#.vtk", "ParaView2cc.vtk",
    "ParaView2cc.mpi#.vtk", "pav2cc_#.vtk", "pav2cc_mpi#_#.vtk", "ParaView3U.vtk", "ParaView3U.mpi#.vtk",
    "ParaView3U.mpi#.dat", "paru3_#.vtk", "paru.mpi#.#.vtk", "ParaView2.vtk", "ParaView2.mpi#.vtk", "pav2_#.vtk",
    "pav2.mpi#.#.vtk", "ParaView2_n#.vtk", "ParaView2_n#.mpi#.vtk", "pav2_n#_#.vtk", "tecplot2.dat",
    "tecplot2.mpi#.dat", "tec2_#.dat", "tec2.mpi#.#.dat", "tecplot2_n#.dat", "tecplot2_n#.mpi#.dat", "tec2_n#_#.dat",
    "tecplfe.dat", "tecplfe.mpi#.dat", "tec3_#.dat",
    // the OpenFOAM case
    "blockMeshDict", "alpha1", "U", "k", "epsilon", "nut", "p_rgh", "levels",
};
// The call is wanted for its effect during static initialization; the variable only gives it a
// place to run, hence maybe_unused.
[[maybe_unused]] const bool NamesGiven = useReplacedOutputNames(ReplacedNames, std::size(ReplacedNames));

}  // namespace

void stopOnOpen(const char* status, const char* name) {
  // Saved first, because the formatting, status and advice calls below may change errno before it
  // is reported.
  const int error = errno;
  std::snprintf(StatusText, sizeof StatusText, status, name);
  updateStatus();
  // The quotes make the search match the whole name: 'result' is not found in a status that names
  // 'result.csh'.
  const std::string quoted = std::string("'") + name + "'";
  const std::string advice = readOnlyAdvice(name);
  // With the status "cannot open file '%s' " the name is already in the text, so only the reason
  // is added; a status without %s takes the form below, which puts the name before the reason.
  if (std::strstr(StatusText, quoted.c_str()))
    stopRun(-3, "%s(%s)%s\n", StatusText, std::strerror(error), advice.c_str());
  stopRun(-3, "%s(%s: %s)%s\n", StatusText, quoted.c_str(), std::strerror(error), advice.c_str());
}

bool numberedOutput() { return PSets.ResultInterval != 0 || PSets.DebugResultIter != 0; }

// In block 3, stem "koomin" and extension ".bed" give "koomin.mpi3.bed"; with MpiBlock 0 they give
// "koomin.bed".
void processFileName(char* name, std::size_t size, const char* stem, const char* extension) {
  if (MpiBlock > 0)
    std::snprintf(name, size, "%s.mpi%d%s", stem, MpiBlock, extension);
  else
    std::snprintf(name, size, "%s%s", stem, extension);
}

std::FILE* tryCreateNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                             const char* suffix, bool binary) {
  char start[FileNameSize];
  // blockPrefix is itself the format that takes the block number, whereas prefix is copied
  // literally. A null blockPrefix keeps the plain prefix even in block mode.
  if (MpiBlock > 0 && blockPrefix)
    std::snprintf(start, sizeof start, blockPrefix, MpiBlock);
  else
    std::snprintf(start, sizeof start, "%s", prefix);
  return openNumberedReplacement(name, size, start, width, suffix, LastNumber, binary);
}

std::FILE* createNumbered(char* name, std::size_t size, const char* prefix, const char* blockPrefix, int width,
                          const char* suffix, bool binary) {
  std::FILE* f = tryCreateNumbered(name, size, prefix, blockPrefix, width, suffix, binary);
  if (!f) stopOnOpen("cannot open file '%s' ", name);
  return f;
}

std::FILE* openOrStop(const char* name, const char* status, bool binary) {
  std::FILE* f = openReplacement(name, binary);
  if (!f) stopOnOpen(status, name);
  return f;
}

std::FILE* openResultOutput(char* name, std::size_t size, const ResultOutput& output, const char* status,
                            bool numbered) {
  // Both branches leave the binary flag at its default, false.
  if (numbered)
    return createNumbered(name, size, output.numberedPrefix, output.numberedBlockPrefix, output.width,
                          output.numberedSuffix);
  processFileName(name, size, output.stem, output.extension);
  return openOrStop(name, status);
}

bool closeWrittenOk(std::FILE* f) {
  // A replacement is finished by commitReplacement alone; the fclose below is for plain streams.
  if (isReplacement(f)) return commitReplacement(f);
  // Read before fclose, after which the stream may no longer be touched.
  const bool failed = std::ferror(f) != 0;
  // fclose stands first so that the stream is closed even after an earlier write error; it also
  // flushes the buffer, so a full disk may show only here.
  return std::fclose(f) == 0 && !failed;
}

void closeWritten(std::FILE* f, const char* name) {
  // A replacement ends here, either in place or with the process stopped, so the removal below
  // never touches the name of a file it was to replace.
  if (isReplacement(f)) {
    commitReplacementOrStop(f);
    return;
  }
  if (!closeWrittenOk(f)) {
    // A new numbered file: a cut one would be read as whole.
    const int error = errno;
    std::remove(name);
    std::snprintf(StatusText, sizeof StatusText, "cannot write file '%s' ", name);
    updateStatus();
    stopRun(-3, "Error: could not write the whole '%s' file (%s)\n", name, std::strerror(error));
  }
}

}  // namespace quelm
