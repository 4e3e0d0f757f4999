"""The jobs of `ept` from Python: the same files, the same reports, the same error lines."""

import json

import numpy as np
import pytest

import ept
from conftest import error_lines, run_ept


def folder_bytes(folder):
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir())}


def test_convert_writes_what_ept_convert_writes(host, demo, tmp_path):
    run_ept("convert", demo / "frames", tmp_path / "by_ept")
    said = []
    written = host.convert(demo / "frames", tmp_path / "by_python", progress=said.append)
    assert folder_bytes(tmp_path / "by_python") == folder_bytes(tmp_path / "by_ept")
    assert written == [str(tmp_path / "by_python" / f"flag_{i:04d}.ept") for i in range(48)]
    # The job's own progress, then the line cleared.
    assert "converting: 48 of 48 OBJ files loaded" in said and said[-1] == ""


def test_convert_errors_are_the_lines_of_ept_convert(host, demo, tmp_path):
    frames = tmp_path / "frames"
    frames.mkdir()
    (frames / "good.obj").write_bytes((demo / "frames" / "flag_0000.obj").read_bytes())
    (frames / "empty.obj").write_text("# nothing\n")
    _, _, said = run_ept("convert", frames, tmp_path / "by_ept", check=False)
    with pytest.raises(ept.Error) as error:
        host.convert(frames, tmp_path / "by_python")
    assert str(error.value).splitlines() == error_lines(said)
    assert folder_bytes(tmp_path / "by_python") == folder_bytes(tmp_path / "by_ept")


def test_export_writes_what_ept_export_writes(host, demo, tmp_path):
    run_ept("export", demo / "frames" / "flag_0009.obj", "-o", tmp_path / "by_ept.ept")
    assert host.export(demo / "frames" / "flag_0009.obj", tmp_path / "from_file.ept") == [
        str(tmp_path / "from_file.ept")]
    scene = host.load(demo / "frames" / "flag_0009.obj")
    host.export(scene, tmp_path / "from_scene.ept", object="flag")
    said = []
    host.export(scene, tmp_path / "all", all=True, progress=said.append)
    for name in ("from_file.ept", "from_scene.ept", "all/flag.ept"):
        assert (tmp_path / name).read_bytes() == (tmp_path / "by_ept.ept").read_bytes()
    assert said == ["flag", ""]  # the module's progress text: the object it writes, then cleared
    # A mesh made in Python, written by the module, read back exactly.
    made = host.new_scene()
    points = np.random.default_rng(7).normal(size=(33, 3)).astype(np.float32)
    made.add_mesh("random", points)
    host.export(made, tmp_path / "random.ept")
    assert ept.read_points(tmp_path / "random.ept").tobytes() == points.tobytes()


def test_export_errors(host, demo, tmp_path):
    scene = demo / "frames" / "flag_0000.obj"
    _, _, said = run_ept("export", scene, "--object", "pole", "-o", tmp_path / "x.ept", check=False)
    with pytest.raises(ept.Error) as error:
        host.export(scene, tmp_path / "x.ept", object="pole")
    assert str(error.value).splitlines() == error_lines(said)
    # The problem as data, beside its words.
    assert (error.value.kind, error.value.weight, error.value.about) == ("object-not-found", "failure", str(scene))
    assert error.value.names == {"object": "pole"}
    assert [p.kind for p in error.value.problems] == ["object-not-found"]
    assert error.value.problems[0].sentence("blender") == str(error.value)
    ept.testing.make_unwritable(tmp_path)
    try:
        with pytest.raises(ept.Error) as error:
            host.export(scene, tmp_path / "y.ept")
    finally:
        ept.testing.clear()
    # The host's own line for the file, as ept shows it on standard error, and not a second one.
    assert str(error.value) == f"{tmp_path / 'y.ept'}: cannot open for writing: Permission denied"
    assert (error.value.kind, error.value.about, error.value.figures) == ("write-failed", str(tmp_path / "y.ept"), {"opened": 0})
    assert error.value.problems[0].told and error.value.said == [str(error.value)]
    with pytest.raises(ValueError):
        host.export(scene, tmp_path / "z.ept", object="flag", all=True)


