# SPDX-License-Identifier: MIT
# GCC's -Os saves and restores registers through libgcc's _savegpr_N and
# _restgpr_N_x, which the table's LIBRARIES bring to the link.
