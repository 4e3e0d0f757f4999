"""Point files, PC2 and MDD from Python, without the module: bytes equal to what ept writes."""

import struct
import warnings

import numpy as np
import pytest

import ept
from conftest import run_ept


def test_read_points_gives_the_files_the_module_wrote_bit_for_bit(demo):
    for name in ("flag_0000.ept", "flag_0031.ept"):
        raw = (demo / "cache" / name).read_bytes()
        (count,) = struct.unpack("<i", raw[:4])
        points = ept.read_points(demo / "cache" / name)
        assert points.dtype == np.float32 and points.shape == (count, 3)
        assert points.tobytes() == raw[4:]


def test_write_points_writes_the_bytes_the_module_writes(demo, tmp_path):
    source = demo / "cache" / "flag_0007.ept"
    ept.write_points(tmp_path / "copy.ept", ept.read_points(source))
    assert (tmp_path / "copy.ept").read_bytes() == source.read_bytes()
    # Any numbers numpy takes, cast to float32 as a point file holds them.
    ept.write_points(str(tmp_path / "list.ept"), [[1, 2, 3], [0.5, -0.25, 1e-3]])
    assert (tmp_path / "list.ept").read_bytes() == struct.pack("<i6f", 2, 1, 2, 3, 0.5, -0.25, np.float32(1e-3))
    ept.write_points(tmp_path / "empty.ept", np.zeros((0, 3)))
    assert ept.read_points(tmp_path / "empty.ept").shape == (0, 3)


@pytest.mark.parametrize(
    "content, outcome",
    [
        (struct.pack("<i", -5), (0, 3)),  # as the module reads it: no points
        (struct.pack("<i3f", 1, 1, 2, 3) + b"xy", (1, 3)),  # trailing bytes: warned of, not read
        (struct.pack("<i3f", 3, 1, 2, 3), "announces 3 points but holds only 1"),
        (b"\x01\x00", "too short for a point count (2 bytes)"),
    ],
)
def test_read_points_of_odd_files(tmp_path, content, outcome):
    file = tmp_path / "odd.ept"
    file.write_bytes(content)
    if isinstance(outcome, str):
        with pytest.raises(ept.Error) as error:
            ept.read_points(file)
        assert str(error.value) == f"{file}: {outcome}"
        return
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always")
        assert ept.read_points(file).shape == outcome
    trailing = len(content) - 4 - 12 * outcome[0] if outcome[0] else 0
    assert [str(w.message) for w in warned] == (
        [f"{file}: {trailing} bytes after its points were not read"] if trailing else [])
    assert all(w.category is ept.Warning for w in warned)


def test_writers_are_whole_or_nothing(tmp_path):
    target = tmp_path / "kept.ept"
    ept.write_points(target, [[1, 1, 1]])
    before = target.read_bytes()
    ept.testing.make_unwritable(tmp_path)
    try:
        with pytest.raises(ept.Error, match=r"kept\.ept: .*Permission denied"):
            ept.write_points(target, [[2, 2, 2], [3, 3, 3]])
        with pytest.raises(ept.Error):
            ept.write_pc2(tmp_path / "new.pc2", np.zeros((2, 1, 3)))
    finally:
        ept.testing.clear()
    assert target.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.ept"]
    ept.testing.fill_disk_after(10)
    try:
        with pytest.raises(ept.Error, match="No space left"):
            ept.write_points(target, np.ones((100, 3)))
    finally:
        ept.testing.clear()
    assert target.read_bytes() == before


@pytest.mark.parametrize(
    "call, kind",
    [
        (lambda p: ept.write_points(p, np.zeros((4, 2))), ValueError),
        (lambda p: ept.write_points(p, np.zeros(3)), ValueError),
        (lambda p: ept.write_points(p, [["a", "b", "c"]]), TypeError),
        (lambda p: ept.write_points(42, [[0, 0, 0]]), TypeError),
        (lambda p: ept.write_pc2(p, np.zeros((0, 2, 3))), ValueError),
        (lambda p: ept.write_mdd(p, np.zeros((2, 2, 3)), [0.0]), ValueError),
        (lambda p: ept.read_points(p / "missing.ept"), ept.Error),
    ],
)
def test_bad_arguments_are_python_errors(tmp_path, call, kind):
    with pytest.raises(kind):
        call(tmp_path)


@pytest.mark.parametrize("form", ["pc2", "mdd"])
def test_exchange_caches_read_and_write_as_ept_play_writes_them(demo, tmp_path, form):
    run_ept("play", demo / "flag.eptscene", "--frames", "2:5", "--step", "0.5", "--format", form,
            "--out", tmp_path / "play")
    written = tmp_path / "play" / f"flag.{form}"
    if form == "pc2":
        cache = ept.read_pc2(written)
        assert (cache.start_frame, cache.sample_rate) == (2.0, 0.5)
        frames = cache.samples
        ept.write_pc2(tmp_path / "again.pc2", frames, start_frame=2, sample_rate=0.5)
    else:
        cache = ept.read_mdd(written)
        np.testing.assert_array_equal(cache.times, np.float32(np.arange(2, 5.01, 0.5) / 30))
        frames = cache.frames
        ept.write_mdd(tmp_path / "again.mdd", frames, cache.times)
    assert frames.shape == (7, 2000, 3) and frames.dtype == np.float32
    assert (tmp_path / f"again.{form}").read_bytes() == written.read_bytes()
    # The whole frame 3 is the point file of frame 3.
    assert frames[2].tobytes() == ept.read_points(demo / "cache" / "flag_0003.ept").tobytes()


