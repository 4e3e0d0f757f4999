"""Scenes through the host: loaded, filled, evaluated and played as `ept` does it, bit for bit."""

import json

import numpy as np
import pytest

import ept
from conftest import error_lines, run_ept


def obj_contents(file):
    """The points and faces of a one-object OBJ file, read plainly."""
    points, faces = [], []
    for line in open(file):
        word, *values = line.split()
        if word == "v":
            points.append([float(v) for v in values])
        elif word == "f":
            faces.append([int(v.split("/")[0]) - 1 for v in values])
    return np.array(points, dtype=np.float32), faces


def played(demo, tmp_path, *args):
    """The samples `ept play ... --format pc2` wrote for the flag."""
    run_ept("play", *args, "--format", "pc2", "--out", tmp_path / "play")
    return ept.read_pc2(tmp_path / "play" / "flag.pc2")


def test_objects_have_the_names_points_and_faces_of_the_file(host, demo):
    scene = host.load(demo / "frames" / "flag_0005.obj")
    (flag,) = scene.objects
    points, faces = obj_contents(demo / "frames" / "flag_0005.obj")
    assert (flag.name, flag.type, scene.fps) == ("flag", 5100, 30)
    assert flag.points.tobytes() == points.tobytes()
    assert [list(face) for face in flag.faces] == faces
    assert scene.object("flag").points.shape == (2000, 3)
    with pytest.raises(KeyError):
        scene.object("pole")


def test_evaluate_equals_ept_play_at_whole_half_and_quarter_frames(host, demo, tmp_path):
    expected = played(demo, tmp_path, demo / "flag.eptscene", "--step", "0.25")
    scene = host.load(demo / "flag.eptscene")
    frames = np.arange(len(expected.samples)) * 0.25
    assert frames[-1] == 47
    for frame, sample in zip(frames, expected.samples):
        assert scene.evaluate(frame)["flag"].tobytes() == sample.tobytes(), frame
    # Out of order, as a person scrubs: each frame stands on its own.
    for index in (188, 3, 101, 0, 2):
        assert scene.evaluate(frames[index])["flag"].tobytes() == expected.samples[index].tobytes()
    # Whole frames are the point files' values (the track's p + 0 * (q - p) turns a -0.0 into 0.0).
    assert np.array_equal(scene.evaluate(31)["flag"], ept.read_points(demo / "cache" / "flag_0031.ept"))


def test_play_iterates_the_frames_ept_play_plays(host, demo, tmp_path):
    expected = played(demo, tmp_path, demo / "flag.eptscene", "--frames", "-1:3", "--step", "0.5")
    scene = host.load(demo / "flag.eptscene")
    frames = list(scene.play(-1, 3, 0.5))
    assert [frame for frame, _ in frames] == [-1, -0.5, 0, 0.5, 1, 1.5, 2, 2.5, 3]
    assert [points["flag"].tobytes() for _, points in frames] == [s.tobytes() for s in expected.samples]
    whole = scene.play()
    assert len(whole) == 48
    assert [frame for frame, _ in whole] == list(range(48))


def test_fill_makes_the_track_ept_fill_makes(host, demo, tmp_path):
    first = demo / "frames" / "flag_0000.obj"
    run_ept("fill", first, demo / "cache", "-o", tmp_path / "by_ept.eptscene")
    scene = host.load(first)
    filled = scene.fill("flag", demo / "cache")
    assert (filled["keys"], filled["first_frame"], filled["last_frame"]) == (48, 0, 47)
    assert filled["object"].point_cache_tracks == 1 and filled["warnings"] == []
    assert filled["folder"] == str(demo / "cache")
    scene.save(tmp_path / "by_python.eptscene")
    assert (tmp_path / "by_python.eptscene").read_bytes() == (tmp_path / "by_ept.eptscene").read_bytes()
    again = host.load(tmp_path / "by_python.eptscene")
    assert again.evaluate(20.5)["flag"].tobytes() == scene.evaluate(20.5)["flag"].tobytes()


def test_fill_at_a_frame_rate_plays_as_ept_play_fps(host, demo, tmp_path):
    first = demo / "frames" / "flag_0000.obj"
    expected = played(demo, tmp_path, first, "--cache", demo / "cache", "--fps", "24", "--step", "0.5")
    scene = host.load(first)
    scene.fill(None, demo / "cache", fps=24)
    assert scene.fps == 24
    for frame, sample in zip(np.arange(0, 47.5, 0.5), expected.samples):
        assert scene.evaluate(frame)["flag"].tobytes() == sample.tobytes()


def test_a_mesh_made_in_python_plays_the_folder(host, demo):
    points, faces = obj_contents(demo / "frames" / "flag_0000.obj")
    scene = host.new_scene(fps=30)
    mesh = scene.add_mesh("cloth", points, faces)
    scene.add_mesh("still", np.zeros((3, 3)), [[0, 1, 2]])
    scene.fill(mesh, demo / "cache")
    reference = host.load(demo / "flag.eptscene")
    frame = scene.evaluate(7.75)
    assert list(frame) == ["cloth"]
    assert frame["cloth"].tobytes() == reference.evaluate(7.75)["flag"].tobytes()
    assert [o.name for o in scene.objects] == ["cloth", "still"]


