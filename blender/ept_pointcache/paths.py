"""Where a folder is kept: relative to the .blend ("//cache/") once the .blend has a place, as
Blender keeps its own file paths, so that a project moved with its cache beside it still plays.

Blender remaps its own paths (the Mesh Cache modifier's among them) as it writes a .blend, but it
does not tell a save handler where the file goes. So a folder is made relative to the .blend's
place before each save and again after it, and a resolved path is kept beside it: a .blend saved
for the first time holds the absolute path until its next save, and a folder that is not at its
place is looked for by its path's last components below the .blend's folder."""

import os

import bpy


def _blend_folder():
    return os.path.dirname(bpy.data.filepath) if bpy.data.filepath else ""


def as_folder(path):
    """A folder's path as the file browser writes one: ending in the separator. (Not normalised:
    that would turn Blender's "//../cache" into "//cache".)"""
    return path.rstrip(os.sep) + os.sep


def stored(folder):
    """How folder (absolute) is kept: relative to the .blend once it has a place, else absolute."""
    folder = os.path.normpath(folder)
    if bpy.data.filepath:
        return as_folder(bpy.path.relpath(folder))
    return as_folder(folder)


def resolve(kept, last_known=""):
    """The absolute folder that a kept path names, or None when there is none: the kept path
    itself (relative to the .blend), then the place it was last seen, then, for a path that was
    kept absolute, its last components below the .blend's folder (longest first)."""
    if not kept:
        return None
    folder = os.path.normpath(bpy.path.abspath(kept))
    if os.path.isdir(folder):
        return folder
    if last_known and os.path.isdir(last_known):
        return os.path.normpath(last_known)
    base = _blend_folder()
    if not base or kept.startswith("//"):
        return None
    parts = [part for part in folder.split(os.sep) if part]
    for first in range(len(parts)):
        beside = os.path.join(base, *parts[first:])
        if os.path.isdir(beside):
            return beside
    return None