def test_point_file_names_are_the_fillers_numbering():
    assert ept.point_file_name("Flag", 0) == "flag_0000.ept".replace("flag", "Flag")
    assert ept.point_file_name("a/b", 12345) == "a_b_12345.ept"


def test_read_points_into_out_fills_that_array_and_answers_it(tmp_path):
    points = np.arange(12, dtype=np.float32).reshape(4, 3) - 5.5
    ept.write_points(tmp_path / "four.ept", points)
    frames = np.full((3, 4, 3), 9, dtype=np.float32)
    answered = ept.read_points(tmp_path / "four.ept", out=frames[1])
    assert answered is not None and np.shares_memory(answered, frames[1])
    assert frames[1].tobytes() == points.tobytes()
    assert (frames[0] == 9).all() and (frames[2] == 9).all()
    # A file of no points fits an array of no points.
    ept.write_points(tmp_path / "none.ept", np.zeros((0, 3)))
    assert ept.read_points(tmp_path / "none.ept", out=np.empty((0, 3), np.float32)).shape == (0, 3)


@pytest.mark.parametrize(
    "out, kind, message",
    [
        ([[0.0] * 3] * 4, TypeError, "out: must be a numpy array, not list"),
        (np.zeros((4, 3)), TypeError, "out: must be a float32 array, not float64"),
        (np.zeros((4, 3), ">f4"), TypeError, "out: must be a float32 array"),
        (np.zeros((12,), np.float32), ValueError, r"out: must have the shape \(N, 3\), not \(12,\)"),
        (np.zeros((5, 3), np.float32), ValueError, "out: has room for 5 points, .*four.ept holds 4"),
        (np.zeros((4, 6), np.float32)[:, :3], ValueError, "out: must be C-contiguous"),
        (np.zeros((4, 3), np.float32).T.copy().T, ValueError, "out: must be C-contiguous"),
        (np.frombuffer(bytes(48), np.float32).reshape(4, 3), ValueError, "out: is read-only"),
    ],
)
def test_read_points_refuses_an_out_it_cannot_fill_and_leaves_it_as_it_was(tmp_path, out, kind, message):
    ept.write_points(tmp_path / "four.ept", np.ones((4, 3)))
    before = np.array(out, copy=True)
    with pytest.raises(kind, match=message):
        ept.read_points(tmp_path / "four.ept", out=out)
    np.testing.assert_array_equal(np.asarray(out), before)


def test_read_points_into_out_of_a_cut_short_file_leaves_out_as_it_was(tmp_path):
    (tmp_path / "short.ept").write_bytes(struct.pack("<i3f", 2, 1, 2, 3))
    out = np.full((2, 3), 7, np.float32)
    with pytest.raises(ept.Error, match="announces 2 points but holds only 1"):
        ept.read_points(tmp_path / "short.ept", out=out)
    assert (out == 7).all()


# Every call that takes a path, with a NUL in it: the system would end the path at the NUL and
# read or write the file named by what comes before it.
NUL_PATH_CALLS = {
    "read_points": lambda d, host: ept.read_points(f"{d}/a\0zzz"),
    "read_points out=": lambda d, host: ept.read_points(f"{d}/a\0zzz", out=np.zeros((1, 3), np.float32)),
    "write_points": lambda d, host: ept.write_points(f"{d}/a\0b.ept", [[1, 2, 3]]),
    "read_pc2": lambda d, host: ept.read_pc2(f"{d}/a\0.pc2"),
    "write_pc2": lambda d, host: ept.write_pc2(f"{d}/a\0.pc2", np.zeros((1, 1, 3))),
    "read_mdd": lambda d, host: ept.read_mdd(f"{d}/a\0.mdd"),
    "write_mdd": lambda d, host: ept.write_mdd(f"{d}/a\0.mdd", np.zeros((1, 1, 3)), [0]),
    "read_folder": lambda d, host: ept.read_folder(f"{d}/a\0"),
    "write_folder": lambda d, host: ept.write_folder(f"{d}/a\0junk", "w", np.zeros((1, 1, 3))),
    "Host.load": lambda d, host: host.load(f"{d}/a\0.obj"),
    "Host.convert": lambda d, host: host.convert(f"{d}/a\0junk", f"{d}/a\0x"),
    "Host.export": lambda d, host: host.export(f"{d}/a\0.obj", f"{d}/a\0b.ept"),
    "Host.import_cache": lambda d, host: host.import_cache(f"{d}/a\0.pc2", f"{d}/a\0x"),
    "Host.check": lambda d, host: host.check(f"{d}/a\0"),
    "Scene.save": lambda d, host: host.new_scene().save(f"{d}/a\0.eptscene"),
}


@pytest.mark.parametrize("call", NUL_PATH_CALLS.values(), ids=NUL_PATH_CALLS.keys())
def test_a_nul_in_a_path_is_refused_as_open_refuses_it(tmp_path, host, call):
    # What the path before the NUL names: a point file, an OBJ file and a folder of its own.
    (tmp_path / "a").write_bytes(struct.pack("<i3f", 1, 1, 2, 3))
    before = folder_bytes(tmp_path)
    with pytest.raises(ValueError, match="embedded null byte"):
        call(tmp_path, host)
    assert folder_bytes(tmp_path) == before
    with pytest.raises(ValueError, match="embedded null byte"):
        open(f"{tmp_path}/a\0zzz")


def folder_bytes(folder):
    """Every entry of the folder, hidden ones included, with its bytes."""
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.is_file()}
