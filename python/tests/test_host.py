"""ept.Host: the module loaded, started and registered as `ept` does it, one host a process, and
the leak check when it ends."""

import os
import re
import threading

import pytest

import ept
from conftest import error_lines, run_ept


def test_plugins_are_the_ones_ept_lists(host):
    _, listed, _ = run_ept("plugins")
    assert [f"{p['kind']} {p['id']} {p['name']}" for p in host.plugins] == listed.splitlines()
    assert os.path.basename(host.module) == "ept_module.so"
    assert host.live


def test_one_host_a_process(host):
    with pytest.raises(ept.Error, match=r"a host is running in this process already \(one host per process\)"):
        ept.Host()
    # The refusal left the live host as it was.
    assert host.live and host.plugins


def test_hosts_follow_one_another_and_their_scenes_end_with_them(demo):
    with ept.Host() as first:
        scene = first.load(demo / "flag.eptscene")
        flag = scene.objects[0]
    assert not first.live
    for call in (lambda: scene.evaluate(0), lambda: flag.points, lambda: first.plugins):
        with pytest.raises(ept.Error, match="ended"):
            call()
    first.close()  # again: nothing
    with ept.Host() as second:
        with pytest.raises(ept.Error, match="the scene's host has ended"):
            scene.objects
        assert second.load(demo / "flag.eptscene").objects[0].name == "flag"
        first.close()  # an ended host's close leaves the one after it alone
        assert second.live and not first.live


def test_a_host_let_go_of_ends_its_module_and_the_next_one_starts(demo):
    import gc

    host = ept.Host()
    scene = host.load(demo / "flag.eptscene")
    del host
    assert scene.objects[0].name == "flag"  # a scene keeps its host
    with pytest.raises(ept.Error, match=r"ept_module\.so: a host is running in this process already"):
        ept.Host()
    del scene
    gc.collect()
    with ept.Host() as after:
        assert after.live
    # What a module let go of left behind is warned of, as nothing can catch an error then.
    with pytest.warns(ept.Warning) as warned:
        leaking = ept.Host(module=os.environ["EPT_HOLDING_MODULE"])
        del leaking
        gc.collect()
    assert [w.message.kind for w in warned] == ["no-plugins", "module-left-behind"]
    with ept.Host():
        pass


def test_a_module_that_keeps_memory_raises_when_the_host_ends():
    module = os.environ["EPT_HOLDING_MODULE"]
    _, _, said = run_ept("plugins", "--module", module, check=False)
    with pytest.warns(ept.Warning, match="registered no plug-ins"):
        host = ept.Host(module=module)
    with pytest.raises(ept.Error) as error:
        host.close()
    assert re.fullmatch(r".*holding_module\.so: the module left behind holding_module\.c:\d+: 1 blocks, 64 bytes",
                        str(error.value))
    assert str(error.value) in error_lines(said)
    assert not host.live
    with ept.Host():  # and the next host starts clean
        pass


def test_a_leak_in_the_with_block_is_raised_at_its_end():
    with pytest.raises(ept.Error, match="left behind"):
        with pytest.warns(ept.Warning):
            with ept.Host(module=os.environ["EPT_HOLDING_MODULE"]):
                pass


@pytest.mark.parametrize("module", ["missing_module.so", "EPT_SILENT_MODULE", "not_a_module"])
def test_modules_that_cannot_serve_say_what_ept_says(tmp_path, module):
    if module == "EPT_SILENT_MODULE":
        module = os.environ[module]
    elif module == "not_a_module":
        module = tmp_path / "plain.so"
        module.write_text("not a library")
    _, _, said = run_ept("plugins", "--module", module, check=False)
    expected = error_lines(said)
    try:
        with pytest.warns(ept.Warning) as warned:
            with ept.Host(module=module):
                pass
    except ept.Error as error:
        assert str(error).splitlines() == expected
    else:
        assert [str(w.message) for w in warned] == expected


def test_calls_from_threads_take_turns(demo):
    with ept.Host() as host:
        scene = host.load(demo / "flag.eptscene")
        results, failures = {}, []

        def evaluate(frame):
            try:
                results[frame] = scene.evaluate(frame)["flag"]
            except Exception as failure:  # noqa: BLE001
                failures.append(failure)

        threads = [threading.Thread(target=evaluate, args=(f / 4,)) for f in range(40)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert not failures
        for frame, points in results.items():
            assert points.tobytes() == scene.evaluate(frame)["flag"].tobytes()
