#!/bin/bash
# One scene of a batch, as one task of the array job render-batch.sh submits.
#SBATCH --job-name=vantelo-entry
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=4
set -euo pipefail
# The array task's number is the batch entry's (from 0, in batch order); -o names its image as
# rendering the whole batch would (OUT-1.png for entry 0).
output=()
[ -n "${VANTELO_OUT:-}" ] && output=(-o "$VANTELO_OUT")
exec "$VANTELO_RENDER" -q --threads "${SLURM_CPUS_PER_TASK:-0}" --entry "$SLURM_ARRAY_TASK_ID" \
  "${output[@]}" "$VANTELO_BATCH"
