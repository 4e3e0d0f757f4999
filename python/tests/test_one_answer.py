"""One answer from every front end: each case runs one request through `ept` and through the Python
module, and both give the same outcome (exit 2 for a request refused as given, ept.RequestError;
exit 1 for a job not done whole, ept.Error; exit 0 with a warning, ept.Warning), the same sentences
in ept's terms and the same figures; Python's own words name Python's ways."""

import json
import shutil
import warnings
from dataclasses import dataclass, field
from typing import Callable

import numpy as np
import pytest

import ept
from conftest import run_ept


@dataclass
class Case:
    ept: list  # the command line after `ept`
    python: Callable  # the same request through the module: python(host)
    kind: str  # the first problem's kind
    figures: dict = field(default_factory=dict)  # what the first problem's figures hold, at least
    python_words: str = ""  # a part of Python's own sentence where its terms differ from ept's


def cut_short(demo, tmp_path):
    """A saved scene whose track plays a key file cut short, 8 of its 2000 points left."""
    folder = tmp_path / "cut"
    shutil.copytree(demo / "cache", folder)
    (folder / "flag_0003.ept").write_bytes((folder / "flag_0003.ept").read_bytes()[: 4 + 12 * 8])
    scene = tmp_path / "cut.eptscene"
    run_ept("fill", demo / "frames" / "flag_0000.obj", folder, "--force", "-o", scene)
    return scene


def other_count(tmp_path):
    """A folder of point files of 5 points, for a mesh of 2000."""
    folder = tmp_path / "small"
    folder.mkdir()
    for i in range(3):
        ept.write_points(folder / ept.point_file_name("small", i), np.full((5, 3), i))
    return folder


def nul_named(demo, tmp_path):
    """The demo's saved scene with its object renamed to a name holding a NUL."""
    saved = json.loads((demo / "flag.eptscene").read_text())
    saved["objects"][0]["name"] = "flag\u0000.x"
    scene = tmp_path / "nul.eptscene"
    scene.write_text(json.dumps(saved))
    return scene


def blocker(tmp_path):
    """A file where the output's folder is due: no output can be written below it."""
    (tmp_path / "blocker").write_text("in the way")
    return tmp_path / "blocker"


def cases(demo, tmp_path):
    flag = str(demo / "flag.eptscene")
    frames, first = demo / "frames", demo / "frames" / "flag_0000.obj"
    return {
        "frames the wrong way round": Case(
            ["play", flag, "--frames", "5:2"], lambda h: list(h.load(flag).play(5, 2)), "first-after-last",
            {"first_frame": 5, "last_frame": 2}),
        "more frames than a playback takes": Case(
            ["play", flag, "--frames", "0:3000000000"], lambda h: h.load(flag).play(0, 3e9), "too-many-frames",
            {"frames": 3000000001, "most": 2147483647}, "(give first and last, or step)"),
        "a page past its most bytes": Case(
            ["view", flag, "--max-size", "1000", "-o", tmp_path / "page.html"],
            lambda h: h.view(flag, tmp_path / "page.html", max_size=1000), "page-too-large",
            {"frames": 48, "points": 2000, "most": 1000, "fit": 0}, "max_size=1000"),
        "a step of 0": Case(
            ["play", flag, "--step", "0"], lambda h: h.load(flag).play(step=0), "step-not-above-zero",
            {"step": 0}, "step: must be above 0"),
        "frames past the keys": Case(
            ["play", flag, "--frames", "-2:2", "--out", tmp_path / "past_ept"],
            lambda h: h.load(flag).play_to(tmp_path / "past_py", first=-2, last=2), "frames-past-keys",
            {"first_frame": -2, "last_frame": 2, "first_key": 0, "last_key": 47}),
        "a folder of OBJ files given to check": Case(
            ["check", frames], lambda h: h.check(frames), "check-of-obj-files", {},
            f"(host.convert({frames}, cache_dir))"),
        "a key file cut short": Case(
            ["play", cut_short(demo, tmp_path), "--out", tmp_path / "cut_ept"],
            lambda h: h.load(tmp_path / "cut.eptscene").play_to(tmp_path / "cut_py"), "short-key-file",
            {"points_announced": 2000, "points_held": 8, "files": 1, "frames_played": 48}),
        "a folder of another point count": Case(
            ["fill", first, other_count(tmp_path), "-o", tmp_path / "x.eptscene"],
            lambda h: h.load(first).fill(None, tmp_path / "small"), "count-differs-from-mesh",
            {"points_announced": 5, "mesh_points": 2000, "files_alike": 2}, "force=True fills anyway"),
        "a missing cache": Case(
            ["import", tmp_path / "missing.pc2", tmp_path / "in_ept"],
            lambda h: h.import_cache(tmp_path / "missing.pc2", tmp_path / "in_py"), "cache-not-opened"),
        "a NUL in a name that becomes a file's": Case(
            ["play", nul_named(demo, tmp_path), "--out", tmp_path / "nul_ept"],
            lambda h: h.load(tmp_path / "nul.eptscene").play_to(tmp_path / "nul_py"), "name-holds-nul"),
        "a scene that is not there": Case(
            ["export", tmp_path / "gone.obj", "-o", tmp_path / "gone.ept"],
            lambda h: h.export(tmp_path / "gone.obj", tmp_path / "gone.ept"), "scene-not-loaded"),
        "an unwritable target": Case(
            ["export", first, "-o", blocker(tmp_path) / "flag.ept"],
            lambda h: h.export(first, tmp_path / "blocker" / "flag.ept"), "not-a-folder"),
    }


NAMES = ["frames the wrong way round", "more frames than a playback takes", "a page past its most bytes",
         "a step of 0", "frames past the keys",
         "a folder of OBJ files given to check", "a key file cut short", "a folder of another point count",
         "a missing cache", "a NUL in a name that becomes a file's", "a scene that is not there",
         "an unwritable target"]


def python_answer(host, call):
    """What the module answered: (exit code it stands for, the problems, their sentences in ept's terms)."""
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always", ept.Warning)
        try:
            call(host)
        except ept.Error as error:
            code = 2 if isinstance(error, ept.RequestError) else 1
            return code, error, list(error.problems), error.sentence("ept").splitlines()
    told = [w.message for w in warned if isinstance(w.message, ept.Warning)]
    return 0, None, [w.problem for w in told], [w.sentence("ept") for w in told]


@pytest.mark.parametrize("name", NAMES)
def test_ept_and_python_give_one_answer(host, demo, tmp_path, name):
    case = cases(demo, tmp_path)[name]
    code, _, said = run_ept(*case.ept, check=False)
    expected_code, error, problems, sentences = python_answer(host, case.python)
    assert code == expected_code, said
    command = case.ept[0]
    # A request refused as given is ept's usage error, the same sentence inside its frame.
    lines = [line[len("ept: "):] for line in said.splitlines() if line.startswith("ept: ")]
    if code == 2:
        assert lines == [f"{command}: {sentences[0]} (see ept {command} --help)"]
        assert isinstance(error, ValueError)
    else:
        assert lines == sentences
    assert problems[0].kind == case.kind
    assert problems[0].figures.items() >= case.figures.items(), problems[0].figures
    if case.python_words:
        assert case.python_words in (str(error) if error else problems[0].sentence())
