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
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/io.brisella.Brisella.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.brisella.Brisella.metainfo.xml"
fi

# The installed runner plays the demo from its own prefix.
cd "$work"
env -u BRISELLA_ASSETS -u BRISELLA_JAVA_JAR "$root/usr/bin/brisella-headless" --gl \
  --script "$source_dir/scripts/demo-playthrough.json" --out "$work/shots"
[ -s "$work/shots/04-hidden-view.json" ] || { echo "package: the installed runner wrote no dump"; exit 1; }
# And finds its jar there too.
env -u BRISELLA_ASSETS -u BRISELLA_JAVA_JAR "$root/usr/bin/brisella-headless" --jvm --frames 30 --scene main
echo "package: the installed runner ran clean"
