#!/usr/bin/env bash
# Run by hand: the full fault sweep of the four programs. Each program's sweep test
# (CardvaneSweep, PultraSweep, HlasvelSweep, TyporinSweep) counts the file steps of a short
# race-day scenario, then fails every step once (then space returns) and kills the program just
# before and just after every step and starts it again, checking the program's promises after
# each run. It prints every case tried and what broke, and fails on any broken promise.
#
#   scripts/sweep-io.sh [--sample N] [PROGRAM...]
#
# --sample: only N evenly spread steps per program (the first and the last among them), as the
# CI pass does, in place of every step; PROGRAM: Cardvane, Pultra, Hlasvel or Typorin (default
# all four). The tests run from the plain build in build/ (or $BUILD_DIR), built first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-lib.sh
demo_name=sweep-io.sh
sample=""
programs=()
while (($#)); do
    case "$1" in
    --sample)
        [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "$demo_name: --sample takes a number" >&2; exit 2; }
        sample=$2
        shift 2
        ;;
    -h | --help) usage; exit 0 ;;
    Cardvane | Pultra | Hlasvel | Typorin) programs+=("$1"); shift ;;
    *) echo "$demo_name: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done
((${#programs[@]})) || programs=(Cardvane Pultra Hlasvel Typorin)

demo_build
declare -A binary=([Cardvane]=reader/reader_tests [Pultra]=selfservice/selfservice_tests
    [Hlasvel]=commentator/commentator_tests [Typorin]=fontinstaller/fontinstaller_tests)
if [ -n "$sample" ]; then
    export SI_SWEEP_SAMPLE=$sample
    unset SI_SWEEP
else
    export SI_SWEEP=full
fi
# The tests' own environment (the project's fonts only), as ctest gives it.
fonts=$build_dir/testfonts/fonts.conf
[ ! -f "$fonts" ] || export FONTCONFIG_FILE=$PWD/$fonts

failed=()
for p in "${programs[@]}"; do
    tests=$build_dir/${binary[$p]}
    if [ ! -x "$tests" ]; then
        echo "$demo_name: $tests was not built" >&2
        failed+=("$p")
        continue
    fi
    if ! "$tests" --gtest_list_tests --gtest_filter="${p}Sweep.*" | grep -q '^ '; then
        echo "== $p: no sweep test"
        continue
    fi
    echo "== $p"
    start=$SECONDS
    if ! (cd "$(dirname "$tests")" && "./$(basename "$tests")" --gtest_filter="${p}Sweep.*" \
        --gtest_brief=1); then
        failed+=("$p")
    fi
    echo "== $p: $((SECONDS - start)) s"
done
if ((${#failed[@]})); then
    echo "$demo_name: broken promises in: ${failed[*]}" >&2
    exit 1
fi
echo "$demo_name: no broken promise"
