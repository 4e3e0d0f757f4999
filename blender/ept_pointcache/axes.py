"""Which way is up in a point file. Blender's own OBJ importer and exporter name a file's axes by
Forward and Up (the values of bpy_extras.io_utils.orientation_helper); a point file converted from
Blender's OBJ frames holds the exporter's defaults, forward -Z and up Y, and so does the add-on's
own export. Every axis setting is a quarter turn or a mirror, so the points are moved by picking
and negating coordinates, never by arithmetic: each float comes through bit for bit."""

import numpy as np

# Blender's OBJ exporter's defaults, which Blender's frames and the add-on's folders hold.
FORWARD = "-Z"
UP = "Y"

FORWARD_ITEMS = tuple((axis, f"{axis} Forward", "") for axis in ("X", "Y", "Z", "-X", "-Y", "-Z"))
UP_ITEMS = tuple((axis, f"{axis} Up", "") for axis in ("X", "Y", "Z", "-X", "-Y", "-Z"))

_INDEX = {"X": 0, "Y": 1, "Z": 2}
_MESH_CACHE_NAMES = {"X": "POS_X", "Y": "POS_Y", "Z": "POS_Z", "-X": "NEG_X", "-Y": "NEG_Y", "-Z": "NEG_Z"}


def _unit(axis):
    """(coordinate, sign) of an axis name such as '-Z'."""
    return _INDEX[axis[-1]], -1 if axis.startswith("-") else 1


def _name(coordinate, sign):
    return ("-" if sign < 0 else "") + "XYZ"[coordinate]


def other_axis(changed, other):
    """The other axis of a pair once `changed` took the same letter: the next letter, as Blender's
    own import and export options do it; `other` when they differ."""
    if changed[-1] != other[-1]:
        return other
    return other[:-1] + "XYZ"[(_INDEX[other[-1]] + 1) % 3]


def _to_blender(forward, up):
    """For each of Blender's coordinates (x, y, z): the file's coordinate it takes and its sign.
    The file's forward becomes Blender's forward (+Y), its up Blender's up (+Z), and the third axis
    follows the right hand, as Blender's axis_conversion turns it."""
    f, fs = _unit(forward)
    u, us = _unit(up)
    if f == u:
        raise ValueError(f"forward {forward} and up {up} are one axis")
    r = 3 - f - u
    # The file's right-hand x axis is forward x up, up to sign; Blender's x is Y x Z = X.
    right = np.cross(np.eye(3)[f] * fs, np.eye(3)[u] * us)
    return ((r, int(right[r])), (f, fs), (u, us))


def to_blender(points, forward=FORWARD, up=UP):
    """A file's (N, 3) points in Blender's axes (Y forward, Z up)."""
    points = np.asarray(points, dtype=np.float32)
    moved = np.empty_like(points)
    for target, (source, sign) in enumerate(_to_blender(forward, up)):
        moved[:, target] = points[:, source] if sign > 0 else -points[:, source]
    return moved


def from_blender(points, forward=FORWARD, up=UP):
    """Blender's (N, 3) points in a file's axes: what to_blender turns back."""
    points = np.asarray(points, dtype=np.float32)
    moved = np.empty_like(points)
    for target, (source, sign) in enumerate(_to_blender(forward, up)):
        moved[:, source] = points[:, target] if sign > 0 else -points[:, target]
    return moved


def mesh_cache_axes(forward=FORWARD, up=UP):
    """The Mesh Cache modifier's Forward and Up that turn a file of these axes as to_blender does.
    The modifier names where Blender's +Y and +Z go, so its pair is the images of those two."""
    # to_blender sends the file's coordinate `source` to Blender's `target`; the modifier wants the
    # Blender axes that the file's Y and Z land on.
    landing = {source: (target, sign) for target, (source, sign) in enumerate(_to_blender(forward, up))}
    return (_MESH_CACHE_NAMES[_name(*landing[1])], _MESH_CACHE_NAMES[_name(*landing[2])])
