#!/usr/bin/env bash
# The test run's stage check on a hand-made test list: a test whose label is misspelt, one without
# a label, and one whose label only contains a stage's label are refused and named; a list whose
# every test is in a stage passes.
#   check_test_stages_test.sh <scripts/check-test-stages>
set -uo pipefail
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
stages=('^(unit|integration)$' '^browser$')

tests_file() {
  printf 'add_test(%s "true")\n' "$@" >"$dir/CTestTestfile.cmake"
}
label() { printf 'set_tests_properties(%s PROPERTIES LABELS "%s")\n' "$1" "$2" >>"$dir/CTestTestfile.cmake"; }

tests_file in_unit in_two in_browser
label in_unit unit
label in_two "integration;browser"
label in_browser browser
if ! out=$("$check" "$dir" "${stages[@]}" 2>&1); then
  echo "FAIL: every test in a stage, yet refused: $out"
  failures=$((failures + 1))
fi

tests_file in_unit misspelt unlabelled widened
label in_unit unit
label misspelt unti
label widened units
if out=$("$check" "$dir" "${stages[@]}" 2>&1); then
  echo "FAIL: tests in no stage passed: $out"
  failures=$((failures + 1))
fi
named=$(sed -n 's/^  //p' <<<"$out" | tr '\n' ' ')
if [ "$named" != "misspelt unlabelled widened " ]; then
  echo "FAIL: named \"$named\", want the three tests in no stage: $out"
  failures=$((failures + 1))
fi
((failures == 0)) && echo "ok"
exit $((failures > 0))
