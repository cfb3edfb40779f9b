# The recommended control lines for a steady channel (docs/performance.md, "Recommended
# settings"): the multigrid step of the pressure correction in every inner
# iteration over all coarse levels, 2 x 3 pressure sweeps, the consistent
# coupling of pressure and velocities, and relaxation 0.9 for U, V, W, k and
# epsilon and 1 for the pressure correction. Sourced by the bench scripts.
recommended=("F 168 3" "K 5 0 0 0 10 0 0" "K 4 1 1 1 2 1 1" "K 3 0.9 0.9 0.9 1 0.9 0.9" "F 171 1")
# Added after them for cells more than 3 times as long as wide or more than
# 20 times as long as tall, and for a surface that moves (F 36): k and
# epsilon relaxed 0.6 (the log names the grid's largest ratios and the line
# that suits them).
elongated=("K 3 0.9 0.9 0.9 1 0.6 0.6")
# In its place for such cells under a surface that does not move: U, V and W
# relaxed 0.8 as well (on the elongated shapes of bench/grid-matrix.sh 1.0 to
# 1.9 times fewer iterations than 0.9; under a moving surface 0.9 serves).
elongated_fixed=("K 3 0.8 0.8 0.8 1 0.6 0.6")
# Added for a surface that does not move (no F 36): the flow starts from
# rest with k and epsilon of a developed flow's order (G 18 0 0 0 0 k eps,
# k = 0.0015 U^2 and eps = 0.0002 U^3 for a mean velocity U in m/s; the
# bench channels run at 1 m/s). The program's own start estimate gives an
# eddy viscosity about five times the developed flow's, which a large grid
# takes many outer iterations to wash out.
fixed_surface_start=("G 18 0 0 0 0 0.0015 0.0002")
