"""Names that become part of file names, from Python as from ept: the same gate, the same outcome,
the same words. A NUL or a name too long for a file name refuses the call with nothing written;
"/", ".." and a line break become one file of the folder, never a file elsewhere."""

import os
import re

import numpy as np
import pytest

import ept
from conftest import error_lines, run_ept

POINTS = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0]], dtype=np.float32)

NAMES = {
    "nul": "notes\0.x",
    "slash": "../../x/y",
    "dots": "..",
    "newline": "two\nlines",
    "long": "n" * 255,
}
REFUSED = {"nul", "long"}


def tells_a_length_past_the_limit(said):
    """A name too long for a file name is told with the whole file name's length, number and suffix
    included: a figure of 255 or less next to "more than the 255" would say nothing."""
    told = re.search(r"a file name of (\d+) bytes, more than the 255", said)
    return told is not None and int(told.group(1)) > 255


def everything_under(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def scene_with(host, tmp_path, name, cache=None):
    """A new scene of a mesh named name (and one named Good), saved, its path, and the scene."""
    scene = host.new_scene()
    mesh = scene.add_mesh(name, POINTS)
    scene.add_mesh("Good", POINTS)
    if cache:
        scene.fill(mesh, cache)
    path = tmp_path / "scene.eptscene"
    scene.save(path)
    return scene, path


@pytest.fixture
def cache(tmp_path):
    folder = tmp_path / "cache"
    folder.mkdir()
    for i in range(2):
        ept.write_points(folder / f"k_{i:04d}.ept", POINTS + i)
    return folder


@pytest.mark.parametrize("which", NAMES)
def test_export_of_every_mesh(host, tmp_path, which):
    scene, path = scene_with(host, tmp_path, NAMES[which])
    code, _, said = run_ept("export", path, "--all", "-o", tmp_path / "by_ept", check=False)
    if which in REFUSED:
        with pytest.raises(ept.Error) as error:
            host.export(scene, tmp_path / "by_python", all=True)
        assert code == 1 and str(error.value).splitlines() == error_lines(said)
        assert not (tmp_path / "by_python").exists() and not (tmp_path / "by_ept").exists()
        return
    written = host.export(scene, tmp_path / "by_python", all=True)
    assert code == 0, said
    assert everything_under(tmp_path / "by_python") == everything_under(tmp_path / "by_ept")
    assert all(os.path.dirname(file) == str(tmp_path / "by_python") for file in written)


@pytest.mark.parametrize("which", NAMES)
def test_import_of_a_cache(host, tmp_path, which):
    pc2 = tmp_path / "c.pc2"
    ept.write_pc2(pc2, np.stack([POINTS, POINTS + 1]))
    name = NAMES[which]
    if which == "nul":  # no argument of a command line holds one
        with pytest.raises(ept.Error, match=r'"notes\\0\.x": its name holds a NUL character'):
            host.import_cache(pc2, tmp_path / "out", name=name)
        assert not (tmp_path / "out").exists()
        return
    code, _, said = run_ept("import", pc2, tmp_path / "by_ept", "--name", name, check=False)
    if which in REFUSED:
        with pytest.raises(ept.Error) as error:
            host.import_cache(pc2, tmp_path / "by_python", name=name)
        assert code == 1 and str(error.value).splitlines() == error_lines(said)
        assert tells_a_length_past_the_limit(said) == (which == "long"), said
        assert not (tmp_path / "by_python").exists()
        return
    written = host.import_cache(pc2, tmp_path / "by_python", name=name)
    assert code == 0, said
    assert [os.path.basename(file) for file in written] == everything_under(tmp_path / "by_python")
    assert everything_under(tmp_path / "by_python") == everything_under(tmp_path / "by_ept")


@pytest.mark.parametrize("which", NAMES)
def test_play_into_files(host, tmp_path, cache, which):
    scene, path = scene_with(host, tmp_path, NAMES[which], cache)
    code, _, said = run_ept("play", path, "--out", tmp_path / "by_ept", check=False)
    if which in REFUSED:
        with pytest.raises(ept.Error) as error:
            scene.play_to(tmp_path / "by_python")
        assert code == 1 and str(error.value).splitlines() == error_lines(said)
        assert tells_a_length_past_the_limit(said) == (which == "long"), said
        assert not os.listdir(tmp_path / "by_python") if (tmp_path / "by_python").exists() else True
        return
    written = scene.play_to(tmp_path / "by_python")
    assert code == 0, said
    assert everything_under(tmp_path / "by_python") == everything_under(tmp_path / "by_ept")
    assert all(os.path.dirname(file) == str(tmp_path / "by_python") for file in written)


def test_paths_holding_a_nul_are_refused_as_open_refuses_them(host, tmp_path, cache):
    (tmp_path / "a").write_bytes(b"unrelated")
    calls = [
        lambda: ept.write_points(str(tmp_path / "a") + "\0b.ept", POINTS),
        lambda: ept.read_points(str(tmp_path / "a") + "\0zzz"),
        lambda: host.convert(str(tmp_path) + "\0junk", str(tmp_path / "out") + "\0x"),
        lambda: host.check(str(cache) + "\0x"),
        lambda: host.load(str(tmp_path / "a") + "\0.obj"),
    ]
    for call in calls:
        with pytest.raises(ValueError, match="embedded null byte"):
            call()
    assert (tmp_path / "a").read_bytes() == b"unrelated"
    assert not (tmp_path / "out").exists()
