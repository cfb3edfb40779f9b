#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "control/control.h"
#include "model/array_list.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/control_stream.h"
#include "support/run_case.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// Bytes as the log counts them: the data, plus 8 bytes for each row address
// of a table of that shape.
double one(double n, double elementSize) { return n * elementSize; }
double table2(double rows, double cols, double elementSize) { return rows * cols * elementSize + 8 * rows; }
double table3(double a, double b, double e, double elementSize) { return a * b * e * elementSize + 8 * a * b + 8 * a; }

std::string allocatedLine(double bytes) {
  char line[200];
  std::snprintf(line, sizeof line, "Have allocated %12.2lf Mbytes unstructured arrays\n\n", bytes * 1e-6);
  return line;
}

class Allocation : public ::testing::Test {
 protected:
  void SetUp() override {
    setControlDefaults();
    resetArrayPointers();
  }
  void TearDown() override { resetArrayPointers(); }

  CaseDir dir_;
  InDir in_{dir_};
};

TEST_F(Allocation, DefaultTotalIsTheSumOverTheArrays) {
  // Capacities with their spare elements, grid lines with the margin, bed
  // cells over the grid with its margin.
  const double cells = 50000 + 2, surfaces = 80000 + 2, points = 50000 + 2;
  const double nested = 10000, pairs = 1000;
  const double gridI = 300 + 2, gridJ = 300 + 2, bedCells = 303.0 * 303.0;
  const double sizes = 1 + 1, layers = 2 + 1;

  double total = 0;
  // Cells: 6 surfaces, 6 neighbours, 8 corners, kind, nested parent, group,
  // dead end, triangle, wall flag, bed cell.
  total += 27 * one(cells, 4);
  // 9 direction components, 3 half extents, 3 centres, volume, 3 areas,
  // U V W pressure k epsilon, 2 diffusivities, roughness, 2 density terms,
  // 1/Ap, current variable and its old copy, 7 coefficients, source, the two
  // solver work arrays, the strain part of the k production kept for epsilon.
  total += 44 * one(cells, 8);
  // The residual fields (F 153 = 1), the old half heights (F 147 = 2) and
  // the old grid's cell volumes.
  total += 8 * one(cells, 8);
  total += table2(sizes, cells, 8);  // conc
  // Surfaces: 2 cells, 2 far cells, 2 side codes, flow flag, 4 corners, sign,
  // multi-neighbour flag; flux, area, 3 area components, 3 normal
  // components, 2 distances, density correction.
  total += 13 * one(surfaces, 4) + 11 * one(surfaces, 8);
  total += 3 * one(points, 8) + 3 * one(points, 4);
  total += 4 * one(nested, 4) + one(nested, 8);
  total += table2(nested, 4, 4) + table2(nested, 4, 8) + table3(nested, 4, 3, 8);
  total += table2(pairs, 2, 4);
  // Grid generator: 5 int [i][j] tables, cell numbers with 11 + 2 levels, two line buffers.
  total += 5 * table2(gridI, gridJ, 4) + table3(gridI, gridJ, 13, 4) + 2 * one(302, 8);
  // Bed cells: 7 int, 9 double, the layer table, bed concentration, exchange
  // coefficient and erosion flux per size.
  total += 7 * one(bedCells, 4) + 9 * one(bedCells, 8);
  total += table3(layers, sizes, bedCells, 8) + 3 * table2(sizes, bedCells, 8);

  EXPECT_DOUBLE_EQ(allocateUnstructuredArrays(), total);
  EXPECT_EQ(dir_.read("rezizo.mpi1"), allocatedLine(total));
  EXPECT_STREQ(StatusText, "Unstructured arrays o.k     ");
}

