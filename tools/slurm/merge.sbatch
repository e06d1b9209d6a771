#!/bin/bash
# The merge step render-tiles.sh submits after the tiles: it starts once every tile has
# succeeded, checks that the tiles cover the image exactly once and writes the whole image.
#SBATCH --job-name=vantelo-merge
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -euo pipefail
tiles=()
for ((k = 0; k < VANTELO_TILES; k++)); do
  tiles+=("$VANTELO_WORK/tile-$k.png")
done
exec "$VANTELO_RENDER" --merge "$VANTELO_OUT" "${tiles[@]}"
