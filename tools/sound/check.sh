#!/usr/bin/env bash
# Checks every sound in assets/sounds (OGG Vorbis): format (44100 Hz, 16-bit), length,
# peak level (about -1 dBFS, no clipping) and that the music loops without a seam.
# Usage: tools/sound/check.sh [DIR]     Exit status 1 if any check fails.
set -euo pipefail

dir="${1:-$(cd "$(dirname "$0")/../.." && pwd)/assets/sounds}"
command -v sox >/dev/null || { echo "sox is not installed (apt-get install sox libsox-fmt-vorbis)"; exit 1; }

effects=(ClickButton BestScore GameOver GameComplete Coin HitItem ItemNo ItemNo1 ItemNo2 ItemNo3 ItemNo4)
fail=0

stat_of() { sox "$@" -n stat 2>&1; }
field() { awk -v k="$1" -F: '$1 ~ k {gsub(/ /, "", $2); print $2; exit}'; }

check() {
  local file="$1" min="$2" max="$3"
  if [[ ! -f "$file" ]]; then echo "MISSING $file"; fail=1; return; fi
  local rate bits st len maxa mina peak db ok="ok"
  rate=$(sox --i -r "$file")
  bits=$(sox --i -p "$file")
  st=$(stat_of "$file")
  len=$(field "Length" <<<"$st")
  maxa=$(field "Maximum amplitude" <<<"$st")
  mina=$(field "Minimum amplitude" <<<"$st")
  peak=$(awk -v a="$maxa" -v b="$mina" 'BEGIN{if (b < 0) b = -b; print (a > b ? a : b)}')
  db=$(awk -v p="$peak" 'BEGIN{printf "%.2f", 20 * log(p) / log(10)}')
  [[ "$rate" == 44100 ]] || ok="BAD rate $rate"
  [[ "$bits" == 16 ]] || ok="BAD bits $bits"
  awk -v l="$len" -v lo="$min" -v hi="$max" 'BEGIN{exit !(l >= lo && l <= hi)}' || ok="BAD length"
  awk -v d="$db" 'BEGIN{exit !(d >= -1.5 && d <= -0.5)}' || ok="BAD peak"
  awk -v p="$peak" 'BEGIN{exit !(p < 0.999)}' || ok="CLIPPING"
  printf "%-18s %6.3f s  peak %6s dBFS  %s Hz %s-bit  %s\n" "$(basename "$file")" "$len" "$db" "$rate" "$bits" "$ok"
  [[ "$ok" == ok ]] || fail=1
}

for e in "${effects[@]}"; do check "$dir/$e.ogg" 0.05 1.5; done

music="$dir/Music.ogg"
[[ -f "$music" ]] || music="$dir/Music.wav"
check "$music" 15 30

# A seam shows up as a jump at the join: the largest sample-to-sample step
# across "last 20 ms + first 20 ms" must be no bigger than within those pieces.
if [[ -f "$music" ]]; then
  tail_=(sox "$music" -p trim -0.02)
  head_=(sox "$music" -p trim 0 0.02)
  a=$(stat_of "|${tail_[*]}" | field "Maximum delta")
  b=$(stat_of "|${head_[*]}" | field "Maximum delta")
  j=$(stat_of "|${tail_[*]}" "|${head_[*]}" | field "Maximum delta")
  if awk -v a="$a" -v b="$b" -v j="$j" 'BEGIN{m = (a > b ? a : b); exit !(j <= m * 1.05 + 0.002)}'; then
    echo "Music loop join: max step $j across the join (tail $a, head $b)  ok"
  else
    echo "Music loop join: max step $j across the join (tail $a, head $b)  SEAM"; fail=1
  fi
fi

if [[ $fail -eq 0 ]]; then echo "all sounds ok"; else echo "sound check FAILED"; fi
exit $fail
