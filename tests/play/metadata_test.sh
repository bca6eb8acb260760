#!/usr/bin/env bash
# The desktop entry and the AppStream file as the sources have them: both valid (AppStream
# strictly), and the AppStream file complete enough for a software centre to list the game:
# screenshots, a home page, its developer, a content rating and its languages.
set -euo pipefail
desktop=$1
metainfo=$2
desktop-file-validate "$desktop"
appstreamcli validate --strict --no-net "$metainfo"
python3 - "$metainfo" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
missing = [what for what, path in [
    ("a default screenshot with an image", "screenshots/screenshot[@type='default']/image"),
    ("a home page", "url[@type='homepage']"),
    ("the developer", "developer_name"),
    ("a content rating with its attributes", "content_rating[@type='oars-1.1']/content_attribute"),
    ("the languages", "languages/lang"),
] if root.find(path) is None]
if missing:
    sys.exit("metadata: the AppStream file lacks " + "; ".join(missing))
print("metadata: the desktop entry and the AppStream file are valid and complete")
PY
