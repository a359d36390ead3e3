# What both tool tests share, sourced by them: a scratch folder to work in, fail() to count a failed
# check, run() to run the tool, and finish() to report. Set `launch` (an array: empty, or the Wine
# runner) and `tool` before calling run.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

run() { # run EXPECTED_STATUS ARGS...: the tool's output in $out and $err, without Windows' CR
    local expected=$1
    shift
    "${launch[@]}" "$tool" "$@" >out.txt 2>err.txt
    status=$?
    out=$(tr -d '\r' <out.txt)
    err=$(tr -d '\r' <err.txt)
    [[ $status == "$expected" ]] || fail "veltrane-proxy $* gave status $status, not $expected (stderr: $err)"
}

finish() { # finish WHAT: the summary line and the exit status
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1: all checks passed"
}
