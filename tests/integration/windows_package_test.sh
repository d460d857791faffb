#!/bin/bash
# The Windows archive as a user gets it: cpack builds it from this build
# folder; it unpacks into one folder with the program and its three text
# files; the text files are ASCII with CR LF line ends and README.txt is the
# Windows section of the README; veldin.exe is stripped and carries its
# version resource; and the unpacked program runs under Wine.
#
#   windows_package_test.sh BUILD_DIR VERSION WINE_RUN
# WINE_RUN is scripts/wine-run.sh, inside the Wine session of the Windows
# pass (scripts/test-windows.sh).
set -uo pipefail
export LC_ALL=C
build=$1
version=$2
wine_run=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passes=0
failures=0
verdict() { # verdict NAME STATUS [DETAIL]
  if [ "$2" -eq 0 ]; then
    passes=$((passes + 1))
    echo "ok   $1"
  else
    failures=$((failures + 1))
    echo "FAIL $1 ${3:-}"
  fi
}

name=veldin-$version-win64
(cd "$build" && cpack -G ZIP -B "$work/package" >/dev/null 2>"$work/cpack.err")
[ -f "$work/package/$name.zip" ]
verdict "archive-built ($name.zip)" $? "$(cat "$work/cpack.err")"
[ -f "$work/package/$name.zip" ] || {
  echo "$passes passed, $failures failed"
  exit 1
}

unzip -q "$work/package/$name.zip" -d "$work/unpacked"
listing=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./$name/LICENSE.txt ./$name/README.txt ./$name/veldin.exe ./$name/veldin.ini.sample "
[ "$listing" = "$expected" ]
verdict archive-holds-one-folder-with-the-four-files $? "holds: $listing"
folder=$work/unpacked/$name

for text in README.txt veldin.ini.sample LICENSE.txt; do
  # Every LF preceded by a CR, no CR elsewhere, nothing beyond ASCII.
  lf=$(tr -cd '\n' <"$folder/$text" | wc -c)
  crlf=$(grep -c $'\r$' "$folder/$text")
  cr=$(tr -cd '\r' <"$folder/$text" | wc -c)
  [ "$lf" -gt 0 ] && [ "$crlf" -eq "$lf" ] && [ "$cr" -eq "$lf" ] &&
    ! grep -qP '[^\x00-\x7F]' "$folder/$text"
  verdict "$text-is-ascii-with-crlf-line-ends" $? "LF $lf, CR LF $crlf, CR $cr"
done

readme=$(tr -d '\r' <"$folder/README.txt")
grep -q "^VELDIN $version for Windows$" <<<"$readme" &&
  grep -q '^## On Windows$' <<<"$readme" &&
  grep -q '%ERRORLEVEL%' <<<"$readme" && grep -q 'chcp 932' <<<"$readme" &&
  grep -q 'schtasks' <<<"$readme" && grep -q 'UTF-16' <<<"$readme" &&
  ! grep -q '^## [^O]' <<<"$readme"
verdict readme-is-the-windows-section $?

! x86_64-w64-mingw32-objdump -h "$folder/veldin.exe" | grep -q '\.debug_' &&
  x86_64-w64-mingw32-nm "$folder/veldin.exe" 2>&1 | grep -q 'no symbols'
verdict program-is-stripped $?

resource=$(strings -el "$folder/veldin.exe")
grep -A1 -x 'FileVersion' <<<"$resource" | grep -qx "$version" &&
  grep -A1 -x 'ProductVersion' <<<"$resource" | grep -qx "$version" &&
  grep -A1 -x 'OriginalFilename' <<<"$resource" | grep -qx 'veldin.exe'
verdict program-carries-its-version-resource $?

# Started from the unpacked folder: the version, and a run without a server,
# which ends as the connection failure before anything is looked up or sent.
cd "$folder" || exit 1
"$wine_run" ./veldin.exe --version >"$work/version.out" 2>"$work/version.err"
status=$?
[ "$status" -eq 0 ] && [ "$(od -An -c "$work/version.out")" = "$(printf 'veldin %s\r\n' "$version" | od -An -c)" ] &&
  [ ! -s "$work/version.err" ]
verdict unpacked-program-prints-its-version $? "exit code $status: $(head -c 200 "$work/version.out" "$work/version.err")"

"$wine_run" ./veldin.exe -n >"$work/none.out" 2>"$work/none.err"
status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/none.out" ] &&
  [ "$(od -An -tx1 "$work/none.err")" = "$(printf '\x83T\x81[\x83o\x90\xda\x91\xb1\x83G\x83\x89\x81[\r\n' | od -An -tx1)" ]
verdict unpacked-program-without-a-server-is-the-connection-failure $? \
  "exit code $status: $(od -An -c "$work/none.err" | head -3)"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
