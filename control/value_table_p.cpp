// The value table's records of the P data sets (output options) and of the
// title T.
#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// Ties the output options of P 2 to P 16 and the title T to their variables in PSets and TSets,
// with defaults, limits and explaining texts. The field makers build the plain records, and the
// wrappers around them add a refusal text, an example value or the mark that a value has no
// default. A refusal text of its own is given with the first value of a data set and covers the
// whole set, as the two messages of P 12 show. The records end in two groups, one for each letter.
constexpr const char* kUnused = "no computation reads it; kept for old control files";
// Used for the five values of P 2. Unlike the values under kUnused, these come out again in
// "control.new", so their defaults are visible to the user: 1 for the first three and 0 for the
// last two. A changed default or a dropped record would therefore change a written file, although
// no result depends on it.
constexpr const char* kUnusedWritten = "no computation reads it; written back to \"control.new\"";
// Stands before the count in P 12 and P 13 and has to be read although nothing uses it: in "P 12 7
// 2 5 10" the 7 is this value, 2 the count, and 5 and 10 the list. Without its record the 7 would
// take the place of the count. The 0 given to the maker lies below the lower limit of 1, and
// noneByDefault marks it as no real default.
constexpr const char* kListFirst = "a first integer of the list, which no computation reads";
// Has no lower limit, so 0 or a negative count is accepted and means an empty list, while
// MaxPValues caps the length. The example count of 2 belongs to the example list "5 10" in the
// record after it, so the two must be changed together or the example line no longer fits its own
// count.
constexpr const char* kListCount = "the number of integers that follow (below 1: none)";
// One record stands for the whole list, however long it is, so it names no single variable and its
// position 3 is only that of the first listed value. With a count of 2, the values 5 and 10 take
// positions 3 and 4. The limits 1 to 10000 hold for each listed value, and the 0 given to the
// maker is again no default, as it lies below them.
constexpr const char* kListValue = "the listed integers, which no computation reads";

