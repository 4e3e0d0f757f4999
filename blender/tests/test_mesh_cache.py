"""The settings README gives for Blender's Mesh Cache modifier, checked headless: for every row of
its table, the PC2 or MDD file `ept play` writes with the row's options, read by a Mesh Cache
modifier of the row's settings, shows at every frame the row names exactly the points of ept's own
OBJ frames of the same playback, bit for bit."""

import json
import os
import re
import shlex
import subprocess

import numpy as np
import pytest

BLENDER = os.environ.get("EPT_BLENDER", "")
EPT = os.environ.get("EPT_PROGRAM", "")
HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "README.md")

TIME_MODES = {"Frame": "FRAME", "Time": "TIME"}
EPT_FPS = 30  # the document's rate unless --fps
BLENDER_FPS = 24  # Blender's own default, so that "any" is not ept's by chance


def run(*command):
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    assert done.returncode == 0, f"{command[0]} exited {done.returncode}:\n{done.stdout}\n{done.stderr}"
    return done


def readme_rows():
    """The rows of README's Mesh Cache table: the options of `ept play` and the settings."""
    with open(README) as file:
        text = file.read()
    section = text[text.index("## Using the caches in other packages"):]
    rows = []
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 6 and cells[0].startswith("`--format"):
            options, fmt, time_mode, start, scale, rate = cells
            rows.append({"options": options.strip("`"), "format": fmt, "time_mode": TIME_MODES[time_mode],
                         "frame_start": float(start), "frame_scale": float(scale), "rate": rate})
        elif rows and not line.startswith("|"):
            break
    return rows


ROWS = readme_rows()


def option(words, name, default):
    return float(words[words.index(name) + 1]) if name in words else default


def obj_frames(folder):
    """ept's OBJ frames in their numbered order, each one's points as float32."""
    frames = []
    for name in sorted(os.listdir(folder), key=lambda n: int(re.search(r"_(\d+)\.obj$", n).group(1))):
        with open(os.path.join(folder, name)) as file:
            frames.append([[np.float32(float(v)) for v in line.split()[1:4]]
                           for line in file if line.startswith("v ")])
    return np.array(frames, dtype=np.float32)


@pytest.fixture(scope="module")
def flag(tmp_path_factory):
    if not (BLENDER and EPT):
        pytest.skip("EPT_BLENDER and EPT_PROGRAM name Blender and ept")
    folder = tmp_path_factory.mktemp("flag")
    run(EPT, "demo", folder)
    return folder


def test_the_readme_has_settings_for_both_formats_whole_and_half_steps():
    assert {row["format"] for row in ROWS} == {"PC2", "MDD"}
    assert {"0.5" in row["options"] for row in ROWS} == {True, False}


def test_the_mesh_cache_settings_of_readme_show_epts_frames_exactly(flag, tmp_path):
    scene, cache = flag / "frames" / "flag_0000.obj", flag / "cache"
    cases, expected = [], []
    for index, row in enumerate(ROWS):
        words = shlex.split(row["options"])
        out = tmp_path / f"row{index}"
        run(EPT, "play", scene, "--cache", cache, *words, "--out", out / "cache")
        obj_words = [w for i, w in enumerate(words) if w != "--format" and (i == 0 or words[i - 1] != "--format")]
        run(EPT, "play", scene, "--cache", cache, *obj_words, "--format", "obj", "--out", out / "obj")
        points = obj_frames(out / "obj")
        start, step = option(words, "--start-frame", 0), option(words, "--step", 1)
        (cache_file,) = os.listdir(out / "cache")
        cases.append({"name": f"row{index}", "format": row["format"], "file": str(out / "cache" / cache_file),
                      "time_mode": row["time_mode"], "frame_start": row["frame_start"],
                      "frame_scale": row["frame_scale"],
                      "fps": int(option(words, "--fps", EPT_FPS)) if row["rate"] == "ept's" else BLENDER_FPS,
                      "frames": [start + i * step for i in range(len(points))], "points": points.shape[1],
                      "out": str(tmp_path / f"row{index}.npy")})
        expected.append(points)
    with open(tmp_path / "cases.json", "w") as file:
        json.dump(cases, file)
    run(BLENDER, "-b", "--factory-startup", "--python-exit-code", "1", "--python",
        os.path.join(HERE, "mesh_cache_in_blender.py"), "--", tmp_path / "cases.json")
    for row, case, points in zip(ROWS, cases, expected):
        shown = np.load(case["out"])
        assert shown.shape == points.shape, row["options"]
        for frame, seen, played in zip(case["frames"], shown, points):
            assert seen.tobytes() == played.tobytes(), f'{row["options"]}: frame {frame}'
