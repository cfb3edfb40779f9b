// The value table's records of the B data sets: grid regions, read in a
// second pass over the control file.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Rules beside the table, in readB (control/bsets.cpp): the kind is 0 to 19;
// kind 0 takes the whole grid and may leave the lines out; each first line
// is not above its last one, which is at most G 1's lines; at most 20 B data
// sets. A capital B followed by a number anywhere in the file, also in a
// comment, is read as a B data set, except where the first pass read it as
// part of a data set (a G 24 letter, the F 2 letters, a title).
constexpr ValueField kFields[] = {
    exampleOf(indexedBy(noneByDefault(listedInt('B', 1, 1, "BRecord.iFirst", 0, 2, kNoLimit, "",
                                                "the first i line of the region of the kind (0 to 19); kind 0 "
                                                "takes the whole grid and may leave the four lines out; at most 20 "
                                                "B data sets, read in a second pass over the file, so that a "
                                                "capital B followed by a number anywhere, also in a comment, is one, "
                                                "unless a data set reads it (a G 24 letter, the F 2 letters, a "
                                                "title); "
                                                "the records are stored and no computation reads them")),
                        "kind"),
              "2"),
    exampleOf(indexedBy(noneByDefault(listedInt('B', 1, 2, "BRecord.iLast", 0, 2, kNoLimit, "",
                                                "the last i line, at most the i lines of G 1")),
                        "kind"),
              "10"),
    exampleOf(indexedBy(noneByDefault(listedInt('B', 1, 3, "BRecord.jFirst", 0, 2, kNoLimit, "",
                                                "the first j line")),
                        "kind"),
              "2"),
    exampleOf(indexedBy(noneByDefault(listedInt('B', 1, 4, "BRecord.jLast", 0, 2, kNoLimit, "",
                                                "the last j line, at most the j lines of G 1")),
                        "kind"),
              "5"),
};

}  // namespace

constexpr ValueGroup kValueGroupB{"B", 'B', kFields, "Input error for B in control"};

}  // namespace quelm::control