@pytest.mark.parametrize("form", ["pc2", "mdd"])
def test_import_cache_writes_what_ept_import_writes(host, demo, tmp_path, form):
    run_ept("play", demo / "flag.eptscene", "--frames", "0:9", "--format", form, "--out", tmp_path / "play")
    cache = tmp_path / "play" / f"flag.{form}"
    run_ept("import", cache, tmp_path / "by_ept", "--name", "cloth")
    said = []
    written = host.import_cache(cache, tmp_path / "by_python", name="cloth", progress=said.append)
    assert folder_bytes(tmp_path / "by_python") == folder_bytes(tmp_path / "by_ept")
    assert [p.rsplit("/", 1)[1] for p in written] == [ept.point_file_name("cloth", i) for i in range(10)]
    assert "importing: sample 10 of 10" in said


def test_import_errors_are_the_lines_of_ept_import(host, tmp_path):
    bad = tmp_path / "bad.pc2"
    bad.write_bytes(b"POINTCACHE2\0" + bytes(8))
    _, _, said = run_ept("import", bad, tmp_path / "out", check=False)
    with pytest.raises(ept.Error) as error:
        host.import_cache(bad, tmp_path / "out")
    assert str(error.value).splitlines() == error_lines(said)


@pytest.mark.parametrize("with_mesh", [False, True])
def test_check_is_the_dictionary_of_ept_check_json(host, demo, tmp_path, with_mesh):
    folder = tmp_path / "cache"
    folder.mkdir()
    for name in ("flag_0000.ept", "flag_0001.ept", "flag_0003.ept"):
        (folder / name).write_bytes((demo / "cache" / name).read_bytes())
    ept.write_points(folder / "flag_0004.ept", np.zeros((7, 3)))
    mesh = demo / "frames" / "flag_0000.obj"
    code, out, _ = run_ept("check", folder, "--json", *(["--mesh", mesh] if with_mesh else []), check=False)
    assert code == 1
    assert host.check(folder, mesh=mesh if with_mesh else None) == json.loads(out)
    if with_mesh:
        assert host.check(folder, mesh=host.load(mesh).objects[0]) == json.loads(out)


@pytest.mark.parametrize("folder, mesh, kind",
                         [("missing", None, "no-such-folder"), ("cache", "missing.obj", "scene-not-loaded")])
def test_check_errors(host, demo, tmp_path, folder, mesh, kind):
    folder = demo / folder if folder == "cache" else tmp_path / folder
    mesh = mesh and tmp_path / mesh
    _, _, said = run_ept("check", folder, *(["--mesh", mesh] if mesh else []), check=False)
    with pytest.raises(ept.Error) as error:
        host.check(folder, mesh=mesh)
    assert str(error.value).splitlines() == error_lines(said)
    assert error.value.problems[0].kind == kind


def test_a_progress_callback_that_raises_stops_being_called_and_its_error_comes_out(host, demo, tmp_path):
    calls = []

    def progress(text):
        calls.append(text)
        raise RuntimeError("stop")

    with pytest.raises(RuntimeError, match="stop"):
        host.convert(demo / "frames", tmp_path / "out", progress=progress)
    assert len(calls) == 1
    # The job itself went on, whole: the callback cannot leave the module half way.
    assert len(list((tmp_path / "out").iterdir())) == 48


def test_memory_that_runs_out_fails_the_job_and_leaks_nothing(demo):
    with ept.Host() as host:  # its end checks that the module gave everything back
        scene = host.load(demo / "frames" / "flag_0000.obj")
        ept.testing.fail_memory_request(2)  # the filler's listing of the folder
        try:
            with pytest.raises(ept.Error, match="no track made"):
                scene.fill(None, demo / "cache")
        finally:
            ept.testing.clear()
        assert scene.fill(None, demo / "cache")["keys"] == 48


def test_a_progress_callback_that_calls_the_host_is_refused_not_deadlocked(host, demo, tmp_path):
    with pytest.raises(ept.Error, match="a progress callback cannot call into it"):
        host.convert(demo / "frames", tmp_path / "out", progress=lambda text: host.plugins)
    assert len(host.plugins) == 6  # and the host serves again


def test_scenes_collected_while_a_job_runs_are_freed_after_it(host, demo, tmp_path):
    import gc

    def progress(text):
        host_scenes.clear()  # a collection inside a job, where the host is busy
        gc.collect()

    host_scenes = [host.load(demo / "flag.eptscene") for _ in range(3)]
    scene = host.load(demo / "frames" / "flag_0000.obj")
    scene.fill(None, demo / "cache", progress=progress)
    host.convert(demo / "frames", tmp_path / "again", progress=progress)
    assert scene.evaluate(3)["flag"].shape == (2000, 3)
