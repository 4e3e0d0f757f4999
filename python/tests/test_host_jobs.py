"""Host.view and Host.renumber: what `ept view` and `ept renumber` do, through the same jobs, with
the same files, the same names and the same lines when they fail."""

import shutil

import numpy as np
import pytest

import ept
from conftest import error_lines, run_ept


@pytest.fixture
def scene_copy(demo, tmp_path):
    """The demo's filled scene beside its cache, in a folder of the test's own."""
    shutil.copytree(demo / "cache", tmp_path / "cache")
    shutil.copy(demo / "frames" / "flag_0000.obj", tmp_path / "flag.obj")
    scene = tmp_path / "flag.eptscene"
    run_ept("fill", tmp_path / "flag.obj", tmp_path / "cache", "-o", scene)
    return scene


@pytest.mark.parametrize(
    "options, cli",
    [
        ({}, []),
        ({"first": 2, "last": 6, "step": 0.5}, ["--frames", "2:6", "--step", "0.5"]),
        ({"fps": 24}, ["--fps", "24"]),
    ],
)
def test_view_writes_the_page_ept_view_writes(host, scene_copy, tmp_path, options, cli):
    run_ept("view", scene_copy, *cli, "-o", tmp_path / "by_ept.html")
    viewed = host.view(scene_copy, page=tmp_path / "by_python.html", **options)
    assert (tmp_path / "by_python.html").read_bytes() == (tmp_path / "by_ept.html").read_bytes()
    assert viewed.page == str(tmp_path / "by_python.html")
    assert viewed.points == 2000 and viewed.bytes == (tmp_path / "by_python.html").stat().st_size
    assert viewed.rate == options.get("fps", 30)
    # A loaded scene plays the same.
    scene = host.load(scene_copy)
    host.view(scene, page=tmp_path / "from_scene.html", **options)
    assert (tmp_path / "from_scene.html").read_bytes() == (tmp_path / "by_ept.html").read_bytes()


def test_view_goes_beside_the_scene_and_fills_from_a_cache_as_ept_view_does(host, scene_copy, tmp_path):
    viewed = host.view(scene_copy)
    assert viewed.page == str(tmp_path / "flag.html") and viewed.frames == 48
    run_ept("view", tmp_path / "flag.obj", "--cache", tmp_path / "cache", "-o", tmp_path / "by_ept.html")
    filled = host.view(tmp_path / "flag.obj", page=tmp_path / "by_python.html", cache=tmp_path / "cache")
    assert (tmp_path / "by_python.html").read_bytes() == (tmp_path / "by_ept.html").read_bytes()
    assert filled.frames == 48


def test_view_fails_with_the_lines_of_ept_view(host, scene_copy, tmp_path):
    (tmp_path / "cache" / "flag_0007.ept").unlink()
    code, _, said = run_ept("view", scene_copy, "-o", tmp_path / "by_ept.html", check=False)
    assert code == 1
    with pytest.raises(ept.Error) as error:
        host.view(scene_copy, page=tmp_path / "by_python.html")
    assert str(error.value).splitlines() == error_lines(said)
    # Its page over the scene it plays is refused, and the scene stays as it was.
    before = scene_copy.read_bytes()
    code, _, said = run_ept("view", scene_copy, "-o", scene_copy, check=False)
    with pytest.raises(ept.Error) as error:
        host.view(scene_copy, page=scene_copy)
    assert code == 1 and str(error.value).splitlines() == error_lines(said)
    assert scene_copy.read_bytes() == before


@pytest.mark.parametrize(
    "call, kind, message",
    [
        (lambda host, scene, tmp: host.view(scene, step=0), ept.RequestError, "step"),
        (lambda host, scene, tmp: host.view(scene, first=3), ept.RequestError, "first and the last"),
        (lambda host, scene, tmp: host.view(host.load(scene), cache=tmp / "cache"), ValueError, "cache: give a"),
        (lambda host, scene, tmp: host.view(host.new_scene()), ValueError, "page: give one"),
        (lambda host, scene, tmp: host.view(tmp / "missing.eptscene", page=tmp / "p.html"), ept.Error, "missing"),
    ],
)
def test_view_refuses_what_ept_view_refuses_and_writes_nothing(host, scene_copy, tmp_path, call, kind, message):
    before = sorted(p.name for p in tmp_path.iterdir())
    with pytest.raises(kind, match=message):
        call(host, scene_copy, tmp_path)
    assert sorted(p.name for p in tmp_path.iterdir()) == before


def frames_folder(folder, names):
    """A folder of small point files (and OBJ frames) of those names, each telling itself apart."""
    folder.mkdir()
    for index, name in enumerate(names):
        if name.endswith(".obj"):
            (folder / name).write_text(f"v {index} 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n")
        else:
            ept.write_points(folder / name, [[index, 0, 0]])
    return folder


def listing(folder):
    return {path.name: path.read_bytes() for path in folder.iterdir()}


def test_renumber_renames_what_ept_renumber_renames(host, demo, tmp_path):
    names = [f"wave{i}.ept" for i in range(1, 13)] + ["wave3.obj", "rest_0020.ept"]
    by_ept = frames_folder(tmp_path / "by_ept", names)
    by_python = frames_folder(tmp_path / "by_python", names)
    _, out, _ = run_ept("renumber", by_ept, "--width", "3")
    renames = host.renumber(by_python, width=3)
    assert listing(by_python) == listing(by_ept)
    assert "wave_012.ept" in listing(by_python) and "rest_0020.ept" in listing(by_python)
    assert [f"{old} -> {new}" for old, new in renames] == out.splitlines()[:-1]
    # Once renamed there is nothing left to rename, as `ept renumber` says.
    assert host.renumber(by_python, width=3) == []
    assert listing(by_python) == listing(by_ept)


@pytest.mark.parametrize(
    "names",
    [
        ["wave1.ept", "wave2.ept", "wave_0001.ept"],  # a new name taken
        ["wave1.ept", "wave01.ept"],  # two numbers that would repeat
        ["notes.txt"],  # nothing to renumber
    ],
)
def test_renumber_refuses_with_the_lines_of_ept_renumber_and_renames_nothing(host, demo, tmp_path, names):
    folder = frames_folder(tmp_path / "frames", names)
    before = listing(folder)
    code, _, said = run_ept("renumber", folder, check=False)
    assert code == 1 and listing(folder) == before
    with pytest.raises(ept.Error) as error:
        host.renumber(folder)
    assert str(error.value).splitlines() == error_lines(said)
    assert listing(folder) == before


@pytest.mark.parametrize("width", [0, 33])
def test_renumber_takes_the_widths_ept_renumber_takes(host, tmp_path, width):
    folder = frames_folder(tmp_path / "frames", ["wave1.ept", "wave2.ept"])
    with pytest.raises(ValueError, match="width: must be 1 to 32"):
        host.renumber(folder, width=width)
    assert sorted(listing(folder)) == ["wave1.ept", "wave2.ept"]
