# Shared by render-tiles.sh and render-batch.sh: their options, and finding vantelo-render.
# -p PARTITION  the partition to run in (default: the cluster's default partition)
# -c CPUS       cores per task, handed to vantelo-render as --threads (default 4)
# -w            wait until the last job has ended, and exit with its status
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
partition=()
cpus=4
wait_for_end=()
parse_submit_options() {
  OPTIND=1
  while getopts "p:c:wh" option; do
    case "$option" in
      p) partition=(--partition "$OPTARG") ;;
      c) cpus=$OPTARG ;;
      w) wait_for_end=(--wait) ;;
      *) usage ;;
    esac
  done
  [[ "$cpus" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "$(basename "$0"): bad -c '$cpus': expected a number of cores" >&2; exit 2; }
}
# -w: waits until job $1 (every task of it) has ended, then tells whether every task completed:
# status 0, else 1 with the tasks' states. The controller keeps an ended job's state for some
# minutes (MinJobAge), long enough for a poll every few seconds.
job_states() {
  scontrol --oneliner show job "$1" 2>/dev/null | grep -o 'JobState=[A-Z_]*' | sort | uniq -c || true
}
wait_for_job() {
  local states
  while states=$(job_states "$1") && grep -qE 'PENDING|RUNNING|CONFIGURING|COMPLETING|SUSPENDED' <<<"$states"; do
    sleep 2
  done
  if [ -n "$states" ] && ! grep -qv 'JobState=COMPLETED' <<<"$states"; then
    return 0
  fi
  echo "$(basename "$0"): job $1 did not complete:" ${states:-its state is unknown} >&2
  return 1
}
# The program: $VANTELO_RENDER, else vantelo-render on the PATH. The jobs run it by this path,
# so it must be reachable from every node (a shared folder, or installed alike everywhere).
find_renderer() {
  VANTELO_RENDER=${VANTELO_RENDER:-$(command -v vantelo-render || true)}
  if [ -z "$VANTELO_RENDER" ] || [ ! -x "$VANTELO_RENDER" ]; then
    echo "$(basename "$0"): vantelo-render not found: put it on the PATH or set VANTELO_RENDER" >&2
    exit 2
  fi
  VANTELO_RENDER=$(cd "$(dirname "$VANTELO_RENDER")" && pwd)/$(basename "$VANTELO_RENDER")
  export VANTELO_RENDER
}
