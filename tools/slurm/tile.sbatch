#!/bin/bash
# One tile of a scene, as one task of the array job render-tiles.sh submits. The settings come
# from the environment render-tiles.sh exports (sbatch passes it on to the job).
#SBATCH --job-name=vantelo-tile
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=4
set -euo pipefail
# The array task's number is the tile's; the tile renders on the cores Slurm gave this task.
exec "$VANTELO_RENDER" -q --threads "${SLURM_CPUS_PER_TASK:-0}" \
  --tile "$SLURM_ARRAY_TASK_ID/$VANTELO_TILES" -o "$VANTELO_WORK/tile-$SLURM_ARRAY_TASK_ID.png" "$VANTELO_SCENE"
