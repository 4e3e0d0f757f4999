"""The Blender side of the add-on's tests, run by test_addon.py as
`blender -b --factory-startup [FILE.blend] --python in_blender.py -- STEP OUT [ARGS...]`: each step
does what a person does in Blender and leaves what Blender shows in OUT (.npy arrays, STEP.json)."""

import json
import os
import sys

import bpy
import numpy as np

step, out, *args = sys.argv[sys.argv.index("--") + 1:]
result = {}
scene = bpy.context.scene


def evaluated_points(obj):
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    mesh = evaluated.to_mesh()
    points = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", points)
    evaluated.to_mesh_clear()
    return points.reshape(-1, 3)


def own_points(obj):
    points = np.empty(len(obj.data.vertices) * 3, dtype=np.float32)
    obj.data.vertices.foreach_get("co", points)
    return points.reshape(-1, 3)


def select(*objects):
    for other in scene.objects:
        other.select_set(other in objects)
    bpy.context.view_layer.objects.active = objects[0]


def mesh_of(name, points):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([tuple(p) for p in points], [], [])
    obj = bpy.data.objects.new(name, mesh)
    scene.collection.objects.link(obj)
    select(obj)
    return obj


def record(obj, frames):
    """The evaluated points at each (frame, subframe), as one (F, N, 3) array."""
    shown = []
    for frame in frames:
        whole = int(np.floor(frame))
        scene.frame_set(whole, subframe=float(frame - whole))
        shown.append(evaluated_points(obj))
    return np.stack(shown)


def save(name, array):
    np.save(os.path.join(out, f"{name}.npy"), array)


def import_folder(folder, **options):
    """None, or the operator's error report."""
    try:
        bpy.ops.import_scene.ept_folder(directory=str(folder), **options)
        return None
    except RuntimeError as refusal:
        return str(refusal)


def cache_facts(obj):
    """What the object keeps and shows of its point cache."""
    from ept_pointcache import paths, playing, settings

    kept = settings.of(obj)
    keys = obj.data.shape_keys
    return {
        "settings": None if kept is None else {
            name: getattr(kept, name) for name in ("folder", "mode", "frame_start", "frame_scale", "axis_forward",
                                                   "axis_up")},
        "shape_keys": [] if keys is None else [
            {"name": key.name, "value": key.value, "relative_to": key.relative_key.name} for key in keys.key_blocks],
        "modifiers": [{"name": m.name, "type": m.type, "filepath": getattr(m, "filepath", None)}
                      for m in obj.modifiers],
        "problem": playing.problem(obj),
        "note": playing.note(obj),
        "found": None if kept is None else paths.resolve(kept.folder, kept.last_found),
    }


def frames_arg(text):
    return [float(frame) for frame in json.loads(text)]


if step == "install":
    (zip_file,) = args
    bpy.ops.preferences.addon_install(filepath=zip_file)
    bpy.ops.preferences.addon_enable(module="ept_pointcache")
    bpy.ops.wm.save_userpref()
    result["enabled"] = "ept_pointcache" in bpy.context.preferences.addons

elif step == "wave":
    # A Blender animation: a subdivided grid with an animated Wave modifier, as Blender evaluates
    # it and as its own OBJ exporter writes it (its defaults: forward -Z, up Y); then the modifier
    # goes and the .blend keeps the grid at rest, to play the converted frames on.
    frames_folder, blend, *exported = args
    bpy.data.objects.remove(bpy.data.objects["Cube"])
    scene.frame_start, scene.frame_end = 1, 12
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=12, y_subdivisions=9, size=2)
    grid = bpy.context.active_object
    grid.name = "Wave"
    wave = grid.modifiers.new("wave", "WAVE")
    wave.height = 0.3
    wave.keyframe_insert("height", frame=1)
    wave.height = 0.8
    wave.keyframe_insert("height", frame=12)
    save("blender", record(grid, range(1, 13)))
    os.makedirs(frames_folder, exist_ok=True)
    bpy.ops.wm.obj_export(filepath=os.path.join(frames_folder, "wave.obj"), export_animation=True, start_frame=1,
                          end_frame=12)
    if exported:
        bpy.ops.export_scene.ept_folder(filepath=os.path.join(exported[0], "Wave"))
    grid.modifiers.remove(wave)
    scene.frame_set(1)
    save("rest", own_points(grid))
    result["fps"] = scene.render.fps
    bpy.ops.wm.save_as_mainfile(filepath=blend)

