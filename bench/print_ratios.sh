#!/bin/sh
# Prints the ratios the benchmarks appended to the table file (tab-separated: name, input, min,
# median, target, what both sides do) as one aligned table.
file=${1:?usage: print_ratios.sh TABLE}
[ -s "$file" ] || { echo "no ratios recorded in $file"; exit 0; }
echo
echo "ratios, ours / peer (time; below 1 is faster than the peer)"
awk -F'\t' '
  { n[NR]=$1; s[NR]=$2; mn[NR]=$3; md[NR]=$4; t[NR]=$5; w[NR]=$6
    if (length($1) > wn) wn = length($1); if (length($2) > ws) ws = length($2) }
  END {
    fmt = "%-" wn "s  %-" ws "s  %6s  %6s  %6s  %s\n"
    printf fmt, "benchmark", "input", "min", "median", "target", "sides"
    for (i = 1; i <= NR; i++) printf fmt, n[i], s[i], mn[i], md[i], t[i], w[i]
  }' "$file"