TEST_F(Allocation, ArraysStartZeroAndHaveTheirLengths) {
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  EXPECT_EQ(Csurfe.size(), 50002u);
  EXPECT_EQ(Fflux.size(), 80002u);
  EXPECT_EQ(Px.size(), 50002u);
  EXPECT_EQ(NestDonorDir.size0(), 10000u);
  EXPECT_EQ(Bcellt.size(), 303u * 303u);
  EXPECT_EQ(GridNoCells.rows(), 302u);
  EXPECT_EQ(GridNoCells.cols(), 302u);
  EXPECT_EQ(Cf.size(), 50002u);
  EXPECT_EQ(Cf.data(), CfOwn.data());
  for (long c = 0; c < 50002; ++c) ASSERT_EQ(U[c], 0.0);
  for (long b = 0; b < 303 * 303; ++b) ASSERT_EQ(Bconc[1][b], 0.0);
  for (const DischargeGroup& g : DischargeGroups) {
    EXPECT_EQ(g.surfaceList.size(), static_cast<std::size_t>(MaxGroupSurfaces));
    EXPECT_EQ(g.surfaceLevel.size(), static_cast<std::size_t>(MaxGroupSurfaces));
  }
  resetArrayPointers();
  EXPECT_FALSE(Csurfe.allocated());
  EXPECT_FALSE(DischargeGroups[1].surfaceList.allocated());
  EXPECT_EQ(Cf.data(), nullptr);
}

// Records, for every array the list hands over, whether a condition of it
// held and checks that the lengths it is handed are those it was given.
class HandedArrays : public allocation::ArrayVisitor {
 public:
  std::map<const void*, std::pair<bool, bool>> arrays;  // condition held, allocated

  void visit(Vec1<int>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Vec1<double>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Table2<int>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Table2<double>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Table3<int>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Table3<double>& a, bool when, Extents e) override { take(a, when, e); }
  void visit(Table4<double>& a, bool when, Extents e) override { take(a, when, e); }

 private:
  template <class A>
  void take(A& a, bool when, Extents e) {
    auto& [held, allocated] = arrays[&a];
    held = held || when;
    allocated = a.allocated();
    if (!when) return;
    std::size_t n = 1;
    for (long extent : e) n *= static_cast<std::size_t>(extent);
    EXPECT_EQ(a.bytes(), n * sizeof(*a.data()));
  }
};

TEST_F(Allocation, VisitorHandsEveryArrayWithItsConditionAndLengths) {
  TimeStep = 1;
  GSets.NoSizes = 3;
  GSets.NoGridI = GSets.NoGridJ = 20;
  ASSERT_EQ(allocateStructuredArrays(), 0);
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  HandedArrays handed;
  visitModelArrays(handed);
  EXPECT_GT(handed.arrays.size(), 150u);
  for (const auto& [array, state] : handed.arrays) EXPECT_EQ(state.first, state.second);
  EXPECT_TRUE(handed.arrays.count(&U_old) && handed.arrays.count(&GridZ) && handed.arrays.count(&InspaceC));
  EXPECT_FALSE(handed.arrays.count(&DischargeGroups[1].surfaceList));
}

struct ConditionCase {
  const char* name;
  std::function<void()> set;    // control values before the allocation
  std::function<void()> check;  // which arrays exist, with which lengths
};

void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

class AllocationConditions : public Allocation, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AllocationConditions, ArraysExistExactlyWhenTheirConditionHolds) {
  GetParam().set();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  GetParam().check();
}