elif step == "two_objects":
    # Two objects animated by their own modifiers, written by Blender's OBJ exporter one file a
    # frame holding both; then the modifiers go and the .blend keeps both at rest.
    frames_folder, blend = args
    bpy.data.objects.remove(bpy.data.objects["Cube"])
    scene.frame_start, scene.frame_end = 1, 12
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=10, y_subdivisions=6, size=2)
    grid = bpy.context.active_object
    grid.name = "Wave"
    grid.modifiers.new("wave", "WAVE").height = 0.4
    bpy.ops.mesh.primitive_ico_sphere_add(subdivisions=2, radius=0.5)
    ball = bpy.context.active_object
    ball.name = "Ball"
    twist = ball.modifiers.new("twist", "SIMPLE_DEFORM")
    twist.angle = 0.0
    twist.keyframe_insert("angle", frame=1)
    twist.angle = 1.5
    twist.keyframe_insert("angle", frame=12)
    save("wave", record(grid, range(1, 13)))
    save("ball", record(ball, range(1, 13)))
    os.makedirs(frames_folder, exist_ok=True)
    bpy.ops.wm.obj_export(filepath=os.path.join(frames_folder, "scene.obj"), export_animation=True, start_frame=1,
                          end_frame=12)
    for obj in (grid, ball):
        obj.modifiers.clear()
    scene.frame_set(1)
    bpy.ops.wm.save_as_mainfile(filepath=blend)

elif step == "play_objects":
    # Run on the two objects' .blend: both selected, the folder of object folders imported.
    folder, = args
    grid, ball = bpy.data.objects["Wave"], bpy.data.objects["Ball"]
    select(grid, ball)
    result["refusal"] = import_folder(folder)
    save("wave_played", record(grid, range(1, 13)))
    save("ball_played", record(ball, range(1, 13)))

elif step == "play":
    # Run on the grid's .blend: the cache imported with the add-on's defaults, in a mode, played
    # at whole and half frames, saved beside its cache; then removed again.
    mode, frames, saved_as = args
    grid = bpy.data.objects["Wave"]
    rest = own_points(grid)
    select(grid)
    assert import_folder(os.path.join(os.path.dirname(bpy.data.filepath), "cache"),
                         **({} if mode == "LIVE" else {"mode": mode})) is None
    save(f"{mode}_played", record(grid, frames_arg(frames)))
    result["own_points_unchanged"] = own_points(grid).tobytes() == rest.tobytes()
    result["before_save"] = cache_facts(grid)
    scene.frame_set(1)
    bpy.ops.wm.save_as_mainfile(filepath=saved_as)
    result["saved"] = cache_facts(grid)
    bpy.ops.object.ept_folder_remove()
    result["removed"] = cache_facts(grid)
    result["restored"] = own_points(grid).tobytes() == rest.tobytes() and \
        evaluated_points(grid).tobytes() == rest.tobytes()

elif step == "reopened":
    # Run on a saved .blend, with or without the add-on: the object's points as Blender shows them.
    name, frames = args
    obj = bpy.data.objects[name]
    save("reopened", record(obj, frames_arg(frames)))
    if hasattr(bpy.types.Object, "ept_cache"):  # the add-on is there
        result["facts"] = cache_facts(obj)

elif step == "first_save":
    # A cache imported into a .blend never saved is kept absolute until the .blend has a place,
    # then relative to it; saved elsewhere, it still finds its folder.
    folder, blend, elsewhere, points, frames = args
    bpy.data.objects.remove(bpy.data.objects["Cube"])
    obj = mesh_of("Wave", np.zeros((int(points), 3)))
    assert import_folder(folder) is None
    # On a mesh at 0 the shape key's basis + (key - basis) is the key itself, bit for bit.
    save("zero_based", record(obj, frames_arg(frames)))
    result["unsaved"] = obj.ept_cache.folder
    bpy.ops.wm.save_as_mainfile(filepath=blend)
    result["saved"] = obj.ept_cache.folder
    os.makedirs(os.path.dirname(elsewhere), exist_ok=True)
    bpy.ops.wm.save_as_mainfile(filepath=elsewhere)
    result["saved_elsewhere"] = obj.ept_cache.folder

