"""The Blender add-on, headless: installed from its zip, it plays a folder on a mesh equal to
`ept play`, refuses a folder of another point count, survives a saved and reopened .blend and a
render from the command line, and exports an animation that ept plays back as Blender showed it."""

import json
import os
import subprocess

import numpy as np
import pytest

import ept

BLENDER = os.environ.get("EPT_BLENDER", "")
ZIP = os.environ.get("EPT_ADDON_ZIP", "")
EPT = os.environ.get("EPT_PROGRAM", "")
HERE = os.path.dirname(os.path.abspath(__file__))

# Blender frames 0, 0.5, ... 50: before the first key, every key and half way between, past the last.
FRAMES = [f / 2 for f in range(0, 101)]


def run(*command, **options):
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          **options)
    assert done.returncode == 0, f"{command[0]} exited {done.returncode}:\n{done.stdout}\n{done.stderr}"
    return done


@pytest.fixture(scope="module")
def blender(tmp_path_factory):
    """Runs Blender headless on a step of in_blender.py, with the add-on installed from its zip into
    a user folder of the test's own; answers the step's result.json."""
    if not (BLENDER and ZIP and EPT):
        pytest.skip("EPT_BLENDER, EPT_ADDON_ZIP and EPT_PROGRAM name Blender, the zip and ept")
    home = tmp_path_factory.mktemp("blender_home")
    env = dict(os.environ, BLENDER_USER_SCRIPTS=str(home / "scripts"), BLENDER_USER_CONFIG=str(home / "config"))

    def step(name, out, *args, before=(), after=(), addon=True):
        command = [BLENDER, "-b", "--factory-startup", *(["--addons", "ept_pointcache"] if addon else []), *before,
                   "--python-exit-code", "1", "--python", os.path.join(HERE, "in_blender.py"), *after,
                   "--", name, out, *args]
        run(*command, env=env)
        with open(os.path.join(out, f"{name}.json")) as file:
            return json.load(file)

    assert step("install", home, ZIP, addon=False)["enabled"]
    step.env = env
    return step


@pytest.fixture(scope="module")
def flag(tmp_path_factory):
    folder = tmp_path_factory.mktemp("flag")
    run(EPT, "demo", folder)
    return folder


@pytest.fixture(scope="module")
def imported(blender, flag, tmp_path_factory):
    out = tmp_path_factory.mktemp("imported")
    result = blender("import", out, flag / "cache" / "flag_0000.ept", flag / "cache", json.dumps(FRAMES),
                     out / "flag.blend")
    return out, result


def ept_play(scene, cache, fps, first, last, step, out):
    run(EPT, "play", scene, "--cache", cache, "--fps", fps, "--frames", f"{first}:{last}", "--step", step,
        "--format", "pc2", "--out", out)
    return ept.read_pc2(out / "flag.pc2").samples


def test_a_mesh_plays_the_folder_as_ept_play_does(imported, flag, tmp_path):
    out, result = imported
    start = result["frame_start"]  # the scene's start frame plays the first point file
    shown = np.load(out / "imported.npy")
    expected = ept_play(flag / "frames" / "flag_0000.obj", flag / "cache", result["fps"], FRAMES[0] - start,
                        FRAMES[-1] - start, 0.5, tmp_path / "play")
    assert shown.shape == expected.shape
    for frame, points, sample in zip(FRAMES, shown, expected):
        assert points.tobytes() == sample.tobytes(), frame
    # Whole frames are the point files' values (the track's p + 0 * (q - p) turns a -0.0 into 0.0).
    for key in range(48):
        assert np.array_equal(shown[FRAMES.index(key + start)],
                              ept.read_points(flag / "cache" / f"flag_{key:04d}.ept"))


def test_a_folder_of_another_point_count_is_refused_with_nothing_changed(imported, flag):
    _, result = imported
    assert result["cube_untouched"]
    assert result["refusal"].startswith("Error: ")
    # The lines of `ept fill` on the same folder and mesh, the first naming the first such file and
    # counting the others.
    lines = result["refusal"].splitlines()
    assert lines[0].endswith(
        "flag_0000.ept (and 47 other files alike): 2000 points where the mesh has 8: its key writes nothing")
    assert lines[-1].endswith("no track filled (ept check {} tells more; --force fills anyway)".format(
        flag / "cache"))


def test_the_playback_survives_a_saved_and_reopened_blend_and_a_render(imported, blender, tmp_path):
    out, result = imported
    reopened = blender("reopened", tmp_path, json.dumps(FRAMES[::7]), before=[out / "flag.blend"])
    assert reopened == {}
    assert np.load(tmp_path / "reopened.npy").tobytes() == np.load(out / "imported.npy")[::7].tobytes()
    # `blender -b file.blend -f N` with the add-on enabled renders the frame's points.
    frame = result["frame_start"] + 20
    blender("render", tmp_path, before=[out / "flag.blend"], after=["-f", frame])
    assert np.load(tmp_path / f"render_{frame}.npy").tobytes() == \
        np.load(out / "imported.npy")[FRAMES.index(frame)].tobytes()


def test_an_animation_exported_from_blender_plays_back_in_ept_and_in_blender_as_blender_showed_it(
        blender, tmp_path):
    folder = tmp_path / "cache"
    result = blender("export", tmp_path, folder)
    shown = np.load(tmp_path / "blender.npy")
    assert result["files"] == [ept.point_file_name("Wave grid", i) for i in range(12)]
    assert not np.array_equal(shown[0], shown[6])  # it does move
    # ept fill on a mesh of that count, then ept play: Blender's own positions, bit for bit.
    mesh = tmp_path / "grid.obj"
    mesh.write_text("o Wave grid\n" + "v 0 0 0\n" * shown.shape[1])
    run(EPT, "fill", mesh, folder, "-o", tmp_path / "grid.eptscene")
    run(EPT, "play", tmp_path / "grid.eptscene", "--format", "pc2", "--out", tmp_path / "play")
    played = ept.read_pc2(tmp_path / "play" / "Wave grid.pc2").samples
    assert played.tobytes() == shown.tobytes()
    # And imported back by the add-on, from frame 5: equal again.
    assert np.load(tmp_path / "imported.npy").tobytes() == shown.tobytes()
