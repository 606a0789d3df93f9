#!/usr/bin/env bash
# The common GoogleTest main: where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1), a skipped
# case, a disabled one and a run of no case fail the program; elsewhere they pass as GoogleTest has
# them. Usage: test_main_test.sh <test_main_fixture>
set -uo pipefail
fixture=$1
failures=0

# filter | exit code without the variable | with it | what the program says with it
cases=(
  "Fixture.Runs|0|0|"
  "Fixture.Runs:Fixture.Skips|0|1|1 case(s) skipped"
  "Fixture.Runs:Fixture.DISABLED_Left|0|1|1 case(s) disabled"
  "Nothing.Matches|0|1|no case ran"
  "Fixture.Fails|1|1|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r filter free required says <<<"$entry"
  env -u TAVRIN_REQUIRE_ALL_TESTS "$fixture" --gtest_filter="$filter" >/dev/null 2>&1
  free_status=$?
  said=$(TAVRIN_REQUIRE_ALL_TESTS=1 "$fixture" --gtest_filter="$filter" 2>&1 >/dev/null)
  required_status=$?
  if [ "$free_status/$required_status" != "$free/$required" ]; then
    echo "FAIL $filter: exit codes $free_status/$required_status, want $free/$required; said: $said"
    failures=$((failures + 1))
  elif [ -n "$says" ] && [[ $said != *"$says where every case must run"* ]]; then
    echo "FAIL $filter: does not say \"$says\": $said"
    failures=$((failures + 1))
  else
    echo "ok   $filter: $free_status/$required_status"
  fi
done

# Asked for, disabled cases run, and a listing runs nothing by design.
TAVRIN_REQUIRE_ALL_TESTS=1 "$fixture" --gtest_filter=Fixture.DISABLED_Left --gtest_also_run_disabled_tests \
  >/dev/null 2>&1 || { echo "FAIL: a disabled case asked for fails the run"; failures=$((failures + 1)); }
TAVRIN_REQUIRE_ALL_TESTS=1 "$fixture" --gtest_list_tests >/dev/null 2>&1 ||
  { echo "FAIL: a listing fails"; failures=$((failures + 1)); }
exit $((failures > 0))