elif step == "settings":
    # The panel's fields play at once: axes and mode, start frame and scale, influence, mute and
    # vertex group, each seen at one frame against the folder's own files.
    folder, axis_pairs = args
    from ept_pointcache import settings as kept

    grid = bpy.data.objects["Wave"]
    select(grid)
    assert import_folder(folder) is None
    settings = kept.of(grid)
    frames = [1, 3.5, 7, 12, 14]
    for forward, up in json.loads(axis_pairs):
        settings.mode = "LIVE"
        settings.axis_forward, settings.axis_up = forward, up
        live = record(grid, frames)
        settings.mode = "MESH_CACHE"
        save(f"axes_{forward}_{up}", np.stack([live, record(grid, frames)]))
        result[f"axes_{forward}_{up}"] = (settings.axis_forward, settings.axis_up)
    settings.mode = "LIVE"
    settings.axis_forward, settings.axis_up = "-Z", "Y"
    result["pairs_kept_apart"] = []
    for field, value in (("axis_forward", "Y"), ("axis_up", "-Y")):
        setattr(settings, field, value)
        result["pairs_kept_apart"].append([settings.axis_forward, settings.axis_up])
    settings.axis_forward, settings.axis_up = "-Z", "Y"
    timing = {}
    for mode in ("LIVE", "MESH_CACHE"):
        settings.mode = mode
        for start, scale in ((1, 1.0), (5, 1.0), (5, 2.0), (-3, 0.5)):
            settings.frame_start, settings.frame_scale = start, scale
            timing[f"{mode} {start} {scale}"] = record(grid, [5, 6, 8.5])
        settings.frame_start, settings.frame_scale = 1, 1.0
    save("timing", np.stack([timing[name] for name in sorted(timing)]))
    result["timing"] = sorted(timing)
    group = grid.vertex_groups.new(name="left")
    group.add([i for i, v in enumerate(grid.data.vertices) if v.co.x < 0], 1.0, "REPLACE")
    influence = {}
    for mode in ("LIVE", "MESH_CACHE"):
        settings.mode = mode
        holder = grid.data.shape_keys.key_blocks[settings.shape_key] if mode == "LIVE" else \
            grid.modifiers[settings.modifier]
        value = "value" if mode == "LIVE" else "factor"
        setattr(holder, value, 0.5)
        influence[f"{mode} half"] = record(grid, [7])[0]
        setattr(holder, value, 1.0)
        holder.vertex_group = "left"
        influence[f"{mode} left"] = record(grid, [7])[0]
        holder.vertex_group = ""
    # Left in mode Mesh Cache: its influence and vertex group go over to the shape key.
    holder.factor, holder.vertex_group = 0.25, "left"
    settings.mode = "LIVE"
    key = grid.data.shape_keys.key_blocks[settings.shape_key]
    result["influence_carried"] = [key.value, key.vertex_group]
    key.value, key.vertex_group = 1.0, ""
    key.mute = True
    influence["LIVE muted"] = record(grid, [7])[0]
    save("influence", np.stack([influence[name] for name in sorted(influence)]))
    result["influence"] = sorted(influence)

elif step == "missing":
    # Run on a .blend whose folder is gone: what the object shows and what the panel says.
    name, frame = args
    obj = bpy.data.objects[name]
    save("missing", record(obj, [float(frame)]))
    result["facts"] = cache_facts(obj)

elif step == "render":
    # Before `-f N`: the evaluated points once the frame is rendered.
    name = args[0]

    def dump(scene, *_):
        np.save(os.path.join(out, f"render_{scene.frame_current}.npy"), evaluated_points(scene.objects[name]))

    bpy.app.handlers.render_post.append(dump)
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 1
    scene.cycles.use_denoising = False
    scene.render.resolution_x = scene.render.resolution_y = 8
    scene.render.filepath = os.path.join(out, "frame_")

elif step == "export":
    # The export writes the typed name's files, in the exporter's axes, and leaves the folder
    # playing exactly the frames exported: a longer earlier export of that name is cut back, other
    # names stay.
    folder, = args
    grid = bpy.data.objects["Wave"]
    select(grid)
    wave = grid.modifiers.new("wave", "WAVE")
    wave.height = 0.5
    bpy.ops.export_scene.ept_folder(filepath=os.path.join(folder, "take"), frame_start=1, frame_end=12)
    first = sorted(os.listdir(folder))
    with open(os.path.join(folder, "other_0000.ept"), "wb") as file:
        file.write(b"\0\0\0\0")
    bpy.ops.export_scene.ept_folder(filepath=os.path.join(folder, "take"), frame_start=3, frame_end=8)
    result["files"] = [first, sorted(os.listdir(folder))]
    save("exported", record(grid, range(3, 9)))
    # And the object's name when none is typed.
    bpy.ops.export_scene.ept_folder(filepath=folder + os.sep, frame_start=1, frame_end=2)
    result["untyped"] = sorted(set(os.listdir(folder)) - set(result["files"][1]))

