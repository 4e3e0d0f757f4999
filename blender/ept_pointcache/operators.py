"""File > Import and File > Export > Point cache folder (.ept), and the panel's Reload and Remove."""

import os

import bpy
from bpy.props import EnumProperty, IntProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper, orientation_helper

from . import axes, exporting, playback, playing
from . import settings as kept


def _selected_meshes(context):
    """The selected meshes, the active one first (also when it is not selected)."""
    active = context.active_object
    meshes = [obj for obj in context.selected_objects if obj.type == "MESH" and obj is not active]
    return ([active] if active is not None and active.type == "MESH" else []) + meshes


def _holds_point_files(folder):
    return any(entry.endswith(".ept") and os.path.isfile(os.path.join(folder, entry)) for entry in os.listdir(folder))


def object_folder_name(name):
    """The folder `ept convert --all-objects` writes an object's point files into."""
    return exporting.base_name(name)


def folders_for(meshes, folder):
    """(mesh, folder) for each mesh that plays from folder, and the meshes without one: a folder of
    point files plays on the first mesh; a folder of object folders plays each on the mesh of its
    name (the object's, else its mesh data's)."""
    if _holds_point_files(folder):
        return [(meshes[0], folder)], []
    found, missing = [], []
    for obj in meshes:
        for name in (obj.name, obj.data.name):
            inner = os.path.join(folder, object_folder_name(name))
            if os.path.isdir(inner):
                found.append((obj, inner))
                break
        else:
            missing.append(obj)
    return found, missing


@orientation_helper(axis_forward=axes.FORWARD, axis_up=axes.UP)
class ImportPointCacheFolder(bpy.types.Operator, ImportHelper):
    """Play a folder of point files on the selected mesh, or a folder of object folders on the selected meshes of
    their names, through the ept module's track"""

    bl_idname = "import_scene.ept_folder"
    bl_label = "Point cache folder (.ept)"
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ""
    use_filter_folder = True
    directory: StringProperty(subtype="DIR_PATH", options={"HIDDEN"})
    filter_glob: StringProperty(default="*.ept", options={"HIDDEN"})
    frame_start: IntProperty(
        name="Start Frame",
        description="The frame that plays the folder's first point file (default: the scene's start frame)")
    mode: EnumProperty(name="Mode", items=kept.MODES, default="LIVE")

    @classmethod
    def poll(cls, context):
        return bool(_selected_meshes(context))

    def invoke(self, context, event):
        if not self.properties.is_property_set("frame_start"):
            self.frame_start = context.scene.frame_start
        return super().invoke(context, event)

    def execute(self, context):
        scene = context.scene
        if not self.properties.is_property_set("frame_start"):
            self.frame_start = scene.frame_start
        folder = os.path.normpath(bpy.path.abspath(self.directory))
        meshes = _selected_meshes(context)
        if not os.path.isdir(folder):
            self.report({"ERROR"}, f"{folder}: no such folder")
            return {"CANCELLED"}
        found, missing = folders_for(meshes, folder)
        if not found:
            names = ", ".join(obj.name for obj in missing)
            self.report({"ERROR"}, f"{folder}: holds no point files, nor a folder for {names}")
            return {"CANCELLED"}
        # Every folder is filled (and in mode Mesh Cache played into its PC2 file) before any mesh
        # changes: one refused leaves every mesh as it was.
        made, refused = [], []
        for obj, inner in found:
            try:
                made.append((obj, inner, playback.fill(obj, inner, playback.scene_fps(scene))))
            except playback.Refused as refusal:
                refused.append(f"{obj.name}: {refusal}" if len(found) > 1 else str(refusal))
        for obj, inner, track in made if self.mode == "MESH_CACHE" and not refused else ():
            try:
                playing.write_pc2(obj, track, inner, self.frame_start)
            except playback.Refused as refusal:
                refused.append(f"{obj.name}: {refusal}" if len(found) > 1 else str(refusal))
                break
        if refused:
            for _, _, track in made:
                track.scene.close()
            self.report({"ERROR"}, "\n".join(refused))
            return {"CANCELLED"}
        for obj, inner, track in made:
            playing.attach(obj, inner, track, scene, mode=self.mode, frame_start=self.frame_start,
                           axis_forward=self.axis_forward, axis_up=self.axis_up)
        played = ", ".join(obj.name for obj, _, _ in made)
        self.report({"INFO"}, f"{played} play{'s' if len(made) == 1 else ''} {self.directory} from frame "
                              f"{self.frame_start}")
        if missing:
            self.report({"WARNING"}, f"no folder in {self.directory} for {', '.join(obj.name for obj in missing)}")
        return {"FINISHED"}


