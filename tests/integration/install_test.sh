#!/bin/bash
# The installed tree and the Debian package: the program runs from where it
# was installed, the man page renders cleanly and names every switch and
# INI key, the completion and the licence are in place, and the package
# holds them all with its library dependencies, is for the version its
# changelog names last, and passes lintian without errors or warnings.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
export LC_ALL=C.UTF-8
build=$1
source=$2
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

cmake --install "$build" --prefix "$work/prefix" >/dev/null
verdict installed $?
version=$("$work/prefix/bin/veldin" --version | tr -d '\r')
[[ $version =~ ^veldin\ [0-9]+\.[0-9]+\.[0-9]+$ ]]
verdict "installed-program-runs ($version)" $?

page=$work/prefix/share/man/man1/veldin.1.gz
warnings=$(man --warnings -l "$page" 2>&1 >"$work/page.txt")
[ -z "$warnings" ] && [ -s "$work/page.txt" ]
verdict man-page-renders-without-warnings $? "$warnings"
zcat "$page" | grep -q "${version#veldin }"
verdict man-page-carries-the-version $?

missing=()
for item in -s -u -p -n -h -m -d -r -b -t -i --port --tls --starttls --cafile --help \
  --version SERVER USER PASSWORD Boundary NumOfRcv Timeout DelServerFile GetHeaderOnly \
  GetMailSize GetNumOnly Port TLS CAFile 'EXIT STATUS' TIME-OUTS EXAMPLES; do
  grep -qe "$item" "$work/page.txt" || missing+=("$item")
done
[ "${#missing[@]}" -eq 0 ]
verdict man-page-names-every-switch-and-key $? "missing: ${missing[*]}"

cmp -s "$source/dist/veldin.bash-completion" \
  "$work/prefix/share/bash-completion/completions/veldin"
verdict completion-installed $?

grep -q '^License: Expat$' "$work/prefix/share/doc/veldin/copyright" &&
  zcat "$work/prefix/share/doc/veldin/changelog.gz" | grep -q "^## ${version#veldin } "
verdict copyright-and-changelog-installed $?

if command -v dpkg-deb >/dev/null; then
  (cd "$build" && cpack -G DEB -B "$work/package" >/dev/null 2>"$work/cpack.err")
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
  [ -n "$deb" ]
  verdict package-built $? "$(cat "$work/cpack.err")"
  if [ -n "$deb" ]; then
    contents=$(dpkg-deb -c "$deb")
    grep -q '\./usr/bin/veldin$' <<<"$contents" &&
      grep -q '\./usr/share/man/man1/veldin\.1\.gz$' <<<"$contents" &&
      grep -q '\./usr/share/bash-completion/completions/veldin$' <<<"$contents" &&
      grep -q '\./usr/share/doc/veldin/changelog\.Debian\.gz$' <<<"$contents"
    verdict package-holds-program-page-completion-and-changelog $?
    dpkg-deb -f "$deb" Depends | grep -q 'libssl3'
    verdict package-depends-on-libssl $?
    dpkg-deb -x "$deb" "$work/unpacked"
    entry=$(zcat "$work/unpacked/usr/share/doc/veldin/changelog.Debian.gz" |
      dpkg-parsechangelog -l- -S Version)
    [ "$entry" = "$(dpkg-deb -f "$deb" Version)" ] && [ "${entry%-*}" = "${version#veldin }" ]
    verdict "package-version-is-the-changelog's-newest ($entry)" $?
    if command -v lintian >/dev/null; then
      lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1
      verdict lintian-clean $? "$(grep -v 'running with root privileges' "$work/lintian.txt")"
    else
      echo "skip lintian-clean (lintian is not installed: scripts/install-deps.sh installs it)"
    fi
  fi
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
