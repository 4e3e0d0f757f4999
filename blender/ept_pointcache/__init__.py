"""Point cache folders (.ept) in Blender: File > Import plays a folder of point files on the
selected mesh through the ept module, without touching the mesh's vertices (into a shape key of
its own, or through Blender's Mesh Cache modifier); File > Export writes a mesh's frames as such a
folder; Object properties > Point cache (.ept) shows and changes what plays.

The add-on carries the Python package ept (with the module file) inside itself, so installing
its zip is all there is to do."""

bl_info = {
    "name": "Point cache folders (.ept)",
    "description": "Play a folder of ept point files on a mesh, and write a mesh's animation as one",
    "author": "ept",
    "version": (0, 2, 0),
    "blender": (3, 4, 0),
    "location": "File > Import / Export > Point cache folder (.ept); Object properties > Point cache (.ept)",
    "category": "Import-Export",
}

import bpy
from bpy.app.handlers import persistent

from . import operators, panel, paths, playback, playing
from . import settings as kept

# What the add-on before the shape key kept on an object: its folder and start frame.
_OLD_FOLDER, _OLD_FRAME_START = "ept_folder", "ept_frame_start"


def _playing_objects():
    for obj in bpy.data.objects:
        if kept.of(obj) is not None:
            yield obj


def _take_over_old_settings():
    """An object of a .blend saved by the add-on before the shape key plays on as it did there: in
    Blender's own axes, from its folder and start frame, now through a shape key (its vertices
    still hold the frame that add-on left in them)."""
    for obj in bpy.data.objects:
        if obj.type != "MESH" or _OLD_FOLDER not in obj or kept.of(obj) is not None:
            continue
        settings = obj.ept_cache
        with kept.changes_paused():
            settings.folder = paths.as_folder(obj[_OLD_FOLDER])
            settings.frame_start = int(obj.get(_OLD_FRAME_START, 1))
            settings.axis_forward, settings.axis_up = "Y", "Z"
        del obj[_OLD_FOLDER]
        if _OLD_FRAME_START in obj:
            del obj[_OLD_FRAME_START]
        for scene in obj.users_scene:
            playing.refresh(obj, scene)


@persistent
def on_frame_change(scene, depsgraph=None):
    playing.play_scene(scene)


@persistent
def on_load(*_):
    playing.forget_all()
    _take_over_old_settings()
    playing.check_all()


@persistent
def on_render(*_):
    playing.check_all(render=True)


@persistent
def on_undo(*_):
    for scene in bpy.data.scenes:
        playing.play_scene(scene)


@persistent
def before_save(*_):
    # Blender does not say where the file goes: relative to where it is now (a plain save), with
    # the absolute place kept beside for a save elsewhere.
    for obj in _playing_objects():
        settings = obj.ept_cache
        folder = paths.resolve(settings.folder, settings.last_found)
        if folder is not None:
            with kept.changes_paused():
                settings.last_found = paths.as_folder(folder)
                settings.folder = paths.stored(folder)


@persistent
def after_save(*_):
    # Now the .blend has its place: the next save keeps the folders relative to it.
    for obj in _playing_objects():
        settings = obj.ept_cache
        folder = paths.resolve(settings.last_found) if settings.last_found else None
        if folder is not None:
            with kept.changes_paused():
                settings.folder = paths.stored(folder)


_HANDLERS = (
    (bpy.app.handlers.frame_change_pre, on_frame_change),
    (bpy.app.handlers.load_post, on_load),
    (bpy.app.handlers.render_init, on_render),
    (bpy.app.handlers.undo_post, on_undo),
    (bpy.app.handlers.redo_post, on_undo),
    (bpy.app.handlers.save_pre, before_save),
    (bpy.app.handlers.save_post, after_save),
)


def register():
    kept.register()
    for cls in (*operators.CLASSES, panel.PointCachePanel):
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_import.append(operators.menu_import)
    bpy.types.TOPBAR_MT_file_export.append(operators.menu_export)
    for handlers, handler in _HANDLERS:
        handlers.append(handler)


def unregister():
    for handlers, handler in reversed(_HANDLERS):
        if handler in handlers:
            handlers.remove(handler)
    bpy.types.TOPBAR_MT_file_export.remove(operators.menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(operators.menu_import)
    for cls in reversed((*operators.CLASSES, panel.PointCachePanel)):
        bpy.utils.unregister_class(cls)
    kept.unregister()
    playback.end()
