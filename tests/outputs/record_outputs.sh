#!/usr/bin/env bash
# Records what the batch program does for a fixed set of runs, completed and
# refused: the exit status, standard output and error, the report (its date
# and time lines replaced by a mark), the two pictures, the results for other
# programs (Touchstone with its date line marked, CSV, analysis, JSON) and the
# list lines fitted to makers' Touchstone files. Two recordings,
# made by two builds, are compared with `diff -r`, so a change that must not
# alter any output can be checked against the program before it:
#
#   tests/outputs/record_outputs.sh build-before/app/bypasscalc-batch /tmp/before
#   tests/outputs/record_outputs.sh build/app/bypasscalc-batch /tmp/after
#   diff -r /tmp/before /tmp/after
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 BYPASSCALC-BATCH OUTPUT-FOLDER" >&2
    exit 2
fi
batch=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out"
out=$(realpath "$out")
# The legend prints the report's path, so every recording uses the same folder.
work=${TMPDIR:-/tmp}/bypasscalc-record-outputs
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C

cat >"$work/example.txt" <<'EOF'
Decoupling for U7
rev B
startdata
4, 0.1, 1.5, 0.05,0603, X7R

2, 10, 2.5, 0.01
1,0.001,0.8,0.2,NP0 0402
EOF
printf 'startdata\r\n10000,1,1,1,x\r\n0,1,2,1\r\n3,0.47,0.6,0.003,big\r\n' >"$work/counts.txt"
printf 'no data line\nStartdata\n1,1,1,1\n' >"$work/nostart.txt"
printf 'c\nstartdata\n1,1,1,1\n\n1,0,1,1\n' >"$work/badline.txt"
printf 'startdata\n1,1,1,1\n1,1\n' >"$work/shortline.txt"
examples=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)
cp "$examples/example-100nF-0402.s2p" "$work/part.s2p"
printf '! not a network\n# HZ S RI R 50\n1e6 0 0 1\n' >"$work/bad.s2p"

# name, then the arguments; LIST_x stands for the list file x.txt, OUT_x for
# the result file x beside the report, and pictures go beside the report.
cases=(
    "internal-wide|--values 3 --caps 2 --resistance 0.05 --start 5 --end 10 --comments from_the_shell"
    "internal-default|--values 2 --caps 1 --resistance 0.01"
    "internal-fraction-lowR|--values 2.5 --caps 1 --resistance 0.00005 --start 6 --end 7"
    "internal-500|--values 500 --caps 3 --resistance 0.02 --start 7 --end 8"
    "internal-fine|--values 4 --caps 1 --resistance -0.5 --start 8 --end 9 --step 0.001"
    "internal-text-numbers|--values 1_2abc --caps 2uF --resistance 1E-2ohm --start 6 --end 8"
    "refuse-R|--values 3 --caps 1 --resistance 0"
    "refuse-empty|--values x --caps x --resistance x"
    "refuse-values|--values 1 --caps 1 --resistance 1"
    "refuse-too-many|--values 501 --caps 1 --resistance 1"
    "refuse-caps|--values 3 --caps 0.5 --resistance 1"
    "refuse-huge|--values 3 --caps 1 --resistance 1E400"
    "refuse-endfreq|--values 3 --caps 1 --resistance 0.01 --start 8 --end 8"
    "refuse-nodir|--values 3 --caps 1 --resistance 0.01 --output-dir-missing"
    "list-example|--list LIST_example --target 0.1 --comments typed"
    "list-example-lowtarget|--list LIST_example --target 0.000001 --start 5 --end 10"
    "list-counts|--list LIST_counts --start 6 --end 9 --step 0.01"
    "refuse-list-missing|--list LIST_absent"
    "refuse-list-nostart|--list LIST_nostart"
    "refuse-list-badline|--list LIST_badline"
    "refuse-list-short|--list LIST_shortline"
    "refuse-list-endfreq|--list LIST_example --start 8 --end 7"
    "refuse-list-same|--list LIST_example --output-is-list"
    "usage-target|--values 3 --caps 1 --resistance 1 --target 1"
    "usage-start|--values 3 --caps 1 --resistance 1 --start 9"
    "results-internal|--values 3 --caps 2 --resistance 0.05 --start 5 --end 10 --touchstone OUT_z.s1p --csv OUT_z.csv --analysis OUT_analysis.txt --json OUT_run.json --points-per-decade 20"
    "results-list|--list LIST_example --target 0.1 --comments typed --touchstone OUT_z.s1p --csv OUT_z.csv --analysis OUT_analysis.txt --json OUT_run.json"
    "results-list-rail|--list LIST_example --target-from 1.8,3,5 --require-target --json OUT_run.json --touchstone OUT_z.s1p --points-per-decade 3"
    "results-met|--list LIST_counts --target 10 --require-target --json OUT_run.json --csv OUT_z.csv --start 6 --end 8"
    "results-refused|--values 1 --caps 1 --resistance 1 --json OUT_run.json --csv OUT_z.csv"
    "results-same|--list LIST_example --csv OUT_example.txt"
)

