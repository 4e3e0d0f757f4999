"""Point cache folders (.ept) in Blender: File > Import plays a folder of point files on the
selected mesh through the ept module, File > Export writes a mesh's frames as such a folder.

The add-on carries the Python package ept (with the module file) inside itself, so installing
its zip is all there is to do."""

bl_info = {
    "name": "Point cache folders (.ept)",
    "description": "Play a folder of ept point files on a mesh, and write a mesh's animation as one",
    "author": "ept",
    "version": (0, 1, 0),
    "blender": (3, 4, 0),
    "location": "File > Import / Export > Point cache folder (.ept)",
    "category": "Import-Export",
}

import bpy
from bpy.app.handlers import persistent
from bpy.props import IntProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import playback


class ImportPointCacheFolder(bpy.types.Operator, ImportHelper):
    """Play a folder of point files on the selected mesh, through the ept module's track"""

    bl_idname = "import_scene.ept_folder"
    bl_label = "Point cache folder (.ept)"
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ""
    use_filter_folder = True
    directory: StringProperty(subtype="DIR_PATH", options={"HIDDEN"})
    filter_glob: StringProperty(default="*.ept", options={"HIDDEN"})
    frame_start: IntProperty(
        name="Start frame",
        description="The frame that plays the folder's first point file (default: the scene's start frame)",
    )

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and context.active_object.type == "MESH"

    def invoke(self, context, event):
        if not self.properties.is_property_set("frame_start"):
            self.frame_start = context.scene.frame_start
        return super().invoke(context, event)

    def execute(self, context):
        obj = context.active_object
        frame_start = self.frame_start
        if not self.properties.is_property_set("frame_start"):
            frame_start = context.scene.frame_start
        try:
            playback.attach(obj, bpy.path.abspath(self.directory), frame_start, context.scene)
        except playback.Refused as refusal:
            self.report({"ERROR"}, str(refusal))
            return {"CANCELLED"}
        self.report({"INFO"}, f"{obj.name} plays {self.directory} from frame {frame_start}")
        return {"FINISHED"}


class ExportPointCacheFolder(bpy.types.Operator, ExportHelper):
    """Write the selected mesh's evaluated points, frame by frame over the scene's range, as point files"""

    bl_idname = "export_scene.ept_folder"
    bl_label = "Point cache folder (.ept)"

    filename_ext = ""
    use_filter_folder = True
    directory: StringProperty(subtype="DIR_PATH", options={"HIDDEN"})
    filter_glob: StringProperty(default="*.ept", options={"HIDDEN"})

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and context.active_object.type == "MESH"

    def invoke(self, context, event):
        context.window_manager.fileselect_add(self)
        return {"RUNNING_MODAL"}

    def execute(self, context):
        obj = context.active_object
        try:
            written = playback.export(obj, bpy.path.abspath(self.directory), context.scene)
        except playback.Refused as refusal:
            self.report({"ERROR"}, str(refusal))
            return {"CANCELLED"}
        self.report({"INFO"}, f"{len(written)} point files of {obj.name} in {self.directory}")
        return {"FINISHED"}


def menu_import(self, context):
    self.layout.operator(ImportPointCacheFolder.bl_idname, text="Point cache folder (.ept)")


def menu_export(self, context):
    self.layout.operator(ExportPointCacheFolder.bl_idname, text="Point cache folder (.ept)")


@persistent
def on_frame_change(scene, depsgraph=None):
    playback.play_scene(scene)


@persistent
def on_load(_file):
    for scene in bpy.data.scenes:
        playback.play_scene(scene)


_classes = (ImportPointCacheFolder, ExportPointCacheFolder)


def register():
    for cls in _classes:
        bpy.utils.register_class(cls)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)
    bpy.app.handlers.frame_change_pre.append(on_frame_change)
    bpy.app.handlers.load_post.append(on_load)


def unregister():
    bpy.app.handlers.load_post.remove(on_load)
    bpy.app.handlers.frame_change_pre.remove(on_frame_change)
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    for cls in reversed(_classes):
        bpy.utils.unregister_class(cls)
    playback.end()
