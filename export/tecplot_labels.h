// The labels of the two Tecplot writers, the plan view (tecplot_2d.cpp) and
// the finite-element file (tecplot_fe.cpp), written between double quotes in
// the VARIABLES line: one table, most letters labelled alike in both files.
// Internal to export/.
#pragma once

#include <span>
#include <string>

#include "export/fields.h"

namespace quelm {

enum class TecplotFile { Both, Plan, Cells };

struct TecplotLabel {
  TecplotFile file;  // the file the label is for
  LetterLabel label;
};

inline constexpr TecplotLabel TecplotLabels[] = {
    {TecplotFile::Both, {'A', "Reynolds number", LabelNumbers::None}},
    {TecplotFile::Both, {'B', "Bed slope ", LabelNumbers::None}},
    {TecplotFile::Both, {'C', "Secondary current angle ", LabelNumbers::None}},
    {TecplotFile::Both, {'D', "Depth-averaged velocity", LabelNumbers::None}},
    {TecplotFile::Both, {'E', "Residual epsilon %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'F', "Froude number", LabelNumbers::None}},
    {TecplotFile::Both, {'G', "Yield ratio", LabelNumbers::None}},
    {TecplotFile::Both, {'H', "Residual horizontal velocity %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'K', "Residual k %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'O', "Potential bed concentration ", LabelNumbers::None}},
    {TecplotFile::Both, {'P', "Porosity %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'R', "Residual pressure %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'T', "Horizontal normal stress (Pa)", LabelNumbers::None}},
    {TecplotFile::Both, {'V', "Horiz. velocity", LabelNumbers::None}},
    {TecplotFile::Both, {'u', "Horiz. velocity", LabelNumbers::None}},
    {TecplotFile::Both, {'W', "Residual vertical velocity %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'b', "Bed form height", LabelNumbers::None}},
    {TecplotFile::Both, {'c', "Sediment conc. lev %d size %d", LabelNumbers::LevelSize}},
    {TecplotFile::Both, {'d', "Eddy-viscosity-horiz %d ", LabelNumbers::Level}},
    {TecplotFile::Plan, {'e', "Epsilon %d ", LabelNumbers::Level}},
    {TecplotFile::Cells, {'e', "Epsilon", LabelNumbers::None}},
    {TecplotFile::Both, {'h', "Roughness/Depth", LabelNumbers::None}},
    {TecplotFile::Both, {'k', "Turbulent k %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'l', "Bed sediment thickness", LabelNumbers::None}},
    {TecplotFile::Both, {'q', "Water Quality %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'r', "Roughness", LabelNumbers::None}},
    {TecplotFile::Both, {'s', "Bed movement", LabelNumbers::None}},
    {TecplotFile::Both, {'t', "Sediment thickness", LabelNumbers::None}},
    {TecplotFile::Both, {'v', "Water level", LabelNumbers::None}},
    {TecplotFile::Both, {'w', "Uz %d ", LabelNumbers::Level}},
    {TecplotFile::Both, {'x', "Temperature gradient", LabelNumbers::None}},
    {TecplotFile::Both, {'y', "Depth", LabelNumbers::None}},
    {TecplotFile::Both, {'z', "Bed level", LabelNumbers::None}},
    {TecplotFile::Plan, {'I', "Eddy-viscosity-vert%d ", LabelNumbers::Level}},
    {TecplotFile::Cells, {'I', "Eddy-viscosity-vert %d ", LabelNumbers::Level}},
    {TecplotFile::Plan, {'L', "Sediment layer %d thickness", LabelNumbers::Level}},
    {TecplotFile::Cells, {'L', "Top sediment layer thickness", LabelNumbers::None}},
    {TecplotFile::Plan, {'N', "Bed solid fraction layer %d ", LabelNumbers::Level}},
    {TecplotFile::Plan, {'a', "D%2d level %d", LabelNumbers::PercentLevel}},
    {TecplotFile::Cells, {'a', "D%2d layer %d", LabelNumbers::PercentLayer}},
    {TecplotFile::Plan, {'f', "Bed sediment fraction, size %d, level %d", LabelNumbers::SizeLevel}},
    {TecplotFile::Cells, {'f', "Bed sediment fraction, size %d", LabelNumbers::Size}},
    {TecplotFile::Cells, {'g', "Water_level", LabelNumbers::None}},
    {TecplotFile::Plan, {'i', "No. cells vertical direction", LabelNumbers::None}},
    {TecplotFile::Cells, {'i', "No_cells vertical direction", LabelNumbers::None}},
    {TecplotFile::Plan, {'m', "Bed shear", LabelNumbers::None}},
    {TecplotFile::Cells, {'m', "Bed_shear", LabelNumbers::None}},
    {TecplotFile::Plan, {'p', "Pressure %d ", LabelNumbers::Level}},
    {TecplotFile::Cells, {'p', "Pressure_%d ", LabelNumbers::Level}},
};

// The label of entry `e` in `file`; "Error" for a letter the table does not
// list for it. Letter a of the finite-element file prints the layer that an
// earlier writer left in OutputLayer.
inline std::string tecplotLabel(TecplotFile file, const OutputVariableRec& e) {
  for (const TecplotLabel& l : TecplotLabels)
    if (l.label.letter == e.letter && (l.file == TecplotFile::Both || l.file == file))
      return entryLabel(std::span<const LetterLabel>(&l.label, 1), e);
  return "Error";
}

// The data types of a zone's variables: the three coordinates in double, so
// that survey coordinates (a national grid's 5 432 109.876 m) keep their
// millimetres in a reader that would store single precision; the other
// variables (velocities, the letters' fields) in single.
inline std::string tecplotDataTypes(int variables) {
  std::string types = "DT=(";
  for (int n = 0; n < variables; ++n) types += n == 0 ? "DOUBLE" : n < 3 ? " DOUBLE" : " SINGLE";
  return types + ")";
}

}  // namespace quelm
