"""A folder of point files as one (F, N, 3) array: read in the order the track filler plays it,
refused as `ept check` refuses it, and written as one series, whole or not at all."""

import json
import struct
import warnings

import numpy as np
import pytest

import ept
from conftest import run_ept


def everything_in(folder):
    """Every file below folder, hidden ones included, with its bytes."""
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()}


def frames_of(count, points=5, seed=3):
    return np.random.default_rng(seed).standard_normal((count, points, 3), dtype=np.float32)


def check_json(folder):
    _, out, _ = run_ept("check", folder, "--json", check=False)
    return json.loads(out)


def test_a_written_folder_reads_back_bit_for_bit_and_plays_as_ept_check_says(tmp_path):
    frames = frames_of(12)
    written = ept.write_folder(tmp_path / "walk", "Walk", frames)
    assert written.files == [str(tmp_path / "walk" / f"Walk_{i:04d}.ept") for i in range(12)]
    assert written.removed == []
    read = ept.read_folder(tmp_path / "walk")
    assert read.frames.dtype == np.float32 and read.frames.flags["C_CONTIGUOUS"]
    assert read.frames.tobytes() == frames.tobytes()
    report = check_json(tmp_path / "walk")
    assert report["plays_as_expected"] and report["exit_code"] == 0
    assert read.files == [f["name"] for f in report["files"]]
    # Each frame is the point file's points, and read_points fills a frame of it in place.
    again = np.zeros_like(read.frames)
    for i, name in enumerate(read.files):
        ept.read_points(tmp_path / "walk" / name, out=again[i])
    assert again.tobytes() == frames.tobytes()


@pytest.mark.parametrize(
    "names",
    [
        ["x_10.ept", "x_9.ept", "x_11.ept", "x_8.ept"],  # by number, not by name
        ["walk_0012.ept", "walk_9.ept", "walk_10.ept", "walk_11.ept", "take_2_13.ept", "0014.ept"],
        ["b_-1.ept", "a_0.ept", "c_+1.ept"],  # signs
    ],
)
def test_read_folder_gives_the_files_in_the_order_the_module_fills_them(tmp_path, names):
    for i, name in enumerate(names):
        ept.write_points(tmp_path / name, np.full((2, 3), i, np.float32))
    (tmp_path / "notes.txt").write_text("not a point file\n")
    (tmp_path / "sub.ept").mkdir()
    read = ept.read_folder(tmp_path)
    order = [f["name"] for f in check_json(tmp_path)["files"]]
    assert read.files == order
    assert [int(read.frames[i, 0, 0]) for i in range(len(order))] == [names.index(n) for n in order]


def short_file(folder):
    (folder / "w_0002.ept").write_bytes(struct.pack("<i3f", 5, 1, 2, 3))


def other_count(folder):
    ept.write_points(folder / "w_0002.ept", np.zeros((4, 3)))


def not_finite(folder):
    ept.write_points(folder / "w_0001.ept", [[0, np.nan, 0], [np.inf, 0, 0], [0, 0, 0]])


def repeated_numbers(folder):
    for name in ("a_1.ept", "b_1.ept", "c_1.ept"):  # the filler's sort gives b, c, a
        ept.write_points(folder / name, np.zeros((3, 3)))


def gap(folder):
    ept.write_points(folder / "w_0009.ept", np.zeros((3, 3)))


def no_count(folder):
    (folder / "w_0003.ept").write_bytes(b"\x01")


@pytest.mark.parametrize(
    "spoil", [short_file, other_count, not_finite, repeated_numbers, gap, no_count],
)
def test_a_folder_that_would_not_play_as_it_stands_is_refused_with_the_findings_of_ept_check(tmp_path, spoil):
    ept.write_folder(tmp_path, "w", np.zeros((3, 3, 3)))
    spoil(tmp_path)
    with pytest.raises(ept.Error) as error:
        ept.read_folder(tmp_path)
    report = check_json(tmp_path)
    assert report["exit_code"] == 1
    *findings, verdict = str(error.value).splitlines()
    assert verdict == f"{tmp_path}: {report['verdict']}: not read (host.check({tmp_path}) tells more)"
    # One line a kind of finding, as a refused fill tells them, in the words of ept check.
    told = [f for f in report["findings"] if f["changes_playback"]]
    firsts = {}
    for finding in told:
        if finding["file"] is None:
            firsts[finding["detail"]] = f"{tmp_path}: {finding['detail']}"
        else:
            firsts.setdefault(finding["problem"], f"{tmp_path}/{finding['file']}")
    assert len(findings) == len(firsts)
    for line in findings:
        assert any(line.startswith(start) for start in firsts.values()), line
        assert any(line.endswith(": " + f["detail"]) for f in told), line


