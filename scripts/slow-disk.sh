#!/usr/bin/env bash
# Run by hand: does a slow disk hold up the stations or the window? Cardvane reads SIACs from
# several station simulators at once while the syncs of one folder take --sync ms each (a
# preloaded library sleeps in fsync/fdatasync for files under it, as a cheap USB stick or a
# network share would). COM1 writes into the slow folder, the others into a fast one; with
# --all every port writes into the slow folder. Each station gets --cards SIACs, one every
# 2 s, each pulled 1.5 s after it went in, beeped or not. At the end it reports, from the
# simulators' logs and the chip data files:
#   - the median readout (card in to acknowledgement) of the stations with a fast folder, and
#     of all stations;
#   - cards never acknowledged while in the station, and acknowledgements a card got before
#     any of its blocks was read (another runner's beep);
#   - cards acknowledged but not in a chip data file once Cardvane has ended, and records
#     that make up no whole card;
#   - the window's answer time: a picture of the main form asked every 200 ms (SIGUSR1) while
#     the cards come, median and worst time until it is written.
#
#   scripts/slow-disk.sh [--stations N] [--sync MS] [--all] [--cards N]
#
# --stations: 1 to 18 (default 4); --sync: ms each sync of the slow folder takes (default
# 500; 0 for a run to compare with); --cards: SIACs per station (default 6). The folder is
# $DEMO_DIR, else $TMPDIR/cardvane-slowdisk-<user>.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/demo-lib.sh
demo_name=slow-disk.sh
stations=4
sync=500
all=0
cards=6
while (($#)); do
    case "$1" in
    --stations) number "$1" "${2:-}"; stations=$2; shift 2 ;;
    --sync) number "$1" "${2:-}"; sync=$2; shift 2 ;;
    --cards) number "$1" "${2:-}"; cards=$2; shift 2 ;;
    --all) all=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "$demo_name: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done
if [ "$stations" -lt 1 ] || [ "$stations" -gt 18 ]; then
    echo "$demo_name: 1 to 18 stations" >&2
    exit 2
fi

demo_build
cardvane=$root/$build_dir/reader/cardvane
sisim=$root/$build_dir/tools/sisim/sisim
shim=$root/$build_dir/tools/libslowsync.so
demo_require "$cardvane" "$sisim"
[ -f "$shim" ] || { echo "$demo_name: $shim was not built" >&2; exit 1; }
demo_folder /tmp/cardvane-slowdisk QZ_SI.ini "; scratch folder of scripts/slow-disk.sh"
demo_display ""
rm -rf "$demo/slow" "$demo/fast"
rm -f "$demo"/sim*.log "$demo"/sim*.out "$demo"/sim*.txt "$demo"/ping.txt "$demo"/form.png
mkdir -p "$demo/slow" "$demo/fast"