const ConditionCase conditionCases[] = {
    {"steady_defaults", [] {},
     [] {
       EXPECT_FALSE(U_old.allocated());
       EXPECT_FALSE(CinvAp_old.allocated());
       EXPECT_FALSE(conc_old.allocated());
       EXPECT_FALSE(TimeiTime.allocated());
       EXPECT_FALSE(TimeiConc.allocated());
       EXPECT_EQ(conc.rows(), 2u);
       EXPECT_TRUE(Cpres_res.allocated());
       EXPECT_FALSE(Caee.allocated());
       EXPECT_FALSE(CcelleNo.allocated());
       EXPECT_FALSE(CsourceVar.allocated());
       EXPECT_FALSE(CatSize.allocated());
       EXPECT_FALSE(CinvApVar.allocated());
       EXPECT_FALSE(CmgLinks.allocated());
       EXPECT_TRUE(Ckdist_old.allocated());
       EXPECT_FALSE(Czcenter_old.allocated());
       EXPECT_FALSE(BTopLayer.allocated());
       EXPECT_FALSE(Bveg.allocated());
     }},
    {"transient_one_series_step",
     [] {
       TimeStep = 2.0;
       FSets.SecondOrderTimeFlag = 1;
       FSets.MaxTimeSteps = 1;
       FSets.NoComponents = 2;
     },
     [] {
       EXPECT_TRUE(Ceps_old.allocated());
       EXPECT_TRUE(CinvAp_old.allocated());
       EXPECT_TRUE(W_old2.allocated());
       EXPECT_EQ(conc_old.rows(), 2u);
       EXPECT_EQ(Ccomp_old.rows(), 2u);
       EXPECT_EQ(TimeiAirTemp.size(), 2u);
       EXPECT_EQ(TimeiWind.rows(), 2u);
       EXPECT_EQ(TimeiWind.cols(), 3u);
       EXPECT_EQ(TimeiConc.cols(), 20u);
       EXPECT_EQ(TimeiDischarge.rows(), 2u);
       EXPECT_EQ(TimeiDischarge.cols(), 10u);
     }},
    {"time_step_at_limit_is_steady",
     [] {
       TimeStep = 1e-8;
       FSets.SecondOrderTimeFlag = 1;
     },
     [] {
       EXPECT_FALSE(U_old.allocated());
       EXPECT_FALSE(U_old2.allocated());
       EXPECT_FALSE(TimeiTime.allocated());
     }},
    {"residual_fields_off", [] { FSets.ResFieldFlag = 0; },
     [] {
       EXPECT_FALSE(Cu_res.allocated());
       EXPECT_FALSE(Ceps_res.allocated());
     }},
    {"multi_neighbour",
     [] {
       MultiNeighbourFlag = 1;
       GSets.NoGridK = 5;
     },
     [] {
       EXPECT_TRUE(CcellnNo.allocated());
       EXPECT_EQ(CcelleList.rows(), 50002u);
       EXPECT_EQ(CcelleList.cols(), 5u);
       EXPECT_EQ(CanList.cols(), 5u);
       EXPECT_FALSE(CaeeList.allocated());
       EXPECT_FALSE(Caee.allocated());
     }},
    {"multi_neighbour_second_order_u",
     [] {
       MultiNeighbourFlag = 1;
       SchemeFlag[1] = 1;
     },
     [] {
       EXPECT_TRUE(CannList.allocated());
       EXPECT_TRUE(Cabb.allocated());
     }},
    {"second_order_on_v_only", [] { SchemeFlag[2] = 1; }, [] { EXPECT_TRUE(Caee.allocated()); }},
    {"nested_coupling_19_has_its_scratch_arrays", [] { FSets.NestCouplingOption = 19; },
     [] { EXPECT_TRUE(CtdmaP.allocated() && CtdmaQ.allocated()); }},
    {"limiter_scheme_needs_no_second_neighbours", [] { SchemeFlag[1] = 10; },
     [] { EXPECT_FALSE(Caee.allocated()); }},
    {"second_order_concentrations", [] { FSets.ConcSecondOrderFlag = 1; }, [] { EXPECT_TRUE(Catt.allocated()); }},
    {"surface_method_7", [] { test::useSurfaceMethod(7); }, [] { EXPECT_TRUE(Cass.allocated()); }},
    {"coupled_solver_three_sizes",
     [] {
       test::useFastSolverFlag(1);
       GSets.NoSizes = 3;
     },
     [] {
       EXPECT_EQ(CsourceVar.rows(), 5u);
       EXPECT_EQ(CinvApVar.rows(), 5u);
       EXPECT_EQ(CfVar.rows(), 5u);
       EXPECT_EQ(CapSize.rows(), 4u);
     }},
    {"coupled_solver_six_sizes",
     [] {
       test::useFastSolverFlag(1);
       GSets.NoSizes = 6;
     },
     [] {
       EXPECT_EQ(CsourceVar.rows(), 7u);
       EXPECT_EQ(CinvApVar.rows(), 5u);
     }},
    {"negative_f170_keeps_size_rows",
     [] {
       test::useFastSolverFlag(-1);
       GSets.NoSizes = 3;
     },
     [] {
       EXPECT_EQ(CsourceVar.rows(), 4u);
       EXPECT_FALSE(CinvApVar.allocated());
     }},
    {"coupled_solver_one_size", [] { test::useFastSolverFlag(1); }, [] { EXPECT_EQ(CsourceVar.rows(), 5u); }},
    // F 328 takes precedence over F 170: the modular solver runs and fills
    // no coupled tables, and its equations are solved one by one.
    {"modular_solver_before_f170",
     [] {
       FSets.ModularSolverFlag = 1;
       test::useFastSolverFlag(1);
     },
     [] { EXPECT_FALSE(CinvApVar.allocated()); }},
    {"layered_bed_one_size", [] { FSets.FlagTSC = 3; },
     [] {
       EXPECT_EQ(CsourceVar.rows(), 2u);
       EXPECT_TRUE(BTopLayer.allocated());
       EXPECT_TRUE(Blevel.allocated());
       EXPECT_EQ(BSolidFraction.rows(), 3u);
       EXPECT_EQ(BSizeChange.rows(), 2u);
     }},
    {"coupling_variant_1", [] { FSets.CouplingOption = 1; },
     [] {
       EXPECT_TRUE(CrelaxAp.allocated());
       EXPECT_FALSE(U_hat.allocated());
     }},
    {"coupling_variant_2", [] { FSets.CouplingOption = 2; },
     [] {
       EXPECT_TRUE(CrelaxAp.allocated());
       EXPECT_TRUE(W_hat.allocated());
     }},
    {"old_grid_centres", [] { FSets.RegridInterpMethod = 0; },
     [] {
       EXPECT_TRUE(Czcenter_old.allocated());
       EXPECT_FALSE(Ckdist_old.allocated());
     }},
    {"no_old_grid", [] { FSets.RegridInterpMethod = 1; },
     [] {
       EXPECT_FALSE(Czcenter_old.allocated());
       EXPECT_FALSE(Ckdist_old.allocated());
     }},
    {"two_flow_levels", [] { FSets.NoFlowLevels = 2; }, [] { EXPECT_EQ(CmgLinks.cols(), 2u); }},
    {"multigrid_levels",
     [] {
       FSets.NoMultigridLevels = 20;
       FSets.GridAlgorithm = 14;
     },
     [] {
       EXPECT_EQ(CmgLinks.cols(), 5u);
       EXPECT_EQ(GridCell.size2(), 22u);
       EXPECT_EQ(GridPoint.size2(), 13u);
       EXPECT_FALSE(GridSlopeClassI.allocated());
     }},
    // A shallow grid still holds every level that its extent gives (ln 302
    // gives 8), and the group cells have their four child slots with F 152 = 2.
    {"multigrid_on_a_shallow_grid",
     [] {
       FSets.NoMultigridLevels = 1;
       GSets.NoGridK = 3;
       FSets.NoFlowLevels = 2;
     },
     [] {
       EXPECT_EQ(GridCell.size2(), 10u);
       EXPECT_EQ(CmgLinks.cols(), 5u);
     }},
    {"three_bed_layers", [] { FSets.NoBedLayers = 3; },
     [] {
       EXPECT_TRUE(BTopLayer.allocated());
       EXPECT_EQ(BSedDistrib.size0(), 4u);
       EXPECT_FALSE(BSolidFraction.allocated());
     }},
    {"vegetation",
     [] {
       FSets.VegetationOption = 1;
       FSets.NoVegTimeSteps = 2;
       FSets.NoVegVariables = 1;
       FSets.NoVegLevels = 4;
     },
     [] {
       EXPECT_TRUE(Cporosity.allocated());
       EXPECT_EQ(Bveg.size0(), 303u * 303u);
       EXPECT_EQ(Bveg.size1(), 2u);
       EXPECT_EQ(Bveg.size2(), 2u);
       EXPECT_EQ(Bveg.size3(), 4u);
       EXPECT_EQ(VegTime.size(), 3u);
     }},
    {"forces_and_shallow_water",
     [] {
       FSets.SlopeStabilityMethod = 1;
       FSets.Layer2DFlag = 1;
     },
     [] {
       EXPECT_EQ(Cforces.rows(), 13u);
       EXPECT_TRUE(Cyield.allocated());
       EXPECT_TRUE(Byieldlevel.allocated());
       EXPECT_EQ(CswFluxY.rows(), 3u);
       EXPECT_EQ(FswFluxX.rows(), 4u);
       EXPECT_EQ(FswFluxX.cols(), 80002u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, AllocationConditions, ::testing::ValuesIn(conditionCases),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) { return std::string(info.param.name); });

TEST_F(Allocation, BedLayersStartWithSizeOneWithoutNDataSets) {
  test::scanControlText("G 1 6 5 11 3\n");
  ASSERT_EQ(GSets.NoSizes, 3);
  FSets.NoBedLayers = 3;
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  const long bedCells = 9 * 8;
  ASSERT_EQ(BSedDistrib.size2(), static_cast<std::size_t>(bedCells));
  for (int layer = 0; layer <= 3; ++layer)
    for (int s = 0; s <= 3; ++s)
      for (long b = 0; b < bedCells; ++b) {
        double expected = (layer <= 1 && s == 1 && b >= 1) ? 1.0 : 0.0;
        ASSERT_EQ(BSedDistrib[layer][s][b], expected) << layer << " " << s << " " << b;
      }
}

TEST_F(Allocation, BedLayersStartWithTheFirstDistribution) {
  test::scanControlText("G 1 300 300 11 2\nN 0 1 0.2\nN 0 2 0.8\n");
  ASSERT_EQ(NSets.NoNDataSets, 2);
  FSets.NoBedLayers = 3;
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  const long bedCells = 303 * 303;
  for (long b = 1; b < bedCells; ++b)
    for (int layer = 0; layer <= 1; ++layer) {
      ASSERT_EQ(BSedDistrib[layer][0][b], 0.0);
      ASSERT_EQ(BSedDistrib[layer][1][b], 0.2);
      ASSERT_EQ(BSedDistrib[layer][2][b], 0.8);
    }
  for (int s = 0; s <= 2; ++s) {
    EXPECT_EQ(BSedDistrib[2][s][bedCells / 2], 0.0);
    EXPECT_EQ(BSedDistrib[1][s][0], 0.0);
  }
}

TEST_F(Allocation, FracresRunStartsWithSizeOne) {
  GSets.NoSizes = 2;
  NSets.NoNDataSets = -1;  // no N data set, a fracres file was found
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  EXPECT_EQ(BSedDistrib[0][1][7], 1.0);
  EXPECT_EQ(BSedDistrib[1][2][7], 0.0);
}

TEST_F(Allocation, NoSizesSetsNoFraction) {
  GSets.NoSizes = 0;
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  EXPECT_EQ(conc.rows(), 1u);
  ASSERT_EQ(BSedDistrib.size1(), 1u);
  for (long b = 0; b < 303 * 303; ++b) ASSERT_EQ(BSedDistrib[1][0][b], 0.0);
}

TEST(AllocationOnce, SecondCallEndsTheProcessWithoutMessage) {
  CaseDir dir("allocation-second-call");
  InDir in(dir);
  setControlDefaults();
  resetArrayPointers();
  EXPECT_EXIT(
      {
        double first = allocateUnstructuredArrays();
        std::ofstream("first") << first;
        allocateUnstructuredArrays();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  std::string first = dir.read("first");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(dir.read("rezizo.mpi1"), allocatedLine(std::stod(first)));
}

// Tight address-space limits cannot be combined with the address sanitizer,
// which reserves its shadow memory up front.
#if defined(__SANITIZE_ADDRESS__)
#define QUELM_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELM_NO_ADDRESS_LIMIT 1
#endif
#endif

// Limits the address space of this process to what it uses now plus `extra` bytes.
void limitAddressSpace(long extra) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = 0;
  while (status >> key)
    if (key == "VmSize:") {
      status >> kb;
      break;
    }
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(kb * 1024 + extra);
  setrlimit(RLIMIT_AS, &limit);
}

class AllocationShort : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef QUELM_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
#endif
  }
};

TEST_F(AllocationShort, OneLevelArrayFailsWithoutMessage) {
  CaseDir dir("allocation-short-array");
  InDir in(dir);
  setControlDefaults();
  resetArrayPointers();
  FSets.MaxCeller = 1000000;  // 4 MB for the first cell array, about 1 GB in all
  EXPECT_EXIT(
      {
        limitAddressSpace(1L << 20);
        double result = allocateUnstructuredArrays();
        std::exit(result == -1 && !Csurfs.allocated() ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(dir.read("rezizo.mpi1"), "");
}

// Capacities that ask for more than the machine's memory are refused before
// any array is obtained, whatever the address space allows.
TEST(AllocationBeyondMemory, IsRefusedBeforeAnyArrayWithAMessage) {
  CaseDir dir("allocation-beyond-memory");
  InDir in(dir);
  setControlDefaults();
  resetArrayPointers();
  FSets.MaxCeller = 2000000000;
  FSets.MaxFlater = 2000000000;
  EXPECT_EQ(allocateUnstructuredArrays(), -1);
  EXPECT_FALSE(Csurfs.allocated());
  EXPECT_EQ(dir.read("rezizo.mpi1").rfind("The unstructured arrays ask for ", 0), 0u) << dir.read("rezizo.mpi1");
  resetArrayPointers();
}

TEST_F(AllocationShort, TableFailureReportsWhatWasObtained) {
  CaseDir dir("allocation-short-table");
  InDir in(dir);
  setControlDefaults();
  resetArrayPointers();
  FSets.MaxCeller = 200000;
  MultiNeighbourFlag = 1;
  GSets.NoGridK = 97;  // the first neighbour list needs 78 MB, the model about 1 GB
  EXPECT_EXIT(
      {
        limitAddressSpace(64L << 20);
        double result = allocateUnstructuredArrays();
        bool keptBefore = Ctrekant.allocated() && CcellnNo.allocated();
        bool noneAfter = !CcelleList.allocated() && !CawList.allocated() && !Cdxdi.allocated();
        std::exit(result == -1 && keptBefore && noneAfter ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  // Obtained before the list: 26 topology and 4 neighbour-count arrays of ints.
  char expected[200];
  std::snprintf(expected, sizeof expected, "Allocated %lf Mbyte when out of memory\n", 30 * 200002 * 4 * 1e-6);
  EXPECT_EQ(dir.read("rezizo.mpi1"), expected);
}

// Runs engined2 in `dir` with its address space limited to `kb` kilobytes.
test::RunResult runEngineLimited(const CaseDir& dir, long kb) {
  std::string command = "cd '" + dir.path().string() + "' && ulimit -v " + std::to_string(kb) + " && exec '" +
                        QUELM_ENGINE_PATH + "' >/dev/null 2>&1";
  test::RunResult result;
  int status = std::system(command.c_str());
  if (WIFEXITED(status)) result.exitCode = static_cast<signed char>(WEXITSTATUS(status));
  return result;
}

TEST_F(AllocationShort, EngineEndsWithMemoryCode) {
  CaseDir dir;
  // The smallest limit (in steps of 4 MB) under which a default run ends
  // normally; 32 MB less falls inside the unstructured allocation, the last
  // and largest thing a run without task letters does.
  long low = 16 << 10, high = 4 << 20;
  ASSERT_EQ(runEngineLimited(dir, high).exitCode, 1);
  while (high - low > (4 << 10)) {
    long mid = (low + high) / 2;
    if (runEngineLimited(dir, mid).exitCode == 1)
      high = mid;
    else
      low = mid;
  }
  auto run = runEngineLimited(dir, high - (32 << 10));
  EXPECT_EQ(run.exitCode, -3);
  std::string log = dir.read("rezizo.mpi1");
  EXPECT_NE(log.find("Error in allocation of arrays. The array size is probably\n"
                     "larger than what is available of memory on your computer\n\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("unstructured arrays"), std::string::npos) << log;
}

}  // namespace
}  // namespace quelm::test