// Rules beside the table, in the P handler (control/kptw_sets.cpp):
// P 3's grid line, level and size at most one past G 1's sizes
// (plotPositionFits); P 6's first value not above its second; P 12 and
// P 13 read a count and that many values (readValueList); P 16's second and
// fourth values at most one past G 1's i and j lines.
constexpr ValueField kFields[] = {
    refusedWith(realField('P', 2, 1, "P2Real1", PSets.P2Real1, 1, -kNoLimit, kNoLimit, "", kUnusedWritten),
                ""),
    realField('P', 2, 2, "P2Real2", PSets.P2Real2, 1, -kNoLimit, kNoLimit, "", kUnusedWritten),
    realField('P', 2, 3, "P2Real3", PSets.P2Real3, 1, -kNoLimit, kNoLimit, "", kUnusedWritten),
    realField('P', 2, 4, "P2Real4", PSets.P2Real4, 0, -kNoLimit, kNoLimit, "", kUnusedWritten),
    realField('P', 2, 5, "P2Real5", PSets.P2Real5, 0, -kNoLimit, kNoLimit, "", kUnusedWritten),
    intField('P', 3, 1, "P3Int1", PSets.P3Int1, 2, 1, kNoLimit, "", "no computation reads it"),
    intField('P', 3, 2, "PlotJ", PSets.PlotJ, 2, 0, kNoLimit, "",
             "the j grid line printed in the title line of the Tecplot plan file; at most the j lines of G 1 plus 1"),
    intField('P', 3, 3, "PlotLevel", PSets.PlotLevel, 2, 1, kNoLimit, "",
             "the grid level, counted from the bed, that the plan-view Tecplot and ParaView files show; at most "
             "the levels of G 1 plus 1"),
    intField('P', 3, 4, "PlotSize", PSets.PlotSize, 1, 0, kNoLimit, "",
             "the sediment size that the size-dependent variables of the plan-view files show; at most the sizes "
             "of G 1"),
    refusedWith(charField('P', 4, 1, "Plot2DLetterGiven", PSets.Plot2DLetterGiven, 'g',
                          "the quantity of the ParaView plan-view file, a letter of the G 24 list; the first "
                          "character after the blanks and line ends that follow the number; replaced by Z when "
                          "the grid has more than 100000 cells"),
                ""),
    refusedWith(intField('P', 5, 1, "P5Int1", PSets.P5Int1, 0, -kNoLimit, kNoLimit, "", kUnused), ""),
    realField('P', 6, 1, "P6Real1", PSets.P6Real1, 0, -kNoLimit, kNoLimit, "",
              "no computation reads it; both values must be read, the first not above the second; an accepted P 6 "
              "sets P6Given to 1"),
    realField('P', 6, 2, "P6Real2", PSets.P6Real2, 0, -kNoLimit, kNoLimit, "",
              "no computation reads it; both values must be read, the first not above the second; an accepted P 6 "
              "sets P6Given to 1"),
    refusedWith(exampleOf(charField('P', 7, 1, "P7Char1", PSets.P7Char1, 0,
                                    "no computation reads it; the first character after the blanks and line ends "
                                    "that follow the number"),
                          "q"),
                ""),
    refusedWith(intField('P', 8, 1, "P8Int1", PSets.P8Int1, 0, -kNoLimit, kNoLimit, "", kUnused), ""),
    refusedWith(exampleOf(intField('P', 9, 1, "NumberedOutput", PSets.NumberedOutput, 0, -kNoLimit, kNoLimit,
                                   "iterations",
                                   "above 0: the flow solvers write the component file every this many "
                                   "iterations, and the concentration files are written as numbered files"),
                          "100"),
                ""),
    refusedWith(exampleOf(intField('P', 10, 1, "ResultInterval", PSets.ResultInterval, 0, -kNoLimit,
                                   kNoLimit, "iterations",
                                   "the solvers write results every this many iterations, at the iterations n "
                                   "that the result file's line \"Results, iter = n\" gives as P 10 - 1, "
                                   "2 P 10 - 1, ... (99, 199, ... for P 10 100), and at the end (0: only at the "
                                   "end); a sediment run (letter S) writes them after the bed change of the steps "
                                   "P 10, 2 P 10, ..., labelled with that step and its end time; not 0 also "
                                   "makes the result and viewer files numbered, one number for each moment: a "
                                   "write at the end that repeats the last one (convergence, then letter M) adds no "
                                   "numbered file, and in a chain the files of one moment take one number, the "
                                   "first free in every process"),
                          "500"),
                ""),
    refusedWith(intField('P', 11, 1, "MonitorType", PSets.MonitorType, 0, -kNoLimit, kNoLimit, "",
                         "an extra line of the iteration monitor: 1 the amount, 2 the average surface "
                         "concentration, 3 the average top velocity, 4 counts; 0 none"),
                ""),
    refusedWith(noneByDefault(intField('P', 12, 1, "P12Int1", PSets.P12Int1, 0, 1, kNoLimit, "", kListFirst)),
                "\"Error 1 reading P 12 data set\" (the first two values) or \"Error 2 reading P 12 data set\" (a "
                "listed value)"),
    exampleOf(intField('P', 12, 2, "NoP12Values", PSets.NoP12Values, 0, -kNoLimit, MaxPValues, "", kListCount),
              "2"),
    exampleOf(noneByDefault(listedInt('P', 12, 3, "P12Values[1..NoP12Values]", 0, 1, 10000, "", kListValue)),
              "5 10"),
    refusedWith(noneByDefault(intField('P', 13, 1, "P13Int1", PSets.P13Int1, 0, 1, kNoLimit, "", kListFirst)),
                "\"Error 1 reading P 13 data set\" (the first two values) or \"Error 2 reading P 13 data set\" (a "
                "listed value)"),
    exampleOf(intField('P', 13, 2, "NoP13Values", PSets.NoP13Values, 0, -kNoLimit, MaxPValues, "", kListCount),
              "2"),
    exampleOf(noneByDefault(listedInt('P', 13, 3, "P13Values[1..NoP13Values]", 0, 1, 10000, "", kListValue)),
              "5 10"),
    refusedWith(realField('P', 14, 1, "P14Real1", PSets.P14Real1, 0, 0, kNoLimit, "", kUnused),
                "\"Error reading P 14 data set\""),
    refusedWith(intField('P', 15, 1, "DebugResultIter", PSets.DebugResultIter, 0, 0, kNoLimit, "iterations",
                         "once the iteration count exceeds it, the solvers write results at every one of their "
                         "writing points (before and after the SIMPLE corrections and the grid updates); not 0 "
                         "also makes those files numbered"),
                "\"Error reading P 15 data set\""),
    refusedWith(intField('P', 16, 1, "P16Int1", PSets.P16Int1, 0, -1, kNoLimit, "", kUnused),
                "\"Error reading P 16 data set\""),
    intField('P', 16, 2, "P16Int2", PSets.P16Int2, 0, -kNoLimit, kNoLimit, "",
             "no computation reads it; at most the i lines of G 1 plus 1"),
    noneByDefault(intField('P', 16, 3, "P16Int3", PSets.P16Int3, 0, 1, kNoLimit, "", kUnused)),
    intField('P', 16, 4, "P16Int4", PSets.P16Int4, 0, -kNoLimit, kNoLimit, "",
             "no computation reads it; at most the j lines of G 1 plus 1"),
};

// Rules beside the table, in the T handler (control/kptw_sets.cpp): the
// title ends at the first character that is not printable or after 68
// characters.
constexpr ValueField kTitleFields[] = {
    refusedWith(exampleOf(textField('T', -1, 1, "Title", TSets.Title + 1,
                                    "the title printed in the headers of the result file and the viewer files and "
                                    "written back to \"control.new\": the characters right after the letter T "
                                    "(normally a blank) up to the line end, at most 68; a longer line is cut there "
                                    "and its rest is read as further data sets; a capital T anywhere in the "
                                    "file, also in a comment, "
                                    "starts a new title"),
                          "Bend of the river, 2 m3/s"),
                ""),
};

}  // namespace

// This message serves the sets without a refusal text of their own, P 3 and P 6, and reads "Input
// error for P 6 in control". The limits in the records look at one value at a time: "P 6 3 2"
// passes both of them and is refused only by the handler's comparison. Likewise PlotLevel has no
// upper limit here because it depends on the grid: with 11 levels in G 1, 12 is the highest
// accepted.
constexpr ValueGroup kValueGroupP{"P", 'P', kFields, "Input error for %c %d in control"};
// The title needs a group of its own because a group carries one letter. T has no set number in
// the control file, hence the -1 in its record, and the empty message has no placeholder that
// could print it. The text is stored from element 1 of Title, so code that uses it must start
// there too. Of a line of 70 characters the first 68 become the title, and the last two are read
// as the start of further data.
constexpr ValueGroup kValueGroupT{"T", 'T', kTitleFields, ""};

}  // namespace quelm::control
