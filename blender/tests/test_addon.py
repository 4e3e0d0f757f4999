"""The Blender add-on, headless, installed from its zip: a Blender animation exported with Blender's
own OBJ exporter, converted and renumbered by ept, plays on the original object as Blender evaluated
it, in both modes, without touching the mesh's vertices; the .blend keeps its folder relative and
plays when moved, the Mesh Cache .blend without the add-on; the panel's settings play at once; the
export writes the typed name's files and no stale ones; several objects play their own folders."""

import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import ept

BLENDER = os.environ.get("EPT_BLENDER", "")
ZIP = os.environ.get("EPT_ADDON_ZIP", "")
EPT = os.environ.get("EPT_PROGRAM", "")
HERE = os.path.dirname(os.path.abspath(__file__))

WHOLE = list(range(1, 13))  # the animation's frames
FRAMES = [f / 2 for f in range(0, 29)]  # before the first file, every file and half way, past the last
OBJ_ROUNDING = 1e-6  # the OBJ exporter's 6 decimals, and a float's last bit
MODES = ("LIVE", "MESH_CACHE")


def run(*command, **options):
    done = subprocess.run([str(c) for c in command], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          **options)
    assert done.returncode == 0, f"{command[0]} exited {done.returncode}:\n{done.stdout}\n{done.stderr}"
    return done


def in_blender_axes(points):
    """A point file of forward -Z, up Y (Blender's OBJ exporter) in Blender's axes: (x, -z, y)."""
    points = np.asarray(points)
    return np.stack([points[..., 0], -points[..., 2], points[..., 1]], axis=-1)


@pytest.fixture(scope="module")
def blender(tmp_path_factory):
    """Runs Blender headless on a step of in_blender.py, with the add-on installed from its zip into
    a user folder of the test's own (or, with installed=False, a Blender that has never seen it);
    answers the step's result.json, and its output as .said."""
    if not (BLENDER and ZIP and EPT):
        pytest.skip("EPT_BLENDER, EPT_ADDON_ZIP and EPT_PROGRAM name Blender, the zip and ept")
    homes = {flag: tmp_path_factory.mktemp("blender_home") for flag in (True, False)}

    def env(installed):
        home = homes[installed]
        return dict(os.environ, BLENDER_USER_SCRIPTS=str(home / "scripts"), BLENDER_USER_CONFIG=str(home / "config"))

    def step(name, out, *args, before=(), after=(), addon=True, installed=True, wrap=(), window=False):
        command = [*wrap, BLENDER, *([] if window else ["-b"]), "--factory-startup",
                   *(["--addons", "ept_pointcache"] if addon else []), *before,
                   "--python-exit-code", "1", "--python", os.path.join(HERE, "in_blender.py"), *after,
                   "--", name, out, *args]
        done = run(*command, env=env(installed))
        with open(os.path.join(out, f"{name}.json")) as file:
            answer = json.load(file)
        answer = answer if isinstance(answer, dict) else {}
        return type("Answer", (dict,), {"said": done.stdout + done.stderr})(answer)

    assert step("install", homes[True], ZIP, addon=False)["enabled"]
    return step


@pytest.fixture(scope="module")
def wave(blender, tmp_path_factory):
    """A project: the grid's .blend, Blender's OBJ frames of its animation (wave1.obj ...), and the
    folder ept converted and renumbered from them (cache/wave_0001.ept ...)."""
    project = tmp_path_factory.mktemp("project")
    out = tmp_path_factory.mktemp("wave")
    result = blender("wave", out, project / "frames", project / "wave.blend", addon=False)
    run(EPT, "convert", project / "frames", project / "cache")
    run(EPT, "renumber", project / "cache")
    files = sorted(os.listdir(project / "cache"))
    assert files == [f"wave_{frame:04d}.ept" for frame in WHOLE]
    points = np.stack([ept.read_points(project / "cache" / name) for name in files])
    return type("Wave", (), {"project": project, "blender": np.load(out / "blender.npy"), "rest": np.load(out / "rest.npy"),
                             "files": points, "fps": result["fps"]})


@pytest.fixture(scope="module")
def played(blender, wave, tmp_path_factory):
    """The cache imported with the add-on's defaults in each mode, played, saved beside it, removed."""
    answers = {}
    for mode in MODES:
        out = tmp_path_factory.mktemp(mode)
        answer = blender("play", out, mode, json.dumps(FRAMES), wave.project / f"{mode}.blend",
                         before=[wave.project / "wave.blend"])
        answers[mode] = (answer, np.load(out / f"{mode}_played.npy"))
    return answers


