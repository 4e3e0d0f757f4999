"""ept.read_folder against numpy.fromfile a file: a folder of 200 point files of 100,000 points read
into one (files, points, 3) array. The baseline lists the folder, sorts the names, makes the array
and reads every file into its frame with numpy.fromfile; read_folder does that and checks the folder
as `ept check` does (the filler's order, counts, lengths, NaN). The goal is a ratio of at most 1.3.
Run with the Release build's package on PYTHONPATH:

    PYTHONPATH=build/bench/python /usr/bin/python3 bench/python/read_folder_bench.py
"""

import os
import pathlib
import tempfile

import numpy as np

import ept
from timing import arguments, compare


def main():
    options = arguments(__doc__, files=200, points=100_000)
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch)
        rng = np.random.default_rng(7)
        ept.write_folder(folder, "frame", rng.standard_normal((options.files, options.points, 3), dtype=np.float32))

        def fromfile():
            names = sorted(name for name in os.listdir(folder) if name.endswith(".ept"))
            frames = np.empty((len(names), options.points, 3), dtype=np.float32)
            for i, name in enumerate(names):
                frames[i] = np.fromfile(folder / name, dtype="<f4", offset=4).reshape(-1, 3)
            return frames

        def read_folder():
            return ept.read_folder(folder).frames

        assert np.array_equal(fromfile(), read_folder())
        print(f"a folder of {options.files} point files of {options.points} points, time per file:")
        compare(("numpy.fromfile a file into one array", fromfile),
                {"ept.read_folder(folder)": read_folder},
                options.rounds, units=options.files)


if __name__ == "__main__":
    main()