# List lines from makers' files: name, then the arguments; FILE_x stands
# for the file x in the case's folder.
fit_cases=(
    "fit-part|--fit FILE_part.s2p"
    "fit-part-options|--fit FILE_part.s2p --count 6 --fit-band 1e6,1e9"
    "fit-series|--fit FILE_part.s2p --series-through"
    "fit-append|--fit FILE_part.s2p FILE_part.s2p --count 2 --append FILE_example.txt"
    "fit-bad|--fit FILE_part.s2p FILE_bad.s2p --append FILE_example.txt"
    "fit-missing|--fit FILE_absent.s2p"
)

# The report's first two lines (date, time) and, for a completed run, its
# last line (the time it ended) differ from run to run.
normalise_report() {
    local report=$1 completed=$2
    awk -v completed="$completed" '
        { lines[NR] = $0 }
        END {
            for (i = 1; i <= NR; ++i) {
                if (i <= 2 || (completed == 1 && i == NR)) { print "<stamp>" } else { print lines[i] }
            }
        }' "$report"
}

for entry in "${cases[@]}"; do
    name=${entry%%|*}
    arguments=${entry#*|}
    run="$work/$name"
    mkdir -p "$run"
    cp "$work"/*.txt "$run"/
    report="$run/report.txt"
    args=()
    results=()
    output_given=0
    for word in $arguments; do
        case $word in
        LIST_*) args+=("$run/${word#LIST_}.txt") ;;
        OUT_*) args+=("$run/${word#OUT_}"); results+=("${word#OUT_}") ;;
        --output-dir-missing) args+=(--output "$run/missing/report.txt"); output_given=1 ;;
        --output-is-list) args+=(--output "$run/example.txt"); output_given=1 ;;
        *) args+=("${word//_/ }") ;;
        esac
    done
    [ $output_given -eq 1 ] || args+=(--output "$report")
    set +e
    (cd "$run" && "$batch" "${args[@]}" --graph "$run/graph.png" --legend "$run/legend.png" \
        >"$out/$name.stdout" 2>"$out/$name.stderr")
    status=$?
    set -e
    echo "$status" >"$out/$name.status"
    # Paths in messages name the scratch folder; make them comparable.
    sed -i "s|$run|RUN|g" "$out/$name.stdout" "$out/$name.stderr"
    if [ -f "$report" ]; then
        completed=0
        # 3: completed, but the bank exceeds the required target.
        { [ "$status" -eq 0 ] || [ "$status" -eq 3 ]; } && completed=1
        normalise_report "$report" "$completed" | sed "s|$run|RUN|g" >"$out/$name.report"
    fi
    for picture in graph legend; do
        [ -f "$run/$picture.png" ] && cp "$run/$picture.png" "$out/$name.$picture.png"
    done
    # The results, the Touchstone file's date line marked.
    for result in "${results[@]}"; do
        if [ -f "$run/$result" ]; then
            sed -e 's/^! Written .*/! Written <stamp>/' -e "s|$run|RUN|g" "$run/$result" \
                >"$out/$name.$result"
        fi
    done
    # Everything else the run left in its folder (nothing, when it behaves).
    (cd "$run" && find . -type f ! -name '*.png' ! -name 'report.txt' | sort |
        while read -r file; do
            case " ${results[*]} " in *" ${file#./} "*) continue ;; esac
            echo "$file $(md5sum <"$file" | cut -c1-32)"
        done) >"$out/$name.files"
done

for entry in "${fit_cases[@]}"; do
    name=${entry%%|*}
    arguments=${entry#*|}
    run="$work/$name"
    mkdir -p "$run"
    cp "$work"/*.txt "$work"/*.s2p "$run"/
    args=()
    for word in $arguments; do
        case $word in
        FILE_*) args+=("$run/${word#FILE_}") ;;
        *) args+=("$word") ;;
        esac
    done
    set +e
    (cd "$run" && "$batch" "${args[@]}" >"$out/$name.stdout" 2>"$out/$name.stderr")
    echo $? >"$out/$name.status"
    set -e
    sed -i "s|$run|RUN|g" "$out/$name.stdout" "$out/$name.stderr"
    # The list file appended to, and anything else the fit left behind.
    cp "$run/example.txt" "$out/$name.list"
    (cd "$run" && find . -type f | sort |
        while read -r file; do echo "$file $(md5sum <"$file" | cut -c1-32)"; done) >"$out/$name.files"
done
echo "recorded ${#cases[@]} runs and ${#fit_cases[@]} fits in $out"
