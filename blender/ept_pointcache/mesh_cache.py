"""Mode "Mesh Cache": ept plays the folder into a PC2 file beside it (named after the object, as
`ept play --format pc2` names it), and Blender's own Mesh Cache modifier reads it. The modifier needs nothing of the add-on, so the .blend plays and renders in
any Blender. Its sample at frame f is Frame Scale x f - Frame Start, and between two samples it
blends them linearly, as the track blends two point files."""

import os

import bpy

from . import axes


def modifier_of(obj, settings):
    """The add-on's Mesh Cache modifier on obj, or None."""
    modifier = obj.modifiers.get(settings.modifier) if settings.modifier else None
    return modifier if modifier is not None and modifier.type == "MESH_CACHE" else None


def add(obj, settings, name):
    """Gives obj the add-on's Mesh Cache modifier, first in the stack: it sets the points that the
    other modifiers then work on."""
    modifier = obj.modifiers.new(name, "MESH_CACHE")
    settings.modifier = modifier.name
    if len(obj.modifiers) > 1:
        with bpy.context.temp_override(object=obj):
            bpy.ops.object.modifier_move_to_index(modifier=modifier.name, index=0)
    return modifier


def set_up(modifier, file, settings):
    """Points the modifier at the PC2 file whose sample 0 is the track's first key."""
    modifier.cache_format = "PC2"
    modifier.filepath = bpy.path.relpath(file) if bpy.data.filepath else file
    modifier.time_mode = "FRAME"
    modifier.play_mode = "SCENE"
    modifier.deform_mode = "OVERWRITE"
    modifier.interpolation = "LINEAR"
    modifier.forward_axis, modifier.up_axis = axes.mesh_cache_axes(settings.axis_forward, settings.axis_up)
    # Blender's frame f plays the track's frame first key + (f - Start Frame) x scale, which is
    # sample (f - Start Frame) x scale of the file.
    modifier.frame_scale = settings.frame_scale
    modifier.frame_start = settings.frame_start * settings.frame_scale


def file_of(modifier):
    """The absolute path of the modifier's file."""
    return os.path.normpath(bpy.path.abspath(modifier.filepath)) if modifier.filepath else ""


def remove(obj, settings):
    """Takes the add-on's modifier away (the PC2 file stays where it is)."""
    modifier = modifier_of(obj, settings)
    if modifier is not None:
        obj.modifiers.remove(modifier)
    settings.modifier = ""
