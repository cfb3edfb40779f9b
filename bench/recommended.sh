# The recommended control lines for a steady channel (README, "Recommended
# settings"): the multigrid step of the pressure correction in every inner
# iteration over all coarse levels, 15 pressure sweeps, and relaxation
# 0.8 for U, V, W, 0.4 for the pressure correction and 0.6 for k and
# epsilon. Sourced by the bench scripts.
recommended=("F 168 3" "K 5 0 0 0 10 0 0" "K 4 1 1 1 5 1 1" "K 3 0.8 0.8 0.8 0.4 0.6 0.6")
