#!/bin/sh
# Runs the outside standardisation program (STRUCTURE TIDY) for NORIX.
#
#   STRUCTURE_TIDY.sh <input file>
#
# The program reads the input on its standard input and writes its report on
# standard output; the report is left beside the input as "data-tmp.sto".
# NORIX judges the run by that file alone, so a run that fails leaves none.
#
# The program is the one named by the environment variable
# NORIX_STRUCTURE_TIDY, else "structure_tidy" in this folder, else
# "structure_tidy" on the search path.
input="$1"
if [ -z "$input" ] || [ ! -r "$input" ]; then
  echo "STRUCTURE_TIDY.sh: cannot read the input file '$input'" >&2
  exit 2
fi
here=$(dirname -- "$0")
program="${NORIX_STRUCTURE_TIDY:-}"
if [ -z "$program" ]; then
  if [ -x "$here/structure_tidy" ]; then
    program="$here/structure_tidy"
  else
    program=$(command -v structure_tidy) || program=""
  fi
fi
# Status 127 tells NORIX that the program was not found.
if [ -z "$program" ] || ! command -v -- "$program" > /dev/null 2>&1; then
  echo "STRUCTURE_TIDY.sh: STRUCTURE TIDY was not found (set NORIX_STRUCTURE_TIDY)" >&2
  exit 127
fi
folder=$(dirname -- "$input")
partial="$folder/data-tmp.sto.part"
if "$program" < "$input" > "$partial"; then
  mv -f -- "$partial" "$folder/data-tmp.sto"
else
  status=$?
  rm -f -- "$partial"
  exit $status
fi
