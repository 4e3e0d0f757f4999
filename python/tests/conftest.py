"""What the tests of the Python module share: the ept program beside it, to compare against, and
the demo's files, made once by the program."""

import os
import subprocess

import pytest

EPT = os.environ.get("EPT_PROGRAM", "")


def run_ept(*args, check=True):
    """Runs `ept ARGS` and answers (exit code, stdout, stderr)."""
    done = subprocess.run([EPT, *map(str, args)], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if check and done.returncode != 0:
        raise AssertionError(f"ept {' '.join(map(str, args))} exited {done.returncode}: {done.stderr}")
    return done.returncode, done.stdout, done.stderr


def error_lines(stderr):
    """The command line's problem lines as ept.Error words them: without "ept: " in front."""
    return [line[len("ept: "):] if line.startswith("ept: ") else line for line in stderr.splitlines() if line]


@pytest.fixture(scope="session")
def demo(tmp_path_factory):
    """The folder `ept demo` wrote: frames/ (OBJ), cache/ (point files), flag.eptscene (filled)."""
    if not EPT or not os.path.exists(EPT):
        pytest.skip("EPT_PROGRAM names no ept program")
    folder = tmp_path_factory.mktemp("demo")
    run_ept("demo", folder)
    return folder


@pytest.fixture
def host():
    import ept

    with ept.Host() as live:
        yield live