@pytest.mark.parametrize(
    "folder, message",
    [
        ("missing", "missing: no such folder"),
        ("plain.txt", "plain.txt: is not a folder"),
        ("empty", "empty: no file with the suffix \"ept\": the track filler makes no track"),
    ],
)
def test_read_folder_of_no_point_files_is_an_error(tmp_path, folder, message):
    (tmp_path / "plain.txt").write_text("")
    (tmp_path / "empty").mkdir()
    with pytest.raises(ept.Error) as error:
        ept.read_folder(tmp_path / folder)
    assert str(error.value).splitlines()[0] == f"{tmp_path}/{message}"


def test_what_changes_nothing_is_a_warning_and_the_folder_reads(tmp_path):
    frames = frames_of(3)
    ept.write_folder(tmp_path, "w", frames)
    with open(tmp_path / "w_0001.ept", "ab") as file:
        file.write(b"tail")
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always")
        read = ept.read_folder(tmp_path)
    assert read.frames.tobytes() == frames.tobytes()
    assert [str(w.message) for w in warned] == [f"{tmp_path}/w_0001.ept: 4 bytes after its last point, never read"]
    assert all(w.category is ept.Warning for w in warned)


def test_write_folder_replaces_the_series_whole_and_warns_of_other_point_files(tmp_path):
    ept.write_folder(tmp_path, "walk", frames_of(48))
    ept.write_points(tmp_path / "run_0000.ept", np.zeros((5, 3)))
    (tmp_path / "walk_notes.ept.txt").write_text("kept\n")
    frames = frames_of(24, seed=9)
    with pytest.warns(ept.Warning) as warned:
        written = ept.write_folder(tmp_path, "walk", frames)
    assert [str(w.message) for w in warned] == [
        f"{tmp_path}: also holds 1 other point file (run_0000.ept), which the track filler plays with these"]
    assert written.removed == [str(tmp_path / f"walk_{i:04d}.ept") for i in range(24, 48)]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(
        [f"walk_{i:04d}.ept" for i in range(24)] + ["run_0000.ept", "walk_notes.ept.txt"])
    (tmp_path / "run_0000.ept").unlink()
    assert ept.read_folder(tmp_path).frames.tobytes() == frames.tobytes()


def fill_disk_after_two_frames(folder):
    ept.testing.fill_disk_after(2 * (4 + 12 * 5) + 10)


def fail_the_last_rename(folder):
    ept.testing.fail_renames_onto(folder / "walk_0003.ept")


def fail_a_removal(folder):
    ept.testing.fail_renames_onto(folder / "walk_0005.ept")


def make_unwritable(folder):
    ept.testing.make_unwritable(folder / "walk_0002.ept")


@pytest.mark.parametrize(
    "fault, message",
    [
        (fill_disk_after_two_frames, "walk_0002.ept: cannot write: No space left on device"),
        (fail_the_last_rename, "walk_0003.ept: cannot rename its temporary over it: Input/output error"),
        (fail_a_removal, "walk_0005.ept: cannot remove it: Input/output error"),
        (make_unwritable, "walk_0002.ept: cannot open for writing: Permission denied"),
    ],
)
def test_write_folder_is_whole_or_nothing(tmp_path, fault, message):
    ept.write_folder(tmp_path, "walk", frames_of(6))
    before = everything_in(tmp_path)
    fault(tmp_path)
    try:
        with pytest.raises(ept.Error) as error:
            ept.write_folder(tmp_path, "walk", frames_of(4, seed=5))
    finally:
        ept.testing.clear()
    assert str(error.value) == f"{tmp_path}/{message}"
    assert everything_in(tmp_path) == before  # no temporary or backup left either


def test_write_folder_into_a_new_folder_that_fails_leaves_no_folder(tmp_path):
    ept.testing.fill_disk_after(100)
    try:
        with pytest.raises(ept.Error, match="No space left"):
            ept.write_folder(tmp_path / "new" / "deeper", "walk", frames_of(3))
    finally:
        ept.testing.clear()
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    "name, frames, kind, message",
    [
        ("w", np.zeros((2, 4)), ValueError, r"must have the shape \(frames, N, 3\), not \(2, 4\)"),
        ("w", np.zeros((0, 4, 3)), ValueError, "frames: holds no frames"),
        ("w", np.zeros((2, 0, 3)), ValueError, "frames: holds no points"),
        ("w", [[["a", "b", "c"]]], TypeError, "frames: must be numbers"),
        (7, np.zeros((1, 1, 3)), TypeError, "name: must be a str"),
        ("w\0x", np.zeros((1, 1, 3)), ValueError, "name: embedded null byte"),
    ],
)
def test_write_folder_refuses_bad_arguments_and_writes_nothing(tmp_path, name, frames, kind, message):
    with pytest.raises(kind, match=message):
        ept.write_folder(tmp_path / "out", name, frames)
    assert list(tmp_path.iterdir()) == []


def test_write_folder_names_frames_as_ept_import_does(tmp_path):
    written = ept.write_folder(tmp_path, "arm/left:1", np.zeros((2, 1, 3)))
    assert [p.rsplit("/", 1)[1] for p in written.files] == [ept.point_file_name("arm/left:1", i) for i in range(2)]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["arm_left_1_0000.ept", "arm_left_1_0001.ept"]
