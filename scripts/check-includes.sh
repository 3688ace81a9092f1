#!/usr/bin/env bash
# Keeps includes pointing down the order of docs/architecture.md: an engine
# room includes only itself and the rooms before it, the engine includes no Qt
# and nothing outside the engine, and the Qt folders follow their own order.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Lowest first; keep in step with the table in docs/architecture.md.
rooms=(numbers bank net sweep files analysis optimiser transient tolerance run results)
folders=(engine graph platform mainwindow app)

status=0
complain() {
    echo "check-includes: $1" >&2
    status=1
}

rank_of_room() {
    local i
    for i in "${!rooms[@]}"; do
        [ "${rooms[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

for dir in engine/*/; do
    room=$(basename "$dir")
    [ "$(rank_of_room "$room")" -ge 0 ] || complain "engine/$room is not a room of docs/architecture.md"
done

while IFS= read -r file; do
    room=$(echo "$file" | cut -d/ -f2)
    rank=$(rank_of_room "$room")
    while IFS= read -r line; do
        included=$(echo "$line" | sed -E 's/.*#include ["<]([^">]*)[">].*/\1/')
        case "$included" in
        Q*|q*/*) complain "$file includes Qt ($included): the engine is Qt-free" ;;
        engine/*/*)
            other=$(echo "$included" | cut -d/ -f2)
            other_rank=$(rank_of_room "$other")
            if [ "$other_rank" -lt 0 ] || [ "$other_rank" -gt "$rank" ]; then
                complain "$file includes $included: room $room may not use room $other"
            fi
            ;;
        engine/*) complain "$file includes $included: not in a room of the engine" ;;
        graph/*|platform/*|mainwindow/*|app/*|tests/*|bench/*)
            complain "$file includes $included: the engine uses nothing outside it" ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find engine -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp')

# The Qt folders: graph and platform use the engine; mainwindow uses those;
# app uses everything. graph and platform do not use each other's windows
# the wrong way round: platform uses only the engine.
allowed_for() {
    case "$1" in
    graph) echo "engine graph platform" ;;
    platform) echo "engine platform" ;;
    mainwindow) echo "engine graph platform mainwindow" ;;
    app) echo "engine graph platform mainwindow app" ;;
    esac
}
for folder in graph platform mainwindow app; do
    allowed=" $(allowed_for "$folder") "
    while IFS= read -r hit; do
        file=${hit%%:*}
        included=$(echo "$hit" | sed -E 's/.*#include "([^"]*)".*/\1/')
        top=${included%%/*}
        case " ${folders[*]} " in *" $top "*) ;; *) continue ;; esac
        case "$allowed" in
        *" $top "*) ;;
        *) complain "$file includes $included: $folder may not use $top" ;;
        esac
    done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include "' "$folder" --include='*.h' --include='*.cpp' || true)
done

[ "$status" -eq 0 ] && echo "check-includes: every include points down the order"
exit "$status"