@pytest.mark.parametrize("mode", MODES)
def test_blenders_own_obj_frames_play_on_the_original_object_as_blender_evaluated_them(played, wave, mode):
    result, shown = played[mode]
    assert wave.fps == 24  # Blender's default: the add-on fills at the scene's rate
    assert not np.array_equal(wave.blender[0], wave.blender[6])  # it does move
    for frame in WHOLE:
        np.testing.assert_allclose(shown[FRAMES.index(frame)], wave.blender[frame - 1], rtol=0, atol=OBJ_ROUNDING,
                                   err_msg=f"frame {frame}")
    # Before the first file and past the last, the ends hold.
    assert np.array_equal(shown[0], shown[FRAMES.index(1)]) and np.array_equal(shown[-1], shown[FRAMES.index(12)])
    assert result["own_points_unchanged"]
    facts = result["before_save"]
    assert facts["settings"] == {"folder": "//cache/", "mode": mode, "frame_start": 1, "frame_scale": 1.0,
                                 "axis_forward": "-Z", "axis_up": "Y"}
    assert facts["problem"] is None
    if mode == "LIVE":
        assert facts["shape_keys"] == [{"name": "Basis", "value": 0.0, "relative_to": "Basis"},
                                       {"name": "ept: cache", "value": 1.0, "relative_to": "Basis"}]
        assert facts["modifiers"] == []
    else:
        assert facts["shape_keys"] == []
        assert facts["modifiers"] == [{"name": "ept: cache", "type": "MESH_CACHE", "filepath": "//Wave.pc2"}]


def test_mesh_cache_plays_what_live_plays_at_whole_and_half_frames(played):
    (_, live), (_, mesh_cache) = played["LIVE"], played["MESH_CACHE"]
    for frame, ours, blenders in zip(FRAMES, live, mesh_cache):
        np.testing.assert_allclose(blenders, ours, rtol=0, atol=1e-6, err_msg=f"frame {frame}")


@pytest.mark.parametrize("mode", MODES)
def test_remove_leaves_the_mesh_as_before_the_import_bit_for_bit(played, mode):
    result, _ = played[mode]
    assert result["restored"]
    assert result["removed"] == {"settings": None, "shape_keys": [], "modifiers": [], "problem": None, "note": None,
                                 "found": None}


@pytest.fixture
def moved(wave, tmp_path):
    """The project copied elsewhere, with its own place out of reach while the copy plays."""
    copy = shutil.copytree(wave.project, tmp_path / "moved" / "project")
    away = wave.project.with_name(wave.project.name + ".away")
    wave.project.rename(away)
    try:
        yield copy
    finally:
        away.rename(wave.project)


def test_a_blend_moved_with_its_cache_still_plays_and_renders(played, blender, moved, tmp_path):
    assert played["LIVE"][0]["saved"]["settings"]["folder"] == "//cache/"
    reopened = blender("reopened", tmp_path, "Wave", json.dumps(FRAMES), before=[moved / "LIVE.blend"])
    assert reopened["facts"]["problem"] is None
    assert np.load(tmp_path / "reopened.npy").tobytes() == played["LIVE"][1].tobytes()
    frame = 7
    blender("render", tmp_path, "Wave", before=[moved / "LIVE.blend"], after=["-f", frame])
    assert np.load(tmp_path / f"render_{frame}.npy").tobytes() == played["LIVE"][1][FRAMES.index(frame)].tobytes()


def test_the_mesh_cache_blend_plays_in_a_blender_without_the_addon(played, blender, moved, tmp_path):
    assert played["MESH_CACHE"][0]["saved"]["modifiers"][0]["filepath"] == "//Wave.pc2"
    blender("reopened", tmp_path, "Wave", json.dumps(FRAMES), before=[moved / "MESH_CACHE.blend"], addon=False,
            installed=False)
    assert np.load(tmp_path / "reopened.npy").tobytes() == played["MESH_CACHE"][1].tobytes()


