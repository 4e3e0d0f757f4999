"""The README's example runs as written, on the folder `ept demo demo` writes."""

import os
import re
import subprocess
import sys

from conftest import run_ept

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def test_the_readme_example_runs(tmp_path):
    text = open(README).read()
    section = text[text.index("## From Python"):text.index("## In Blender")]
    (example,) = re.findall(r"```python\n(.*?)```", section, re.S)
    run_ept("demo", tmp_path / "demo")
    done = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "48 (2000, 3) float32\n"
    assert (tmp_path / "demo" / "flag.eptscene").exists()
