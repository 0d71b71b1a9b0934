#!/usr/bin/env bash
# A first start's printers: when the user's printer table has no enabled
# printer, registers the two stand-in printers (4x6 and 6x8 paper; 6x8 and
# 6x9) and says so in one line with the folder the order folders appear in.
# A table with a printer is left as it is; TESSEL_NO_STAND_IN_PRINTERS=1
# leaves the table empty. The program folder is TESSEL_PROGRAM_DIR, else
# build/bin.
set -euo pipefail
bin="${TESSEL_PROGRAM_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}"
exec "$bin/tessel_printers" first-start --table
