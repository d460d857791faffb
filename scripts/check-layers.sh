#!/usr/bin/env bash
# Fails when a product file includes a header of a layer it must not use.
# The layers and what each may include (ARCHITECTURE.md explains why):
#   core    core
#   net     core net
#   message core message
#   pop3    core net message pop3
#   app     core net message pop3 app
# Tests, benchmarks and fuzz targets may include every layer; product code
# never includes them.
#   scripts/check-layers.sh [ROOT]   (default: the repository)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

declare -A allowed=(
  [core]="core"
  [net]="core net"
  [message]="core message"
  [pop3]="core net message pop3"
  [app]="core net message pop3 app"
)

status=0
for layer in core net message pop3 app; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    case " ${allowed[$layer]} " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $layer/ must not include $target/: $text" >&2
        status=1
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$layer" \
             --include='*.h' --include='*.cpp' --include='*.rc')
done
[ "$status" -eq 0 ] && echo "check-layers: every include follows the layers"
exit "$status"
