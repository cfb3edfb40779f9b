// Time-series output "timeo": the line a flow computation writes after an
// outer iteration (a time step), with the time and the values of the
// monitoring record that applies. The sediment loop writes its own lines.
#pragma once

namespace quelm {

// True when a flow solver writes its time-series line in this outer
// iteration: monitoring records exist, the solver runs outside the sediment
// loop, the first record has started and Iter is a multiple of the F 53
// interval, or 2.
bool timeSeriesDue();

// Empties "timeo" at the start of a flow computation when monitoring records
// exist outside the sediment loop.
void startTimeSeries();

// Appends one line to "timeo": the time and the values of the monitoring
// record that applies at Time.
void writeTimeSeries();

// The flow solvers write a line once an outer iteration (a time step) is
// solved, so that the line stamped t holds the flow at t ...
void writeTimeSeriesIfDue();

// ... and, when the computation ends without an error, its last moment,
// unless that line is already written.
void endTimeSeries();

}  // namespace quelm
