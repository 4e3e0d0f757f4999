"""Played OBJ frames read by Blender's own OBJ importer: the frames of two objects as Blender wrote
them (tests/fixtures/two_objects), converted, filled and played by EPT, give the same material slots,
the same material and smoothing on every face as the source frame, one file a frame with both
objects and with --per-object.

    obj_blender_test.py EPT

Exits 77 (skipped) when Blender is not on the machine; scripts/test.sh installs it.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
BLENDER = os.environ.get("EPT_BLENDER") or shutil.which("blender")


def read_in_blender(obj, folder):
    out = os.path.join(folder, os.path.basename(obj) + ".json")
    done = subprocess.run([BLENDER, "-b", "--factory-startup", "--python-exit-code", "1",
                           "--python", os.path.join(HERE, "blender_materials.py"), "--", obj, out],
                          capture_output=True, text=True)
    if done.returncode != 0 or not os.path.exists(out):
        raise AssertionError(f"Blender could not read {obj}:\n{done.stdout[-2000:]}{done.stderr[-2000:]}")
    with open(out) as file:
        return json.load(file)


def main():
    ept = sys.argv[1]
    if not BLENDER:
        print("skipped: Blender is not on this machine")
        sys.exit(77)
    with tempfile.TemporaryDirectory(prefix="ept-obj-blender-") as root:
        shutil.copytree(os.path.join(SOURCE, "tests", "fixtures", "two_objects"), os.path.join(root, "walk"))
        frames, cache = os.path.join(root, "walk", "frames"), os.path.join(root, "cache")
        scene = os.path.join(root, "walk.eptscene")
        for args in (["convert", frames, cache, "--all-objects"],
                     ["fill", os.path.join(frames, "walk_0001.obj"), cache, "--all-objects", "-o", scene],
                     ["play", scene, "--frames", "0:0", "--out", os.path.join(root, "together")],
                     ["play", scene, "--frames", "0:0", "--per-object", "--out", os.path.join(root, "apart")]):
            subprocess.run([ept, *args], check=True, stdout=subprocess.DEVNULL)
        source = read_in_blender(os.path.join(frames, "walk_0001.obj"), root)
        assert set(source) == {"Body", "Prop"}, source
        assert source["Prop"]["slots"] == ["Metal", "Paint"], source  # the materials came through at all
        together = read_in_blender(os.path.join(root, "together", "walk_0000.obj"), root)
        assert together == source, f"one file a frame: {together}\nthe source: {source}"
        for name in ("Body", "Prop"):
            apart = read_in_blender(os.path.join(root, "apart", f"{name}_0000.obj"), root)
            assert apart == {name: source[name]}, f"{name} alone: {apart}\nthe source: {source[name]}"
    print("Blender reads the played frames' materials and smoothing as the source's")


if __name__ == "__main__":
    main()