def test_a_blend_saved_for_the_first_time_keeps_its_folder_relative_and_plays_as_ept_does(
        blender, wave, tmp_path):
    fresh = tmp_path / "fresh"
    shutil.copytree(wave.project / "cache", fresh / "cache")
    result = blender("first_save", tmp_path, fresh / "cache", fresh / "first.blend", fresh / "sub" / "other.blend",
                     len(wave.rest), json.dumps(FRAMES))
    assert result["unsaved"] == str(fresh / "cache") + os.sep
    assert result["saved"] == "//cache/"
    assert result["saved_elsewhere"] == "//../cache/"
    # On a mesh at 0, what plays is what `ept play` gives at the scene's rate, bit for bit, turned
    # into Blender's axes: the track's blend between the files too.
    mesh = tmp_path / "grid.obj"
    mesh.write_text("o Wave\n" + "v 0 0 0\n" * len(wave.rest))
    run(EPT, "play", mesh, "--cache", fresh / "cache", "--fps", wave.fps, "--frames", f"{FRAMES[0] - 1}:{FRAMES[-1] - 1}",
        "--step", 0.5, "--format", "pc2", "--out", tmp_path / "play")
    played = ept.read_pc2(tmp_path / "play" / "Wave.pc2").samples
    assert np.load(tmp_path / "zero_based.npy").tobytes() == in_blender_axes(played).tobytes()
    # Saved elsewhere, the folder is found where it was; saved once and moved, below the .blend.
    reopened = blender("reopened", tmp_path, "Wave", json.dumps([4]), before=[fresh / "sub" / "other.blend"])
    assert reopened["facts"]["problem"] is None
    away = shutil.move(fresh, tmp_path / "fresh_moved")
    reopened = blender("reopened", tmp_path, "Wave", json.dumps([4]), before=[os.path.join(away, "first.blend")])
    assert reopened["facts"]["problem"] is None
    assert np.load(tmp_path / "reopened.npy")[0].tobytes() == in_blender_axes(wave.files[3]).tobytes()


def blend(files, frame):
    """What the track plays at its frame: the files' blend, the ends held."""
    frame = min(max(frame, 0), len(files) - 1)
    key = min(int(np.floor(frame)), len(files) - 2)
    return files[key] + (frame - key) * (files[key + 1] - files[key])


AXES = {  # forward, up: the point files' coordinates in Blender's axes
    ("-Z", "Y"): lambda p: np.stack([p[:, 0], -p[:, 2], p[:, 1]], axis=1),
    ("Y", "Z"): lambda p: p,
    ("X", "-Y"): lambda p: np.stack([-p[:, 2], p[:, 0], -p[:, 1]], axis=1),
}


@pytest.fixture(scope="module")
def changed(blender, wave, tmp_path_factory):
    out = tmp_path_factory.mktemp("settings")
    result = blender("settings", out, wave.project / "cache", json.dumps(list(AXES)),
                     before=[wave.project / "wave.blend"])
    return out, result


def test_the_panels_axes_and_mode_play_at_once(changed, wave):
    out, result = changed
    frames = [1, 3.5, 7, 12, 14]
    for (forward, up), turn in AXES.items():
        live, mesh_cache = np.load(out / f"axes_{forward}_{up}.npy")
        assert result[f"axes_{forward}_{up}"] == [forward, up]
        for frame, ours, blenders in zip(frames, live, mesh_cache):
            expected = turn(blend(wave.files, frame - 1))
            np.testing.assert_allclose(ours, expected, rtol=0, atol=1e-6, err_msg=f"{forward} {up} at {frame}")
            np.testing.assert_allclose(blenders, expected, rtol=0, atol=1e-6, err_msg=f"{forward} {up} at {frame}")
    # Forward and Up never share an axis: the other one moves on, as in Blender's own options.
    assert result["pairs_kept_apart"] == [["Y", "Z"], ["Z", "-Y"]]


def test_the_panels_start_frame_and_frame_scale_play_at_once(changed, wave):
    out, result = changed
    timing = dict(zip(result["timing"], np.load(out / "timing.npy")))
    for name, shown in timing.items():
        _, start, scale = name.split()
        for frame, points in zip([5, 6, 8.5], shown):
            expected = in_blender_axes(blend(wave.files, (frame - int(start)) * float(scale)))
            np.testing.assert_allclose(points, expected, rtol=0, atol=1e-6, err_msg=f"{name} at {frame}")


def test_influence_vertex_group_and_mute_are_the_shape_keys_and_the_modifiers(changed, wave):
    out, result = changed
    shown = dict(zip(result["influence"], np.load(out / "influence.npy")))
    cache, rest = in_blender_axes(wave.files[6]), wave.rest
    left = rest[:, 0] < 0
    for mode in MODES:
        np.testing.assert_allclose(shown[f"{mode} half"], rest + 0.5 * (cache - rest), rtol=0, atol=1e-6)
        np.testing.assert_allclose(shown[f"{mode} left"], np.where(left[:, None], cache, rest), rtol=0, atol=1e-6)
    assert shown["LIVE muted"].tobytes() == rest.tobytes()
    # Switching the mode carries the influence and the vertex group over.
    assert result["influence_carried"] == [0.25, "left"]


