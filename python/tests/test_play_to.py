"""Scene.play_to: a scene played into the files of one of ept.FORMATS, byte for byte what
`ept play --out` writes, and refused as the command line refuses it."""

import os
import re

import pytest

import ept
from conftest import run_ept

OPTIONS = [
    ({}, []),
    ({"first": 2, "last": 6, "step": 0.5, "start_frame": 3}, ["--frames", "2:6", "--step", "0.5", "--start-frame", "3"]),
    ({"fps": 24, "first": 0, "last": 4}, ["--fps", "24", "--frames", "0:4"]),
]


def contents(folder):
    return {name: open(os.path.join(folder, name), "rb").read() for name in sorted(os.listdir(folder))}


def test_the_formats_are_the_ones_ept_play_takes():
    _, help_text, _ = run_ept("play", "--help")
    listed = re.search(r"--format TEXT:\{([^}]*)\}", help_text).group(1).split(",")
    assert [row["name"] for row in ept.FORMATS] == listed
    assert all(row["suffix"] and row["title"] for row in ept.FORMATS)


COMPRESSED = [({"compress": True}, ["--compress"])]


@pytest.mark.parametrize("fmt,given,args", [
    (row["name"], given, args) for row in ept.FORMATS
    for given, args in OPTIONS + (COMPRESSED if row["compresses"] else [])])
def test_play_to_writes_what_ept_play_out_writes(host, demo, tmp_path, fmt, given, args):
    scene_file = demo / "flag.eptscene"
    run_ept("play", scene_file, "--out", tmp_path / "ept", "--format", fmt, *args)
    written = host.load(scene_file).play_to(tmp_path / "python", format=fmt, **given)
    assert contents(tmp_path / "python") == contents(tmp_path / "ept")
    assert sorted(os.path.basename(file) for file in written) == sorted(os.listdir(tmp_path / "python"))


def test_bad_requests_are_refused_before_anything_is_written(host, demo, tmp_path):
    scene = host.load(demo / "flag.eptscene")
    out = tmp_path / "out"
    for kwargs, said in [
        ({"format": "fbx"}, "format: fbx is none of obj, pc2, mdd or gltf"),
        ({"format": "obj", "compress": True}, "compress: the obj format does not compress its streams"),
        ({"format": "pc2", "per_object": True}, "per_object: the pc2 format writes no objects together"),
        ({"format": "obj", "start_frame": 1.5}, "OBJ frames are numbered by whole numbers, 0 or more"),
        ({"format": "pc2", "start_frame": float("nan")}, "give a frame number between -16777216 and 16777216"),
        # A 32-bit float start frame keeps no whole frame past 2^24 exactly.
        ({"format": "pc2", "start_frame": 16777217}, "which PC2 files keep exactly"),
        ({"step": 0}, "step: must be above 0"),
        ({"first": 3}, "give both the first and the last frame"),
        ({"first": 5, "last": 1}, "the first frame comes after the last"),
    ]:
        with pytest.raises(ValueError, match=re.escape(said)):
            scene.play_to(out, **kwargs)
    assert not out.exists()


def test_a_folder_that_cannot_be_written_raises_with_nothing_left(host, demo, tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    ept.testing.make_unwritable(out)
    try:
        with pytest.raises(ept.Error, match=re.escape(str(out / "flag.pc2")) + ".*Permission denied"):
            host.load(demo / "flag.eptscene").play_to(out, format="pc2")
    finally:
        ept.testing.clear()
    assert os.listdir(out) == []
