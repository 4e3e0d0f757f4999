"""Object properties > Point cache (.ept), on a mesh that plays a folder: its settings, what plays,
and Reload and Remove."""

import bpy

from . import live, mesh_cache, playback, playing
from . import settings as kept


def _plural(count, word):
    return f"{count} {word}" + ("" if count == 1 else "s")


class PointCachePanel(bpy.types.Panel):
    bl_label = "Point cache (.ept)"
    bl_idname = "OBJECT_PT_ept_point_cache"
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "object"

    @classmethod
    def poll(cls, context):
        return context.object is not None and kept.of(context.object) is not None

    def draw(self, context):
        obj = context.object
        settings = kept.of(obj)
        layout = self.layout
        layout.use_property_split = True
        layout.use_property_decorate = False
        layout.prop(settings, "folder")
        layout.prop(settings, "mode", expand=True)
        column = layout.column(align=True)
        column.prop(settings, "frame_start")
        column.prop(settings, "frame_scale")
        column = layout.column(align=True)
        column.prop(settings, "axis_forward")
        column.prop(settings, "axis_up")
        # Influence and vertex group are the shape key's or the modifier's own, animatable there.
        if settings.mode == "LIVE":
            holder, influence = live.key_of(obj, settings), "value"
        else:
            holder, influence = mesh_cache.modifier_of(obj, settings), "factor"
        if holder is not None:
            column = layout.column(align=True)
            column.prop(holder, influence, text="Influence")
            column.prop_search(holder, "vertex_group", obj, "vertex_groups", text="Vertex Group")
        self._draw_what_plays(layout.box(), obj, settings)
        row = layout.row()
        row.operator("object.ept_folder_reload", icon="FILE_REFRESH")
        row.operator("object.ept_folder_remove", icon="X")

    @staticmethod
    def _draw_what_plays(box, obj, settings):
        track = playback.known(obj)
        trouble = playing.problem(obj)
        column = box.column(align=True)
        if track is not None:
            first = playing.blender_frame(settings, track, track.first_frame)
            last = playing.blender_frame(settings, track, track.last_frame)
            column.label(text=f"{_plural(track.count, 'point')}, {_plural(track.keys, 'file')}", icon="MESH_DATA")
            column.label(text=f"Frames {first:g} to {last:g}, filled at {track.fps} frames a second", icon="TIME")
            for finding in track.findings:
                column.label(text=finding, icon="INFO")
            if settings.mode == "MESH_CACHE":
                modifier = mesh_cache.modifier_of(obj, settings)
                if modifier is not None:
                    column.label(text=f"Mesh Cache file {modifier.filepath}", icon="FILE")
        if playing.note(obj):
            column.label(text=playing.note(obj), icon="INFO")
        if trouble:
            alert = column.column(align=True)
            alert.alert = True
            alert.label(text=trouble, icon="ERROR")
        elif track is not None and not track.findings:
            column.label(text="Plays as expected", icon="CHECKMARK")
