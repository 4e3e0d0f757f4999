"""The Blender side of test_mesh_cache.py, run as
`blender -b --factory-startup --python mesh_cache_in_blender.py -- CASES.json`: for every case a mesh
of the cache's point count with a Mesh Cache modifier of the case's settings, and the points Blender
shows at the case's frames saved as one (F, N, 3) array in the case's .npy file."""

import json
import sys

import bpy
import numpy as np

(cases_file,) = sys.argv[sys.argv.index("--") + 1:]
with open(cases_file) as file:
    cases = json.load(file)

scene = bpy.context.scene
for case in cases:
    mesh = bpy.data.meshes.new(case["name"])
    mesh.from_pydata([(0.0, 0.0, 0.0)] * case["points"], [], [])
    obj = bpy.data.objects.new(case["name"], mesh)
    scene.collection.objects.link(obj)
    cache = obj.modifiers.new("Mesh Cache", "MESH_CACHE")
    cache.cache_format = case["format"]
    cache.filepath = case["file"]
    cache.time_mode = case["time_mode"]
    cache.frame_start = case["frame_start"]
    cache.frame_scale = case["frame_scale"]
    scene.render.fps = case["fps"]
    scene.render.fps_base = 1.0
    shown = []
    for frame in case["frames"]:
        whole = int(np.floor(frame))
        scene.frame_set(whole, subframe=float(frame - whole))
        evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
        points = evaluated.to_mesh()
        values = np.empty(len(points.vertices) * 3, dtype=np.float32)
        points.vertices.foreach_get("co", values)
        evaluated.to_mesh_clear()
        shown.append(values.reshape(-1, 3))
    np.save(case["out"], np.stack(shown))
    bpy.data.objects.remove(obj)
