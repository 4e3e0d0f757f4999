"""Inside Blender: blender -b --factory-startup --python blender_materials.py -- OBJ OUT.json

Imports OBJ with Blender's own OBJ importer and writes, for every mesh object it makes, the material
of each face (by its slot's name) and whether the face is smooth, as JSON."""

import json
import sys

import bpy

obj, out = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.wm.obj_import(filepath=obj)
read = {}
for thing in bpy.data.objects:
    if thing.type != "MESH":
        continue
    slots = [slot.material.name if slot.material else None for slot in thing.material_slots]
    read[thing.name] = {"slots": slots,
                        "faces": [[slots[face.material_index] if slots else None, face.use_smooth]
                                  for face in thing.data.polygons]}
with open(out, "w") as file:
    json.dump(read, file)
