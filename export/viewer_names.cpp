// The names of the viewer files of the whole grid that are written under a
// name of their own, in one place for the writers and for the check of the
// names before a run computes.
#include <cstdio>
#include <string>

#include "export/export.h"
#include "io/output_files.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

std::string processName(const char* stem, const char* extension) {
  char name[FileNameSize];
  processFileName(name, sizeof name, stem, extension);
  return name;
}

}  // namespace

std::string plainViewerFileName(ViewerFile file) {
  switch (file) {
    case ViewerFile::TecplotPlan: return numberedOutput() ? "" : processName("tecplot2", ".dat");
    case ViewerFile::TecplotCells: return numberedOutput() ? "" : processName("tecplfe", ".dat");
    case ViewerFile::ParaView3D:
      // In block mode the ending is .dat, as the chain's users know it.
      if (numberedOutput()) return "";
      if (MpiBlock < 1) return "ParaView3U.vtk";
      char name[FileNameSize];
      std::snprintf(name, sizeof name, "ParaView3U.mpi%d.dat", MpiBlock);
      return name;
    case ViewerFile::ParaViewPlan:
      // P 15 numbers no plan.
      return PSets.ResultInterval != 0 ? "" : processName("ParaView2", ".vtk");
  }
  return "";
}

}  // namespace quelm
