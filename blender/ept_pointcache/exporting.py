"""A mesh's evaluated points (modifiers, shape keys, armatures applied), frame by frame, as the
point files NAME_0000.ept, NAME_0001.ept, ... of one folder, numbered as `ept import` numbers them
and the track filler plays them. The folder then plays exactly the frames exported: earlier files
of that name which this export does not write again are removed."""

import os
import re

import bpy

from . import axes, ept, playback


def base_name(name):
    """The part of NAME_0000.ept before the number, made safe as point-file names are."""
    first = ept.point_file_name(name, 0)
    return first[: first.rindex("_")]


def stale_files(folder, name, written):
    """The files NAME_<digits>.ept of folder that are not among written (names)."""
    pattern = re.compile(re.escape(base_name(name)) + r"_[0-9]+\.ept")
    return sorted(entry for entry in os.listdir(folder)
                  if pattern.fullmatch(entry) and entry not in written and os.path.isfile(os.path.join(folder, entry)))


def export(obj, folder, name, frames, scene, forward=axes.FORWARD, up=axes.UP):
    """Writes obj's evaluated points at each of frames into folder, then removes the stale files of
    name there; answers (files written, files removed). Raises Refused when a file cannot be
    written, and then removes nothing."""
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as error:
        raise playback.Refused(f"{folder}: {error.strerror}") from None
    current = (scene.frame_current, scene.frame_subframe)
    written = []
    try:
        for index, frame in enumerate(frames):
            scene.frame_set(frame)
            evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
            mesh = evaluated.to_mesh()
            try:
                points = axes.from_blender(playback.rest_points(mesh), forward, up)
            finally:
                evaluated.to_mesh_clear()
            file = os.path.join(folder, ept.point_file_name(name, index))
            ept.write_points(file, points)
            written.append(file)
    except ept.Error as error:
        raise playback.Refused(playback.refusal(error)) from None
    finally:
        scene.frame_set(current[0], subframe=current[1])
    removed = []
    for stale in stale_files(folder, name, {os.path.basename(file) for file in written}):
        try:
            os.remove(os.path.join(folder, stale))
        except OSError as error:
            raise playback.Refused(f"{os.path.join(folder, stale)}: not removed: {error.strerror}") from None
        removed.append(stale)
    return written, removed
