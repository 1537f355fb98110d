#!/bin/sh
# Stand-in for the firmware download batch file: there is no JTAG download on
# this system.  It records how it was called, one argument per line, in
# flash_over_jtag.log in the current directory, and ends.
# FLASH_SIM_SLEEP (seconds) and FLASH_SIM_RC (exit code) shape its run.
{
  echo "cwd=$(pwd)"
  echo "argc=$#"
  for a in "$@"; do
    printf 'arg=%s\n' "$a"
  done
} > flash_over_jtag.log
if [ -n "${FLASH_SIM_SLEEP:-}" ]; then sleep "$FLASH_SIM_SLEEP"; fi
exit "${FLASH_SIM_RC:-0}"
