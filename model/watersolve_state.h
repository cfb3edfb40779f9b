// What the flow solver keeps between its calls.
#pragma once

namespace quelm {

// Inner iterations done in the latest outer iteration.
inline int InnerIterUsed = 0;

// Statistics over the outer iterations: sum of their largest residuals, sum
// of the inner iterations done, number of outer iterations. Reset when the
// flow field is set up afresh.
inline double LargestResidualSum = 0;
inline long InnerIterSum = 0;
inline long OuterIterCount = 0;

}  // namespace quelm
