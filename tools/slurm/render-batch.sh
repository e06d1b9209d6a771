#!/usr/bin/env bash
# Renders each scene of BATCH.rat on a Slurm cluster, one array task per entry. With OUT.png
# each scene's image is written as rendering the whole batch would write it (OUT-1.png for the
# first entry, ...). Logs go to the folder BATCH.logs beside the batch.
#   tools/slurm/render-batch.sh [-p PARTITION] [-c CPUS] [-w] BATCH.rat [OUT.png]
# Run it from the folder the scenes' relative paths start from: the jobs run there too.
set -euo pipefail
usage() {
  echo "usage: $(basename "$0") [-p PARTITION] [-c CPUS] [-w] BATCH.rat [OUT.png]" >&2
  exit 2
}
source "$(dirname "$0")/submit-common.sh"
parse_submit_options "$@"
shift $((OPTIND - 1))
[ $# -ge 1 ] && [ $# -le 2 ] || usage
batch=$1 out=${2:-}
[ -z "$out" ] || [[ "$out" == *.png ]] || { echo "$(basename "$0"): '$out' does not end in .png" >&2; exit 2; }
find_renderer

# The entries, numbered as --entry takes them; a batch with an error renders nothing.
entries=$("$VANTELO_RENDER" --list "$batch" | wc -l)
[ "$entries" -gt 0 ] || { echo "$(basename "$0"): $batch names no script" >&2; exit 1; }
logs=${batch%.*}.logs
mkdir -p "$logs"
[ -z "$out" ] || mkdir -p "$(dirname "$out")"
export VANTELO_BATCH=$batch VANTELO_OUT=$out
# The scenes: an array of one task per entry, each on CPUS cores.
job=$(sbatch --parsable "${partition[@]}" --cpus-per-task "$cpus" --array "0-$((entries - 1))" \
  --output "$logs/entry-%A_%a.log" "$here/entry.sbatch")
job=${job%%;*}
echo "$(basename "$0"): $entries scenes of $batch: job $job, logs in $logs/" >&2
# -w: until every scene has ended.
[ ${#wait_for_end[@]} -eq 0 ] || wait_for_job "$job"