@orientation_helper(axis_forward=axes.FORWARD, axis_up=axes.UP)
class ExportPointCacheFolder(bpy.types.Operator, ExportHelper):
    """Write the active mesh's evaluated points, frame by frame, as point files NAME_0000.ept, ... in a folder"""

    bl_idname = "export_scene.ept_folder"
    bl_label = "Point cache folder (.ept)"

    filename_ext = ""
    check_extension = None
    filter_glob: StringProperty(default="*.ept", options={"HIDDEN"})
    frame_start: IntProperty(name="Start Frame", description="The first frame written (default: the scene's)")
    frame_end: IntProperty(name="End Frame", description="The last frame written (default: the scene's)")

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and context.active_object.type == "MESH"

    def _frames_from_scene(self, scene):
        for option in ("frame_start", "frame_end"):
            if not self.properties.is_property_set(option):
                setattr(self, option, getattr(scene, option))

    def invoke(self, context, event):
        self._frames_from_scene(context.scene)
        if not self.filepath:
            # The files' base name, in the .blend's folder: the object's name, not the .blend's.
            folder = os.path.dirname(bpy.data.filepath) if bpy.data.filepath else os.getcwd()
            self.filepath = os.path.join(folder, context.active_object.name)
        context.window_manager.fileselect_add(self)
        return {"RUNNING_MODAL"}

    def execute(self, context):
        obj, scene = context.active_object, context.scene
        self._frames_from_scene(scene)
        if self.frame_end < self.frame_start:
            self.report({"ERROR"}, f"the end frame {self.frame_end} comes before the start frame {self.frame_start}")
            return {"CANCELLED"}
        path = bpy.path.abspath(self.filepath)
        folder, name = os.path.split(path)
        if name.endswith(".ept"):
            name = name[: -len(".ept")]
        name = name or obj.name
        try:
            written, removed = exporting.export(obj, folder, name, range(self.frame_start, self.frame_end + 1), scene,
                                                self.axis_forward, self.axis_up)
        except playback.Refused as refusal:
            self.report({"ERROR"}, str(refusal))
            return {"CANCELLED"}
        said = f"{len(written)} point files of {obj.name} in {folder}"
        if removed:
            said += f"; {len(removed)} earlier {exporting.base_name(name)}_ files removed"
        self.report({"INFO"}, said)
        return {"FINISHED"}


class ReloadPointCache(bpy.types.Operator):
    """Read the folder again (after its files changed on disk) and play it as the settings say"""

    bl_idname = "object.ept_folder_reload"
    bl_label = "Reload"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and kept.of(context.active_object) is not None

    def execute(self, context):
        obj = context.active_object
        playing.reload(obj, context.scene)
        trouble = playing.problem(obj)
        if trouble:
            self.report({"WARNING"}, f"{obj.name} does not play its point cache: {trouble}")
        return {"FINISHED"}


class RemovePointCache(bpy.types.Operator):
    """Stop playing the folder: its shape key or Mesh Cache modifier and its settings go, the mesh stays as it was"""

    bl_idname = "object.ept_folder_remove"
    bl_label = "Remove"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and kept.of(context.active_object) is not None

    def execute(self, context):
        playing.remove(context.active_object)
        return {"FINISHED"}


class ReportWarning(bpy.types.Operator):
    """A warning of the add-on's handlers in Blender's report, which only an operator can add to"""

    bl_idname = "ept.report"
    bl_label = "Point cache warning"
    bl_options = {"INTERNAL"}

    message: StringProperty()

    def execute(self, context):
        self.report({"WARNING"}, self.message)
        return {"FINISHED"}


def menu_import(self, context):
    self.layout.operator(ImportPointCacheFolder.bl_idname, text="Point cache folder (.ept)")


def menu_export(self, context):
    self.layout.operator(ExportPointCacheFolder.bl_idname, text="Point cache folder (.ept)")


CLASSES = (ImportPointCacheFolder, ExportPointCacheFolder, ReloadPointCache, RemovePointCache, ReportWarning)
