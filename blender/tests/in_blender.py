"""The Blender side of the add-on's tests, run by test_addon.py as
`blender -b --factory-startup --python in_blender.py -- STEP OUT [ARGS...]`: each step does what a
person does in Blender and leaves what Blender shows in OUT (.npy arrays, result.json)."""

import json
import os
import sys

import bpy
import numpy as np

step, out, *args = sys.argv[sys.argv.index("--") + 1:]
result = {}


def evaluated_points(obj):
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    mesh = evaluated.to_mesh()
    points = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", points)
    evaluated.to_mesh_clear()
    return points.reshape(-1, 3)


def mesh_of(name, points):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([tuple(p) for p in points], [], [])
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    for other in bpy.context.scene.objects:
        other.select_set(other is obj)
    bpy.context.view_layer.objects.active = obj
    return obj


def record(obj, frames):
    """The evaluated points at each (frame, subframe), as one (F, N, 3) array."""
    scene = bpy.context.scene
    shown = []
    for frame in frames:
        whole = int(np.floor(frame))
        scene.frame_set(whole, subframe=float(frame - whole))
        shown.append(evaluated_points(obj))
    return np.stack(shown)


def import_folder(folder, **options):
    try:
        bpy.ops.import_scene.ept_folder(directory=folder, **options)
        return None
    except RuntimeError as refusal:  # the operator's error report
        return str(refusal)


if step == "install":
    (zip_file,) = args
    bpy.ops.preferences.addon_install(filepath=zip_file)
    bpy.ops.preferences.addon_enable(module="ept_pointcache")
    bpy.ops.wm.save_userpref()
    result["enabled"] = "ept_pointcache" in bpy.context.preferences.addons

elif step == "import":
    # A mesh of the cache's point count plays the folder; then a cube, of 8 points, is refused it.
    first_file, folder, frames, blend = args
    import ept_pointcache.ept as ept

    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 1
    scene.cycles.use_denoising = False
    scene.render.resolution_x = scene.render.resolution_y = 8
    result["fps"], result["frame_start"] = scene.render.fps, scene.frame_start
    cloth = mesh_of("cloth", np.zeros_like(ept.read_points(first_file)))
    assert import_folder(folder) is None
    np.save(os.path.join(out, "imported.npy"), record(cloth, json.loads(frames)))
    cube = mesh_of("cube", np.ones((8, 3)))
    result["refusal"] = import_folder(folder, frame_start=3)
    result["cube_untouched"] = bool((evaluated_points(cube) == 1).all()) and "ept_folder" not in cube
    bpy.context.view_layer.objects.active = cloth
    scene.frame_set(scene.frame_start)
    bpy.ops.wm.save_as_mainfile(filepath=blend)

elif step == "reopened":
    # Run on the saved .blend with the add-on enabled: it plays as before the save.
    (frames,) = args
    np.save(os.path.join(out, "reopened.npy"), record(bpy.data.objects["cloth"], json.loads(frames)))

elif step == "render":
    # Before `-f N`: the evaluated points once the frame is rendered.
    def dump(scene, *_):
        frame = scene.frame_current
        np.save(os.path.join(out, f"render_{frame}.npy"), evaluated_points(scene.objects["cloth"]))

    bpy.app.handlers.render_post.append(dump)
    bpy.context.scene.render.filepath = os.path.join(out, "frame_")

elif step == "export":
    # An animation of Blender's own (a wave over a grid), exported for ept, then played back in
    # Blender on a fresh mesh of the same count, from frame 5.
    (folder,) = args
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 1, 12
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=9, y_subdivisions=7, size=2)
    grid = bpy.context.active_object
    grid.name = "Wave grid"
    grid.modifiers.new("wave", "WAVE").time_offset = 0.0
    bpy.ops.export_scene.ept_folder(directory=folder)
    np.save(os.path.join(out, "blender.npy"), record(grid, list(range(1, 13))))
    copy = mesh_of("copy", np.zeros((len(grid.data.vertices), 3)))
    assert import_folder(folder, frame_start=5) is None
    np.save(os.path.join(out, "imported.npy"), record(copy, list(range(5, 17))))
    result["files"] = sorted(os.listdir(folder))

with open(os.path.join(out, f"{step}.json"), "w") as file:
    json.dump(result, file)
