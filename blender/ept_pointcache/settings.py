"""What a mesh that plays a folder keeps in the .blend (Object.ept_cache): the folder, the mode
and how Blender's frames and axes meet the point files'. Changing a field plays the new setting
at once."""

import contextlib

import bpy
from bpy.props import BoolProperty, EnumProperty, FloatProperty, IntProperty, StringProperty

from . import axes

MODES = (
    ("LIVE", "Live", "The add-on plays the folder into a shape key of its own, on every frame change"),
    ("MESH_CACHE", "Mesh Cache",
     "ept plays the folder into a PC2 file beside it, which Blender's own Mesh Cache modifier reads: "
     "the .blend plays and renders without the add-on"),
)

_paused = 0


@contextlib.contextmanager
def changes_paused():
    """Sets several fields with one replay afterwards (by the caller), not one replay a field."""
    global _paused
    _paused += 1
    try:
        yield
    finally:
        _paused -= 1


def _changed(self, context):
    if _paused:
        return
    from . import playing

    playing.refresh(self.id_data, context.scene)


def _forward_changed(self, context):
    # Forward and Up on one axis are no turn at all: Up moves on, as Blender's own options do.
    up = axes.other_axis(self.axis_forward, self.axis_up)
    if up != self.axis_up:
        with changes_paused():
            self.axis_up = up
    _changed(self, context)


def _up_changed(self, context):
    forward = axes.other_axis(self.axis_up, self.axis_forward)
    if forward != self.axis_forward:
        with changes_paused():
            self.axis_forward = forward
    _changed(self, context)


class PointCacheSettings(bpy.types.PropertyGroup):
    folder: StringProperty(
        name="Folder", subtype="DIR_PATH", update=_changed,
        description="The folder of point files that plays on this mesh (relative to the .blend once it is saved)")
    mode: EnumProperty(name="Mode", items=MODES, default="LIVE", update=_changed)
    frame_start: IntProperty(name="Start Frame", update=_changed,
                             description="The frame that plays the folder's first point file")
    frame_scale: FloatProperty(
        name="Frame Scale", default=1.0, min=0.001, soft_max=10.0, update=_changed,
        description="Point files played a frame: 2 plays the folder twice as fast")
    axis_forward: EnumProperty(name="Forward", items=axes.FORWARD_ITEMS, default=axes.FORWARD,
                               update=_forward_changed,
                               description="The point files' axis that is Blender's forward (Y)")
    axis_up: EnumProperty(name="Up", items=axes.UP_ITEMS, default=axes.UP, update=_up_changed,
                          description="The point files' axis that is Blender's up (Z)")
    # Kept by the add-on: where the folder was last found, and what it added to the object.
    last_found: StringProperty(subtype="DIR_PATH", options={"HIDDEN"})
    shape_key: StringProperty(options={"HIDDEN"})
    made_basis: BoolProperty(options={"HIDDEN"})
    modifier: StringProperty(options={"HIDDEN"})


def of(obj):
    """obj's settings when it plays a folder, else None."""
    settings = getattr(obj, "ept_cache", None)
    return settings if obj.type == "MESH" and settings is not None and settings.folder else None


def register():
    bpy.utils.register_class(PointCacheSettings)
    bpy.types.Object.ept_cache = bpy.props.PointerProperty(type=PointCacheSettings)


def unregister():
    del bpy.types.Object.ept_cache
    bpy.utils.unregister_class(PointCacheSettings)
