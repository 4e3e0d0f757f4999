"""ept.read_points against numpy.fromfile: 1,000 point files of 100,000 points read into one
preallocated (files, points, 3) array, both ways ept offers (an array answered and assigned, or
read straight into out=), against numpy.fromfile assigned the same way. The goal is a ratio of at
most 1.3. Run with the Release build's package on PYTHONPATH:

    PYTHONPATH=build/bench/python /usr/bin/python3 bench/python/read_points_bench.py
"""

import pathlib
import resource
import tempfile

import numpy as np

import ept
from timing import arguments, compare


def write_files(folder, files, points):
    rng = np.random.default_rng(7)
    names = []
    for i in range(files):
        name = folder / f"frame_{i:04d}.ept"
        ept.write_points(name, rng.standard_normal((points, 3), dtype=np.float32))
        names.append(str(name))
    return names


def main():
    options = arguments(__doc__, files=1000, points=100_000)
    with tempfile.TemporaryDirectory() as scratch:
        names = write_files(pathlib.Path(scratch), options.files, options.points)
        out = np.zeros((options.files, options.points, 3), dtype=np.float32)

        def fromfile():
            for i, name in enumerate(names):
                out[i] = np.fromfile(name, dtype="<f4", offset=4).reshape(-1, 3)

        def read_points():
            for i, name in enumerate(names):
                out[i] = ept.read_points(name)

        def read_points_into():
            for i, name in enumerate(names):
                ept.read_points(name, out=out[i])

        def readinto():  # the floor: the bytes into the array, nothing else
            for i, name in enumerate(names):
                with open(name, "rb", buffering=0) as file:
                    file.seek(4)
                    file.readinto(memoryview(out[i]).cast("B"))

        cases = {"out[i] = ept.read_points(f)": read_points,
                 "ept.read_points(f, out=out[i])": read_points_into,
                 "file.readinto(out[i]) (the floor)": readinto}
        print(f"{options.files} point files of {options.points} points, time per file:")
        compare(("out[i] = numpy.fromfile(f)", fromfile), cases, options.rounds, units=options.files)
        # Memory given back and taken again shows as page faults: a fresh block a file faults in
        # every one of its pages.
        print("page faults a file:")
        for name, run in {"numpy.fromfile": fromfile, **cases}.items():
            before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
            run()
            faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before
            print(f"  {name:<58} {faults / options.files:9.1f}")


if __name__ == "__main__":
    main()