elif step == "objects":
    # Several meshes selected and a folder of object folders: each plays its own folder, and the
    # one without a folder is named.
    folder, = args
    grid = bpy.data.objects["Wave"]
    twin = grid.copy()
    twin.data = grid.data.copy()
    twin.name = "Twin: left"
    scene.collection.objects.link(twin)
    lone = mesh_of("Lone", np.zeros((3, 3)))
    select(grid, twin, lone)
    rest = own_points(twin)
    result["refusal"] = import_folder(folder)
    result["facts"] = {obj.name: cache_facts(obj) for obj in (grid, twin, lone)}
    save("objects", np.stack([record(grid, [2]), record(twin, [2])]))
    result["twin_unchanged"] = own_points(twin).tobytes() == rest.tobytes()

elif step == "old_blend":
    # A .blend of the add-on before the shape key: the folder and start frame as custom properties.
    folder, blend, points = args
    bpy.data.objects.remove(bpy.data.objects["Cube"])
    obj = mesh_of("Old", np.zeros((int(points), 3)))
    obj["ept_folder"] = folder
    obj["ept_frame_start"] = 3
    bpy.ops.wm.save_as_mainfile(filepath=blend)

elif step == "refused":
    # A cube, of 8 points, is refused a folder of another point count, and nothing changes.
    (folder,) = args
    cube = mesh_of("cube", np.ones((8, 3)))
    result["refusal"] = import_folder(folder, frame_start=3)
    result["facts"] = cache_facts(cube)
    result["cube_untouched"] = bool((evaluated_points(cube) == 1).all())

elif step == "faults":
    # Files that cannot be written, through the host's fault injection: a Mesh Cache import whose
    # PC2 file cannot be written changes nothing of a mesh that plays the folder Live, and an export
    # cut short removes nothing.
    folder, exported = args
    import ept_pointcache.ept as ept

    grid = bpy.data.objects["Wave"]
    select(grid)
    assert import_folder(folder) is None  # and the host that starts then clears every fault
    ept.testing.make_unwritable(os.path.dirname(folder.rstrip(os.sep)))
    result["import_refusal"] = import_folder(folder, mode="MESH_CACHE")
    result["facts"] = cache_facts(grid)
    ept.testing.clear()
    take = os.path.join(exported, "take")
    bpy.ops.export_scene.ept_folder(filepath=take, frame_start=1, frame_end=4)
    before = sorted(os.listdir(exported))
    # The disk is full after the first file.
    ept.testing.fill_disk_after(os.path.getsize(os.path.join(exported, "take_0000.ept")) + 100)
    try:
        bpy.ops.export_scene.ept_folder(filepath=take, frame_start=1, frame_end=2)
        result["export_refusal"] = None
    except RuntimeError as refusal:
        result["export_refusal"] = str(refusal)
    ept.testing.clear()
    result["files"] = [before, sorted(os.listdir(exported))]

elif step == "panel":
    # In Blender's window (under Xvfb): Object properties show the panel of a mesh that plays a
    # folder, drawn without an error, and a picture of it. Blender draws once its window is up, so
    # the step goes on in a timer.
    name, picture = args
    from ept_pointcache import panel

    drawn = []
    draw = panel.PointCachePanel.draw

    def counted_draw(self, context):
        draw(self, context)
        drawn.append(context.object.name)

    panel.PointCachePanel.draw = counted_draw
    obj = bpy.data.objects[name]
    select(obj)
    scene.frame_set(7)

    def open_properties():
        # The 3D view, the largest area, becomes Object properties, for a picture that shows it all.
        window = bpy.context.window_manager.windows[0]
        area = max(window.screen.areas, key=lambda area: area.width * area.height)
        area.type = "PROPERTIES"
        bpy.app.timers.register(lambda: show_object(area), first_interval=0.5)

    def show_object(area):
        # A new editor knows its tabs once it has been drawn.
        area.spaces[0].context = "OBJECT"
        area.tag_redraw()
        bpy.app.timers.register(look, first_interval=0.5)

    def look():
        window = bpy.context.window_manager.windows[0]
        with bpy.context.temp_override(window=window):
            bpy.ops.wm.redraw_timer(type="DRAW_WIN_SWAP", iterations=2)
            bpy.ops.screen.screenshot(filepath=picture)
        result["drawn"] = drawn[:1]
        with open(os.path.join(out, f"{step}.json"), "w") as file:
            json.dump(result, file)
        bpy.ops.wm.quit_blender()

    bpy.app.timers.register(open_properties, first_interval=1.0)

if step != "panel":
    with open(os.path.join(out, f"{step}.json"), "w") as file:
        json.dump(result, file)
