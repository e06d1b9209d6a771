#!/usr/bin/env bash
# Renders SCENE as N tiles on a Slurm cluster, one array task per tile, and merges them into
# OUT.png once they have all succeeded. Tiles and logs go to the folder OUT.tiles beside OUT.
#   tools/slurm/render-tiles.sh [-p PARTITION] [-c CPUS] [-w] SCENE N OUT.png
# Run it from the folder the scene's relative paths start from: the jobs run there too.
set -euo pipefail
usage() {
  echo "usage: $(basename "$0") [-p PARTITION] [-c CPUS] [-w] SCENE N OUT.png" >&2
  exit 2
}
source "$(dirname "$0")/submit-common.sh"
parse_submit_options "$@"
shift $((OPTIND - 1))
[ $# -eq 3 ] || usage
scene=$1 tiles=$2 out=$3
[[ "$tiles" =~ ^[1-9][0-9]{0,4}$ ]] || { echo "$(basename "$0"): bad N '$tiles': expected a number of tiles" >&2; exit 2; }
[[ "$out" == *.png ]] || { echo "$(basename "$0"): '$out' does not end in .png" >&2; exit 2; }
[ -f "$scene" ] || { echo "$(basename "$0"): cannot read '$scene'" >&2; exit 2; }
find_renderer

work=${out%.png}.tiles
mkdir -p "$work/logs"
export VANTELO_SCENE=$scene VANTELO_TILES=$tiles VANTELO_WORK=$work VANTELO_OUT=$out
# The tiles: an array of N tasks, each on CPUS cores; %A is the array's job id, %a the task's.
tile_job=$(sbatch --parsable "${partition[@]}" --cpus-per-task "$cpus" --array "0-$((tiles - 1))" \
  --output "$work/logs/tile-%A_%a.log" "$here/tile.sbatch")
tile_job=${tile_job%%;*}
echo "$(basename "$0"): $tiles tiles of $scene: job $tile_job, into $work/" >&2
# The merge: after every tile has ended well (afterok); if one fails it is cancelled instead of
# waiting for ever.
merge_job=$(sbatch --parsable "${partition[@]}" --dependency "afterok:$tile_job" --kill-on-invalid-dep=yes \
  --output "$work/logs/merge-%j.log" "$here/merge.sbatch")
merge_job=${merge_job%%;*}
echo "$(basename "$0"): merge into $out: job $merge_job, after the tiles" >&2
# -w: until the merge has ended (or was cancelled because a tile failed).
[ ${#wait_for_end[@]} -eq 0 ] || wait_for_job "$merge_job"
