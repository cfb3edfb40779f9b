# The recommended control lines for a steady channel (docs/performance.md, "Recommended
# settings"): the multigrid step of the pressure correction in every inner
# iteration over all coarse levels, 2 x 3 pressure sweeps, the consistent
# coupling of pressure and velocities, and relaxation 0.9 for U, V, W, k and
# epsilon and 1 for the pressure correction. Sourced by the bench scripts.
recommended=("F 168 3" "K 5 0 0 0 10 0 0" "K 4 1 1 1 2 1 1" "K 3 0.9 0.9 0.9 1 0.9 0.9" "F 171 1")
