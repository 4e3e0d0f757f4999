"""What the add-on asks of ept: a host in Blender's process, and for each mesh that plays a folder
a scene of that host whose one mesh has the folder's point-cache track, filled at Blender's frame
rate. The track's frame t is what `ept play` gives at t: the point files themselves at whole
frames, the track's blend between them."""

import os
import re
import warnings

import numpy as np

from . import ept


class Refused(Exception):
    """A folder or a mesh the add-on will not take; the message says why in Blender's terms."""


_host = None
_tracks = {}  # an object's name: its _Track


class _Track:
    def __init__(self, scene, folder, count, fps, filled):
        self.scene, self.folder, self.count, self.fps = scene, folder, count, fps
        self.keys = filled["keys"]
        self.first_frame, self.last_frame = filled["first_frame"], filled["last_frame"]
        self.findings = list(filled["warnings"])

    def points(self, frame):
        """The track's (N, 3) points at its frame (any number), in the point files' axes."""
        (points,) = self.scene.evaluate(frame).values()
        return points

    def play_to_pc2(self, folder, start_frame):
        """Plays every whole frame from the first key to the last into a PC2 file in folder, named
        after the object (as `ept play --format pc2 --start-frame F` does), whole or not at all;
        answers the file. Raises ept.Error."""
        (file,) = self.scene.play_to(folder, format="pc2", first=self.first_frame, last=self.last_frame, step=1.0,
                                     start_frame=start_frame)
        return file


_COMMAND_LINE_HINT = re.compile(r" \([^()]*--[a-z][^()]*\)$")


def refusal(error):
    """The words of an ept.Error for a Blender user: its sentence in the add-on's terms. A job that
    answers only lines yet gives ept's, whose hints at options of the command line (which nobody
    can give inside Blender) are left out."""
    said = error.sentence(front_end="blender")
    return "\n".join(_COMMAND_LINE_HINT.sub("", line) for line in said.splitlines())


def _live_host():
    global _host
    if _host is None or not _host.live:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", ept.Warning)
                _host = ept.Host()
        except ept.Error as error:
            raise Refused(refusal(error)) from None
    return _host


def scene_fps(scene):
    """Blender's frame rate as the whole number a host document keeps (29.97 plays as 30)."""
    return max(1, round(scene.render.fps / scene.render.fps_base))


def rest_points(mesh):
    """The mesh's own vertices, (N, 3) float32."""
    points = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", points)
    return points.reshape(-1, 3)


def track(obj, folder, fps):
    """The track that plays folder on obj at fps, filled when not known yet. Raises Refused when
    the folder does not play on a mesh of obj's point count."""
    folder = os.path.normpath(folder)
    old = _tracks.get(obj.name_full)
    if old and (old.folder, old.count, old.fps) == (folder, len(obj.data.vertices), fps):
        return old
    made = fill(obj, folder, fps)
    keep(obj, made)
    return made


def fill(obj, folder, fps):
    """A new track of folder for a mesh of obj's point count, not kept. Raises Refused."""
    folder = os.path.normpath(folder)
    if not os.path.isdir(folder):
        raise Refused(f"{folder}: no such folder")
    scene = _live_host().new_scene(fps=fps)
    try:
        mesh = scene.add_mesh(obj.name, rest_points(obj.data))
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", ept.Warning)
            filled = scene.fill(mesh, folder)
        # A file of another point count plays as nothing at its key: refused, as ept warns of it.
        if filled["warnings"]:
            raise Refused(filled["warnings"][0])
    except ept.Error as error:
        scene.close()
        raise Refused(refusal(error)) from None
    except Refused:
        scene.close()
        raise
    return _Track(scene, folder, len(obj.data.vertices), fps, filled)


def keep(obj, made):
    """Makes a track from fill() the one obj plays."""
    forget(obj)
    _tracks[obj.name_full] = made


def known(obj):
    """The track obj played last, or None."""
    return _tracks.get(obj.name_full)


def forget(obj_or_name):
    """Frees the track of an object (or an object's name), if it has one."""
    name = obj_or_name if isinstance(obj_or_name, str) else obj_or_name.name_full
    old = _tracks.pop(name, None)
    if old:
        old.scene.close()


def keep_only(names):
    """Frees the tracks of objects not among names."""
    for name in set(_tracks) - set(names):
        forget(name)


def forget_all():
    for name in list(_tracks):
        forget(name)


def end():
    """Frees every track and ends the host; what the module left behind goes to the console."""
    global _host
    forget_all()
    if _host is not None:
        try:
            _host.close()
        except ept.Error as error:
            print(f"ept: {error}")
        _host = None
