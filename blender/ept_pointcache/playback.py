"""What the add-on asks of ept: a host in Blender's process, and for each mesh that plays a folder
a scene of that host whose one mesh has the folder's point-cache track. Blender's frame (with its
subframe) less the start frame is the scene's frame, at Blender's frame rate, so the mesh's points
are what `ept play` gives at that frame: the point files themselves at whole frames."""

import os
import warnings

import bpy
import numpy as np

from . import ept

# What an object that plays a folder keeps in the .blend: the folder and its start frame.
FOLDER = "ept_folder"
FRAME_START = "ept_frame_start"


class Refused(Exception):
    """A folder or a mesh the add-on will not take; the message is ept's line for it."""


_host = None
_tracks = {}  # the object's pointer: _Track
_told = set()  # objects whose folder could not be played, told once on the console


class _Track:
    def __init__(self, scene, folder, count, fps):
        self.scene, self.folder, self.count, self.fps = scene, folder, count, fps


def _live_host():
    global _host
    if _host is None or not _host.live:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", ept.Warning)
                _host = ept.Host()
        except ept.Error as error:
            raise Refused(str(error)) from None
    return _host


def _fps(scene):
    return max(1, round(scene.render.fps / scene.render.fps_base))


def _points(mesh):
    points = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", points)
    return points.reshape(-1, 3)


def _track(obj, folder, fps):
    """The host scene that plays folder on a mesh of obj's point count, made when missing."""
    count = len(obj.data.vertices)
    key = obj.as_pointer()
    known = _tracks.get(key)
    if known and (known.folder, known.count, known.fps) == (folder, count, fps):
        return known.scene
    if known:
        known.scene.close()
        del _tracks[key]
    scene = _live_host().new_scene(fps=fps)
    try:
        mesh = scene.add_mesh(obj.name, _points(obj.data))
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", ept.Warning)
            filled = scene.fill(mesh, folder)
        # A file of another point count plays as nothing at its key: refused, as ept warns of it.
        if filled["warnings"]:
            raise Refused(filled["warnings"][0])
    except ept.Error as error:
        scene.close()
        raise Refused(str(error)) from None
    except Refused:
        scene.close()
        raise
    _tracks[key] = _Track(scene, folder, count, fps)
    return scene


def _apply(obj, scene):
    track = _track(obj, obj[FOLDER], _fps(scene))
    frame = scene.frame_current + scene.frame_subframe - obj.get(FRAME_START, scene.frame_start)
    (points,) = track.evaluate(frame).values()
    obj.data.vertices.foreach_set("co", points.ravel())
    obj.data.update()


def attach(obj, folder, frame_start, scene):
    """Makes obj play folder from frame_start on, or raises Refused with nothing changed."""
    folder = os.path.normpath(folder)
    _track(obj, folder, _fps(scene))
    obj[FOLDER] = folder
    obj[FRAME_START] = frame_start
    _told.discard(obj.as_pointer())
    _apply(obj, scene)


def play_scene(scene):
    """Sets every mesh of the scene that plays a folder to its points at the scene's frame."""
    for obj in scene.objects:
        if obj.type != "MESH" or FOLDER not in obj:
            continue
        try:
            _apply(obj, scene)
        except Refused as refusal:
            if obj.as_pointer() not in _told:
                _told.add(obj.as_pointer())
                print(f"ept: {obj.name}: does not play: {refusal}")


def export(obj, folder, scene):
    """Writes obj's evaluated points at each frame of the scene's range as NAME_0000.ept, ... in
    folder; answers the files. Raises Refused when a file cannot be written."""
    os.makedirs(folder, exist_ok=True)
    current = (scene.frame_current, scene.frame_subframe)
    written = []
    try:
        for index, frame in enumerate(range(scene.frame_start, scene.frame_end + 1)):
            scene.frame_set(frame)
            evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
            mesh = evaluated.to_mesh()
            try:
                points = _points(mesh)
            finally:
                evaluated.to_mesh_clear()
            file = os.path.join(folder, ept.point_file_name(obj.name, index))
            ept.write_points(file, points)
            written.append(file)
    except ept.Error as error:
        raise Refused(str(error)) from None
    finally:
        scene.frame_set(current[0], subframe=current[1])
    return written


def end():
    """Frees every track and ends the host; what the module left behind goes to the console."""
    global _host
    for track in _tracks.values():
        track.scene.close()
    _tracks.clear()
    if _host is not None:
        try:
            _host.close()
        except ept.Error as error:
            print(f"ept: {error}")
        _host = None