def test_the_export_writes_the_typed_name_in_blenders_obj_axes_and_removes_stale_files(blender, wave, tmp_path):
    folder = tmp_path / "exported"
    result = blender("export", tmp_path, folder, before=[wave.project / "wave.blend"])
    written, after = result["files"]
    assert written == [f"take_{i:04d}.ept" for i in range(12)]
    assert after == ["other_0000.ept"] + [f"take_{i:04d}.ept" for i in range(6)]
    assert "6 earlier take_ files removed" in result.said
    shown = np.load(tmp_path / "exported.npy")
    files = np.stack([ept.read_points(folder / name) for name in after[1:]])
    assert in_blender_axes(files).tobytes() == shown.tobytes()
    assert result["untyped"] == ["Wave_0000.ept", "Wave_0001.ept"]


def test_files_that_cannot_be_written_are_refused_and_change_nothing(blender, wave, tmp_path):
    cache = shutil.copytree(wave.project / "cache", tmp_path / "read-only" / "cache")
    result = blender("faults", tmp_path, str(cache), tmp_path / "exported", before=[wave.project / "wave.blend"])
    assert result["import_refusal"].startswith("Error: ") and "Wave.pc2" in result["import_refusal"]
    facts = result["facts"]
    assert facts["settings"]["mode"] == "LIVE" and facts["modifiers"] == []
    assert [key["name"] for key in facts["shape_keys"]] == ["Basis", "ept: cache"]
    assert sorted(os.listdir(tmp_path / "read-only")) == ["cache"]
    assert result["export_refusal"].startswith("Error: ") and "take_0001.ept" in result["export_refusal"]
    before, after = result["files"]
    assert before == after == [f"take_{i:04d}.ept" for i in range(4)]


def test_the_export_of_blenders_animation_matches_the_folder_converted_from_its_obj_frames(blender, wave, tmp_path):
    # The same animation through the add-on's export: ept's converted folder within the OBJ's
    # rounding, so both play alike everywhere.
    result = blender("wave", tmp_path, tmp_path / "frames", tmp_path / "again.blend", tmp_path / "exported")
    exported = np.stack([ept.read_points(tmp_path / "exported" / f"Wave_{i:04d}.ept") for i in range(12)])
    np.testing.assert_allclose(exported, wave.files, rtol=0, atol=OBJ_ROUNDING)
    assert result["fps"] == wave.fps


def test_several_meshes_play_each_its_own_object_folder(blender, wave, tmp_path):
    objects = tmp_path / "objects"
    for folder, scale in (("Wave", 1), ("Twin_ left", 2)):
        (objects / folder).mkdir(parents=True)
        for index, points in enumerate(wave.files):
            ept.write_points(objects / folder / f"{folder}_{index:04d}.ept", points * scale)
    result = blender("objects", tmp_path, objects, before=[wave.project / "wave.blend"])
    assert result["refusal"] is None
    facts = result["facts"]
    assert facts["Wave"]["found"] == str(objects / "Wave")
    assert facts["Twin: left"]["found"] == str(objects / "Twin_ left")
    assert facts["Lone"]["settings"] is None
    assert "no folder in" in result.said and "for Lone" in result.said
    grid, twin = np.load(tmp_path / "objects.npy")
    np.testing.assert_allclose(grid[0], in_blender_axes(wave.files[1]), rtol=0, atol=1e-6)
    np.testing.assert_allclose(twin[0], in_blender_axes(wave.files[1] * 2), rtol=0, atol=1e-6)
    assert result["twin_unchanged"]


@pytest.fixture
def bare(wave, tmp_path):
    """A copy of the project without what the test takes away, and the project itself out of reach
    (where the .blend was saved)."""

    away = wave.project.with_name(wave.project.name + ".away")

    def without(gone):
        project = shutil.copytree(away, tmp_path / "project", ignore=shutil.ignore_patterns("frames"))
        gone = project / gone
        shutil.rmtree(gone) if gone.is_dir() else gone.unlink()
        return project

    wave.project.rename(away)
    try:
        yield without
    finally:
        away.rename(wave.project)


@pytest.mark.parametrize("mode, gone, problem", [
    ("LIVE", "cache", "the folder //cache/ is not there"),
    ("MESH_CACHE", "Wave.pc2", "its Mesh Cache file //Wave.pc2 is not there"),
])
def test_a_cache_that_is_not_there_is_told_on_load_and_render_and_plays_the_rest_shape(
        played, blender, wave, bare, tmp_path, mode, gone, problem):
    project = bare(gone)
    result = blender("missing", tmp_path, "Wave", 7, before=[project / f"{mode}.blend"])
    rendered = blender("render", tmp_path, "Wave", before=[project / f"{mode}.blend"], after=["-f", 7])
    assert problem in result["facts"]["problem"]
    for said in (result.said, rendered.said):
        assert f"Warning: Wave does not play its point cache: {problem}" in said
    assert rendered.said.count("does not play its point cache") == 2  # on load and on render
    assert np.load(tmp_path / "missing.npy")[0].tobytes() == wave.rest.tobytes()


