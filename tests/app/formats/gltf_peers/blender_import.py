"""Inside Blender: blender -b --factory-startup --python blender_import.py -- GLB OUT.json

Imports GLB with Blender's own glTF importer and writes, for the mesh object Cloth, the frames its
shape keys are keyed at and the evaluated points at each, in glTF's axes (Blender's importer turns
glTF's Y up into its Z up), as JSON."""

import json
import sys

import bpy

glb, out = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
# Debian's Blender 3.4 fails with the default shading on Debian's numpy 1.24 (it uses np.bool).
bpy.ops.import_scene.gltf(filepath=glb, import_shading="SMOOTH")
cloth = bpy.data.objects["Cloth"]
keys = cloth.data.shape_keys
frames = sorted({point.co[0] for curve in keys.animation_data.action.fcurves for point in curve.keyframe_points})
scene = bpy.context.scene
played = []
for frame in frames:
    scene.frame_set(int(frame), subframe=frame - int(frame))
    evaluated = cloth.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh()
    played.append([[v.co.x, v.co.z, -v.co.y] for v in evaluated.vertices])
    cloth.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh_clear()
with open(out, "w") as file:
    json.dump({"frames": frames, "fps": scene.render.fps / scene.render.fps_base,
               "shape_keys": [block.name for block in keys.key_blocks], "points": played}, file)