cv_pid=""
ping_pid=""
sim_pids=()
stop_all() {
    [ -z "$ping_pid" ] || kill "$ping_pid" 2>/dev/null || true
    [ -z "$cv_pid" ] || kill "$cv_pid" 2>/dev/null || true
    local p
    for p in "${sim_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap stop_all EXIT

start_wait=$((3000 + stations * 300))
for ((k = 1; k <= stations; k++)); do
    {
        echo "wait $((start_wait + (k - 1) * 2000 / stations))"
        for ((i = 1; i <= cards; i++)); do
            echo "insert siac $((8000000 + k * 1000 + i))"
            echo "wait 1500"
            echo "remove"
            echo "wait 500"
        done
        echo "wait 1000"
        echo "quit"
    } >"$demo/sim$k.txt"
done
demo_start_sims "$stations"
{
    echo "$marker"
    printf '[fQZ_SI]\nZavod=1\nEtapa=1\nPodleRavlin=0\n'
    for ((k = 1; k <= stations; k++)); do
        folder=$demo/fast
        if [ "$k" = 1 ] || [ "$all" = 1 ]; then folder=$demo/slow; fi
        printf '[COM%d]\nZarizeni=%s\nRezim=1\nInfoOkno=0\nPath=%s\n' "$k" "${ptys[k - 1]}" \
            "$folder"
    done
    echo "[DisableCOM]"
    for ((k = 1; k <= 18; k++)); do echo "COM$k=$((k > stations ? 1 : 0))"; done
} | sed 's/$/\r/' >"$demo/QZ_SI.ini"

echo "$stations simulators, $cards SIACs each; syncs under $([ "$all" = 1 ] && echo "every port's" || echo "COM1's") folder take $sync ms; folder $demo"
(cd "$demo" && CARDVANE_SCREENSHOT=$demo/form.png LD_PRELOAD=$shim SLOWSYNC_DIR=$demo/slow \
    SLOWSYNC_MS=$sync exec "$cardvane") >"$demo/cardvane.log" 2>&1 &
cv_pid=$!

# The window's answer time: a picture asked for, and the time until it is written.
# Asked from when the cards come (start-up detection holds the window up by design).
python3 - "$cv_pid" "$demo/form.png" "$demo/ping.txt" "$start_wait" <<'PY' &
import os, signal, sys, time
pid, png, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
time.sleep(int(sys.argv[4]) / 1000 + 1)
with open(out, "w") as f:
    while True:
        try:
            before = os.stat(png).st_mtime_ns
        except FileNotFoundError:
            before = 0
        start = time.monotonic()
        try:
            os.kill(pid, signal.SIGUSR1)
        except ProcessLookupError:
            break
        while time.monotonic() - start < 10:
            try:
                if os.stat(png).st_mtime_ns != before:
                    break
            except FileNotFoundError:
                pass
            time.sleep(0.001)
        f.write("%.1f\n" % ((time.monotonic() - start) * 1000))
        f.flush()
        time.sleep(0.2)
PY
ping_pid=$!
for p in "${sim_pids[@]}"; do wait "$p" || true; done
kill "$ping_pid" 2>/dev/null || true
wait "$ping_pid" 2>/dev/null || true
ping_pid=""
closed_at=$(date +%s%N)
kill -TERM "$cv_pid" 2>/dev/null || true
wait "$cv_pid" || true
cv_pid=""
close_ms=$((($(date +%s%N) - closed_at) / 1000000))

python3 - "$demo" "$stations" "$all" "$close_ms" <<'PY'
import glob, os, re, statistics, struct, sys
demo, stations, all_slow, close_ms = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4]
line = re.compile(r"sisim\s+([0-9.]+) (.*)")
fast, every, missed, wrong, acked = [], [], 0, 0, set()
for k in range(1, stations + 1):
    inserted, card, read = {}, None, False
    for raw in open(os.path.join(demo, "sim%d.log" % k), errors="replace"):
        m = line.match(raw)
        if not m:
            continue
        t, text = float(m.group(1)), m.group(2)
        if (m2 := re.match(r"card \S+ (\d+) inserted", text)):
            card, read = m2.group(1), False
            inserted[card] = t
        elif text.startswith("tx block") and card is not None:
            read = True
        elif (m2 := re.match(r"ACK: card (\d+) acknowledged", text)):
            if not read:
                wrong += 1
            ms = (t - inserted[m2.group(1)]) * 1000
            every.append(ms)
            if k != 1 and not all_slow:
                fast.append(ms)
            acked.add(int(m2.group(1)))
        elif re.match(r"card \S+ \d+ removed; acknowledged: no", text):
            missed += 1
        elif re.match(r"card \S+ \d+ removed", text):
            card = None
written, torn = set(), 0
for f in glob.glob(os.path.join(demo, "*", "C*_0001.si1")):
    data = open(f, "rb").read()
    torn += len(data) % 154
    recs = [data[i:i + 154] for i in range(0, len(data) - len(data) % 154, 154)]
    i = 0
    while i < len(recs):
        n = int(recs[i][12:12 + recs[i][11]].decode().strip() or 0)
        block = struct.unpack("<H", recs[i][22:24])[0]
        if block == 1 and i + 3 < len(recs) and all(struct.unpack("<H", recs[i + j][22:24])[0] == j + 1 for j in range(4)):
            if n in written:
                torn += 1  # written twice
            written.add(n)
            i += 4
        else:
            torn += 1
            i += 1
pings = [float(x) for x in open(os.path.join(demo, "ping.txt")) if x.strip()]
med = lambda v: "%.0f ms" % statistics.median(v) if v else "-"
print("readout (card in to acknowledgement), median: fast-folder stations %s, all stations %s (%d cards acknowledged)" % (med(fast), med(every), len(every)))
print("cards never acknowledged in the station: %d; acknowledged before any block was read: %d" % (missed, wrong))
print("acknowledged but not in a chip data file: %d; torn or doubled: %d" % (len(acked - written), torn))
if pings:
    print("window answer: median %.0f ms, worst %.0f ms (%d pings)" % (statistics.median(pings), max(pings), len(pings)))
print("close took %s ms" % close_ms)
PY
grep -a "cardvane:" "$demo/cardvane.log" || true