def test_a_folder_of_another_point_count_is_refused_as_ept_fill_refuses_it(host, demo, tmp_path):
    folder = tmp_path / "small"
    folder.mkdir()
    for i in range(3):
        ept.write_points(folder / ept.point_file_name("small", i), np.full((5, 3), i))
    first = demo / "frames" / "flag_0000.obj"
    code, _, said = run_ept("fill", first, folder, "-o", tmp_path / "x.eptscene", check=False)
    assert code == 1
    scene = host.load(first)
    with pytest.raises(ept.Error) as error:
        scene.fill(None, folder)
    # ept's sentences, in ept's terms; Python's own name Python's ways, and the add-on's none.
    assert error.value.sentence("ept").splitlines() == error_lines(said)
    assert str(error.value).endswith(f"(host.check({folder}) tells more; force=True fills anyway)")
    assert error.value.sentence("blender").endswith(": no track filled")
    assert [p.kind for p in error.value.problems] == ["count-differs-from-mesh", "fill-refused"]
    assert error.value.problems[0].figures == {"points_announced": 5, "mesh_points": 2000, "files_alike": 2}
    assert scene.evaluate(0) == {}  # the refused track is not left on the scene
    with pytest.warns(ept.Warning) as warned:
        filled = scene.fill(None, folder, force=True)
    assert filled["keys"] == 3
    assert len(filled["warnings"]) == 1 and "holds 5 points" in filled["warnings"][0]
    assert filled["warnings"] == [str(w.message) for w in warned]


@pytest.mark.parametrize(
    "object_name, folder",
    [(None, "missing"), ("pole", "cache"), (None, "frames")],  # frames/ holds no point files
)
def test_fill_errors_are_the_lines_of_ept_fill(host, demo, tmp_path, object_name, folder):
    first = demo / "frames" / "flag_0000.obj"
    args = ["fill", first, demo / folder, "-o", tmp_path / "x.eptscene"]
    _, _, said = run_ept(*args, *(["--object", object_name] if object_name else []), check=False)
    scene = host.load(first)
    with pytest.raises(ept.Error) as error:
        scene.fill(object_name, demo / folder)
    assert error.value.sentence("ept").splitlines() == error_lines(said)
    assert scene.objects[0].point_cache_tracks == 0


@pytest.mark.parametrize("name", ["missing.obj", "frames"])
def test_load_errors_are_the_lines_of_ept(host, demo, name):
    _, _, said = run_ept("scene", demo / name, check=False)
    with pytest.raises(ept.Error) as error:
        host.load(demo / name)
    assert str(error.value).splitlines() == error_lines(said)


def test_bad_arguments(host, demo):
    scene = host.load(demo / "flag.eptscene")
    for call, kind in [
        (lambda: scene.play(0, 4, step=0), ValueError),
        (lambda: scene.play(0), ValueError),
        (lambda: scene.play(5, 1), ValueError),
        (lambda: scene.evaluate(float("nan")), ValueError),
        (lambda: scene.evaluate("one"), TypeError),
        (lambda: scene.add_mesh("m", [[0, 0, 0]], [[0, 1, 2]]), ValueError),
        (lambda: scene.fill(None, 3), TypeError),
        (lambda: setattr(scene, "fps", 0), ValueError),
        (lambda: host.new_scene().play(), ept.Error),
    ]:
        with pytest.raises(kind):
            call()


def test_a_closed_scene_refuses_every_call(host, demo):
    with host.load(demo / "flag.eptscene") as scene:
        flag = scene.objects[0]
    for call in (lambda: scene.evaluate(1), lambda: flag.name, lambda: scene.save("x.eptscene")):
        with pytest.raises(ept.Error, match="the scene is closed"):
            call()


TEXTURED_OBJ = """o quad
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1 0.5
vt 0 1
f 1/1 2/2 3/3 4/4
f 1 3 4
"""


def test_objects_give_the_texture_coordinates_of_the_file_and_keep_them_saved(host, tmp_path):
    (tmp_path / "quad.obj").write_text(TEXTURED_OBJ)
    expected = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0.5], [0, 1, 0]], np.float32)
    for file in (tmp_path / "quad.obj", tmp_path / "quad.eptscene"):
        scene = host.load(file)
        (quad,) = scene.objects
        assert quad.texture_coordinates.dtype == np.float32
        np.testing.assert_array_equal(quad.texture_coordinates, expected)
        assert [list(corners) for corners in quad.texture_faces] == [[0, 1, 2, 3], []]
        assert all(corners.dtype == np.int32 for corners in quad.texture_faces)
        scene.save(tmp_path / "quad.eptscene")
    plain = host.new_scene().add_mesh("plain", np.zeros((3, 3)), [[0, 1, 2]])
    assert plain.texture_coordinates.shape == (0, 3) and [list(c) for c in plain.texture_faces] == [[]]


def test_tracks_are_what_ept_scene_lists(host, demo, tmp_path):
    scene = host.load(demo / "flag.eptscene")
    (flag,) = scene.objects
    _, out, _ = run_ept("scene", demo / "flag.eptscene", "--json")
    assert flag.tracks == json.loads(out)["objects"][0]["tracks"]
    (track,) = flag.tracks
    (sequence,) = track["sequences"]
    keys = sequence["keys"]
    assert [key["file"] for key in keys] == [f"flag_{i:04d}.ept" for i in range(48)]
    assert [key["time"]["frame"] for key in keys] == list(range(48))
    assert keys[1]["time"]["seconds"] == pytest.approx(1 / 30) and all(key["found"] for key in keys)
    # A second fill adds a track, and a folder moved away shows as not found.
    moved = tmp_path / "moved"
    moved.mkdir()
    ept.write_folder(moved, "flag", np.stack([flag.points] * 2))
    scene.fill(flag, moved)
    assert len(flag.tracks) == 2 and len(flag.tracks[1]["sequences"][0]["keys"]) == 2
    (moved / "flag_0001.ept").unlink()
    assert [key["found"] for key in flag.tracks[1]["sequences"][0]["keys"]] == [True, False]