def test_a_mesh_cache_blend_without_its_folder_plays_its_pc2_file_and_the_panel_says_so(
        played, blender, wave, bare, tmp_path):
    project = bare("cache")
    result = blender("missing", tmp_path, "Wave", 7, before=[project / "MESH_CACHE.blend"])
    assert result["facts"]["problem"] is None
    assert result["facts"]["note"].startswith("the folder //cache/ is not there")
    assert "it plays its Mesh Cache file //Wave.pc2" in result["facts"]["note"]
    assert "does not play" not in result.said
    assert np.load(tmp_path / "missing.npy")[0].tobytes() == played["MESH_CACHE"][1][FRAMES.index(7)].tobytes()


def test_a_folder_of_another_point_count_is_refused_with_nothing_changed(blender, wave, tmp_path):
    result = blender("refused", tmp_path, wave.project / "cache")
    assert result["cube_untouched"]
    assert result["facts"]["settings"] is None and result["facts"]["shape_keys"] == []
    lines = result["refusal"].splitlines()
    assert lines[0].startswith("Error: ")
    assert "wave_0001.ept (and 11 other files alike)" in lines[0] and "where the mesh has 8" in lines[0]
    assert "--force" not in result["refusal"]
    # The add-on's refusal is the module's own answer in Blender's terms, as ept and Python give it
    # in theirs (python/tests/test_one_answer.py).
    with ept.Host() as host:
        scene = host.new_scene()
        scene.add_mesh("cube", np.ones((8, 3)))
        with pytest.raises(ept.Error) as error:
            scene.fill(None, os.path.normpath(wave.project / "cache"))
    assert result["refusal"] == "Error: " + error.value.sentence("blender") + "\n"


def test_a_blend_of_the_addon_before_the_shape_key_plays_on_through_one(blender, wave, tmp_path):
    blender("old_blend", tmp_path, str(wave.project / "cache"), tmp_path / "old.blend", len(wave.rest), addon=False)
    reopened = blender("reopened", tmp_path, "Old", json.dumps([3, 4]), before=[tmp_path / "old.blend"])
    facts = reopened["facts"]
    assert facts["settings"]["frame_start"] == 3
    assert (facts["settings"]["axis_forward"], facts["settings"]["axis_up"]) == ("Y", "Z")
    assert [key["name"] for key in facts["shape_keys"]] == ["Basis", "ept: cache"]
    assert np.load(tmp_path / "reopened.npy").tobytes() == wave.files[:2].tobytes()


def test_the_panel_draws_in_blenders_window(played, blender, wave, tmp_path):
    if not shutil.which("xvfb-run"):
        pytest.skip("xvfb-run (scripts/install-blender.sh) runs Blender's window without a display")
    picture = tmp_path / "panel.png"
    result = blender("panel", tmp_path, "Wave", picture, before=[wave.project / "LIVE.blend"],
                     wrap=["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"], window=True)
    assert result["drawn"] == ["Wave"]
    assert picture.stat().st_size > 0


def test_blenders_two_object_frames_converted_with_all_objects_play_each_on_its_object(blender, tmp_path):
    # Blender's OBJ exporter names its frames scene1.obj ... scene12.obj; ept convert --all-objects
    # gives each object a folder whose files play in their numeric order, and the import plays
    # each folder on the selected mesh of its name.
    blender("two_objects", tmp_path, tmp_path / "frames", tmp_path / "two.blend", addon=False)
    run(EPT, "convert", tmp_path / "frames", tmp_path / "objects", "--all-objects")
    assert sorted(os.listdir(tmp_path / "objects")) == ["Ball", "Wave"]
    result = blender("play_objects", tmp_path, tmp_path / "objects", before=[tmp_path / "two.blend"])
    assert result["refusal"] is None
    for name in ("wave", "ball"):
        evaluated, played = np.load(tmp_path / f"{name}.npy"), np.load(tmp_path / f"{name}_played.npy")
        assert not np.array_equal(evaluated[0], evaluated[-1])  # it does move
        np.testing.assert_allclose(played, evaluated, rtol=0, atol=OBJ_ROUNDING, err_msg=name)
