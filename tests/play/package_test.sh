#!/usr/bin/env bash
# The Debian package: built with cpack from the build tree, unpacked into a temporary
# root, checked for the files a Linux desktop expects, and its runner started from there
# (away from the build tree, so it can only find the asset pack under its own prefix).
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; echo "package: cpack failed"; exit 1; }
deb=$(ls "$work"/pkg/*.deb)
echo "package: built $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends
dpkg-deb -x "$deb" "$work/root"
# The debug symbols come in a package of their own, for the programs' build ids.
ddeb=$(ls "$work"/pkg/brisella-dbgsym_*.ddeb 2>/dev/null || true)
[ -n "$ddeb" ] || { echo "package: no brisella-dbgsym package beside it"; exit 1; }
dpkg-deb -x "$ddeb" "$work/dbgsym"

root="$work/root"
for f in usr/bin/brisella usr/bin/brisella-headless \
         usr/share/brisella/assets/manifest.json usr/share/brisella/assets/MultiLanguage.plist \
         usr/share/brisella/brisella-java.jar \
         usr/share/applications/io.brisella.Brisella.desktop \
         usr/share/icons/hicolor/256x256/apps/io.brisella.Brisella.png \
         usr/share/metainfo/io.brisella.Brisella.metainfo.xml; do
  [ -f "$root/$f" ] || { echo "package: $f is missing"; exit 1; }
done
if [ -d "$root/usr/share/brisella/assets/CMakeFiles" ]; then echo "package: build files in the asset pack"; exit 1; fi
# The programs are stripped: no symbol table and no debug sections; their debug files are
# in the dbgsym package.
for p in brisella brisella-headless; do
  if readelf -S --wide "$root/usr/bin/$p" | grep -qE ' \.(symtab|debug_info) '; then
    echo "package: usr/bin/$p is not stripped"; exit 1
  fi
  id=$(readelf -n "$root/usr/bin/$p" | awk '/Build ID/ {print $3}')
  [ -f "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || {
    echo "package: no debug file for usr/bin/$p (build id $id)"; exit 1; }
  echo "package: usr/bin/$p is $(stat -c %s "$root/usr/bin/$p") bytes, stripped"
done
desktop-file-validate "$root/usr/share/applications/io.brisella.Brisella.desktop"
appstreamcli validate --strict --no-net "$root/usr/share/metainfo/io.brisella.Brisella.metainfo.xml"

# The installed runner plays the demo from its own prefix.
cd "$work"
env -u BRISELLA_ASSETS -u BRISELLA_JAVA_JAR "$root/usr/bin/brisella-headless" --gl \
  --script "$source_dir/scripts/demo-playthrough.json" --out "$work/shots"
[ -s "$work/shots/04-hidden-view.json" ] || { echo "package: the installed runner wrote no dump"; exit 1; }
# The stripped runner still names the game's callbacks by their exported symbols.
printf '[{"at": 0.5, "dump": "named.json"}]' >"$work/named-script.json"
env -u BRISELLA_ASSETS -u BRISELLA_JAVA_JAR "$root/usr/bin/brisella-headless" --scene main \
  --script "$work/named-script.json" --out "$work/shots"
grep -q '"callback": "MainScreen::Touch_Enable"' "$work/shots/named.json" || {
  echo "package: the installed runner's dump does not name the callbacks"; exit 1; }
# And finds its jar there too.
env -u BRISELLA_ASSETS -u BRISELLA_JAVA_JAR "$root/usr/bin/brisella-headless" --jvm --frames 30 --scene main
echo "package: the installed runner ran clean"
