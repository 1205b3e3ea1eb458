#!/usr/bin/env bash
# The parameter sets on which other builds' drawings are held to this machine's: the viewing angles from
# -720 to 720 degrees by 15 against a few vertical ones, whole degrees in between, fractions, the
# transform's limits and malformed texts, every axis. One set a line, as draw-digest reads them.
set -euo pipefail
awk 'BEGIN {
  axes[0] = "red"; axes[1] = "green"; axes[2] = "blue"
  n = split("0 20 45 89.99999999999999 90 90.00000000000001 135 180 -30 270 1e300 1e400 nan 5e-153 $FF", vertical, " ")
  for (h = -720; h <= 720; h += 15)
    for (i = 1; i <= n; ++i) { c = (h * 7 + i * 31) % 700 - 200; printf "%s\t%s\t%d\t%s\n", h, vertical[i], c, axes[(h / 15 + i) % 3] }
  for (k = 0; k < 300; ++k) printf "%.17g\t%.17g\t%d\t%s\n", (k * 7919 % 14400) / 10 - 720, (k * 104729 % 3600) / 97, k - 20, axes[k % 3]
}'
