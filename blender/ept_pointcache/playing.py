"""How a mesh plays its folder in either mode, and what keeps it from playing as its settings say.

Blender's frame f (with its subframe) plays the track's frame first key + (f - Start Frame) x
Frame Scale, at the scene's frame rate: the folder's first point file at Start Frame. A folder that
is not there or will not play on the mesh is told once, in the panel, in Blender's report and on
the console, and the mesh then shows its rest shape: it never plays a wrong frame silently."""

import os

import bpy

from . import axes, live, mesh_cache, paths, playback
from . import settings as kept

_problems = {}  # an object's name: what keeps it from playing as its settings say
_notes = {}  # an object's name: what the panel tells of a folder that plays all the same
_told = set()  # (object's name, problem) warned of since the last load or render
_written = {}  # an object's name: what its PC2 file was last written from


def problem(obj):
    """What keeps obj from playing as its settings say, or None."""
    return _problems.get(obj.name_full)


def note(obj):
    """What the panel tells of obj's folder when its Mesh Cache file plays all the same, or None."""
    return _notes.get(obj.name_full)


def track_frame(settings, track, frame):
    """The track's frame that Blender's frame (a float) plays."""
    return track.first_frame + (frame - settings.frame_start) * settings.frame_scale


def blender_frame(settings, track, frame):
    """The Blender frame that plays the track's frame."""
    return settings.frame_start + (frame - track.first_frame) / settings.frame_scale


def _folder_name(settings, folder):
    return os.path.basename(os.path.normpath(folder or bpy.path.abspath(settings.folder)))


def write_pc2(obj, track, folder, frame_start):
    """Plays the track into the PC2 file beside folder for obj's Mesh Cache modifier, unless the
    file is there already from this track and start frame; answers the file. Raises Refused."""
    beside = os.path.dirname(os.path.normpath(folder))
    known = _written.get(obj.name_full)
    if known and known[1:] == (id(track), frame_start) and os.path.isfile(known[0]):
        return known[0]
    try:
        file = track.play_to_pc2(beside, frame_start)
    except playback.ept.Error as error:
        raise playback.Refused(playback.refusal(error)) from None
    _written[obj.name_full] = (file, id(track), frame_start)
    return file


def attach(obj, folder, made, scene, *, mode, frame_start, axis_forward, axis_up, frame_scale=1.0):
    """Makes obj play folder (absolute) through the track made by playback.fill (and in mode Mesh
    Cache its PC2 file written by write_pc2), in place of what it played before."""
    settings = obj.ept_cache
    with kept.changes_paused():
        live.remove(obj, settings)
        mesh_cache.remove(obj, settings)
        settings.folder = paths.stored(folder)
        settings.last_found = paths.as_folder(folder)
        settings.mode = mode
        settings.frame_start = frame_start
        settings.frame_scale = frame_scale
        settings.axis_forward, settings.axis_up = axis_forward, axis_up
    playback.keep(obj, made)
    _told_of(obj)
    refresh(obj, scene)


def refresh(obj, scene, set_up=True):
    """Plays obj as its settings say at the scene's frame. set_up (a user's change): adds the
    mode's shape key or modifier when missing, takes the other mode's away and writes the PC2
    file; without it (a load, a render, a frame change) only what is there plays."""
    settings = kept.of(obj)
    if settings is None:
        return
    name = obj.name_full
    folder = paths.resolve(settings.folder, settings.last_found)
    track, trouble = None, None
    if folder is None:
        where = bpy.path.abspath(settings.folder)
        trouble = f"the folder {settings.folder} is not there" + (
            f" ({os.path.normpath(where)})" if where != settings.folder else "")
    else:
        with kept.changes_paused():
            settings.last_found = paths.as_folder(folder)
        try:
            track = playback.track(obj, folder, playback.scene_fps(scene))
        except playback.Refused as refusal:
            trouble = str(refusal)
    key_name = live.key_name(_folder_name(settings, folder))
    if settings.mode == "LIVE":
        trouble = _set_up_live(obj, settings, key_name, set_up) or trouble
    else:
        trouble = _set_up_mesh_cache(obj, settings, track, folder, key_name, set_up) or trouble
    _notes.pop(name, None)
    if settings.mode == "MESH_CACHE" and trouble and track is None:
        # A render node with the .blend and its PC2 file but not the folder plays as it should.
        modifier = mesh_cache.modifier_of(obj, settings)
        if modifier is not None and os.path.isfile(mesh_cache.file_of(modifier)):
            _notes[name] = f"{trouble}: it plays its Mesh Cache file {modifier.filepath} as written"
            trouble = None
    if trouble:
        _problems[name] = trouble
    else:
        _problems.pop(name, None)
    if settings.mode == "LIVE":
        play(obj, scene)


def _set_up_live(obj, settings, key_name, set_up):
    key = live.key_of(obj, settings)
    if not set_up:
        return None if key else f"its shape key “{settings.shape_key}” is gone (Reload adds it again)"
    modifier = mesh_cache.modifier_of(obj, settings)
    influence = (modifier.factor, modifier.vertex_group) if modifier else None
    mesh_cache.remove(obj, settings)
    if key is None:
        key = live.add(obj, settings, key_name)
    if influence:
        key.value, key.vertex_group = influence
    return None


def _set_up_mesh_cache(obj, settings, track, folder, key_name, set_up):
    modifier = mesh_cache.modifier_of(obj, settings)
    if set_up:
        key = live.key_of(obj, settings)
        influence = (key.value, key.vertex_group) if key else None
        live.remove(obj, settings)
        if modifier is None:
            modifier = mesh_cache.add(obj, settings, key_name)
        if influence:
            modifier.factor, modifier.vertex_group = influence
        if track is not None:
            try:
                file = write_pc2(obj, track, folder, settings.frame_start)
            except playback.Refused as refusal:
                return str(refusal)
            mesh_cache.set_up(modifier, file, settings)
        elif modifier.filepath:
            # The folder does not play now: the file written before plays on, as the settings say.
            mesh_cache.set_up(modifier, mesh_cache.file_of(modifier), settings)
        return None
    if modifier is None:
        return f"its Mesh Cache modifier “{settings.modifier}” is gone (Reload adds it again)"
    file = mesh_cache.file_of(modifier)
    if not os.path.isfile(file):
        return f"its Mesh Cache file {modifier.filepath} is not there (Reload writes it from the folder)"
    return None


def play(obj, scene):
    """In mode Live, puts the track's points at the scene's frame into obj's shape key; the rest
    shape when the folder does not play."""
    settings = kept.of(obj)
    if settings is None or settings.mode != "LIVE":
        return
    key = live.key_of(obj, settings)
    if key is None:
        return
    track = playback.known(obj)
    if obj.name_full in _problems:
        live.show_rest(obj, key)
        return
    if track is None or (track.count, track.fps) != (len(obj.data.vertices), playback.scene_fps(scene)):
        # Not filled yet in this session (the add-on enabled on an open .blend), or the mesh or the
        # scene's rate changed: refresh fills anew or finds what keeps it from playing, then plays.
        refresh(obj, scene, set_up=False)
        return
    frame = scene.frame_current + scene.frame_subframe
    points = track.points(track_frame(settings, track, frame))
    live.show(obj, key, axes.to_blender(points, settings.axis_forward, settings.axis_up))


def play_scene(scene):
    for obj in scene.objects:
        play(obj, scene)
    # The tracks of objects deleted since are freed.
    playback.keep_only({obj.name_full for obj in bpy.data.objects})


def reload(obj, scene):
    """Reads the folder anew (after it changed on disk) and sets obj up again."""
    playback.forget(obj)
    _written.pop(obj.name_full, None)
    _told_of(obj)
    refresh(obj, scene)


def remove(obj):
    """Takes the shape key or modifier and the settings away: the mesh is as before the import."""
    settings = kept.of(obj)
    if settings is None:
        return
    with kept.changes_paused():
        live.remove(obj, settings)
        mesh_cache.remove(obj, settings)
    playback.forget(obj)
    for known in (_problems, _notes, _written):
        known.pop(obj.name_full, None)
    _told_of(obj)
    obj.property_unset("ept_cache")


def _told_of(obj):
    for told in [told for told in _told if told[0] == obj.name_full]:
        _told.discard(told)


def check_all(render=False):
    """Plays every mesh that plays a folder as it is (after a load, before a render) and warns,
    in Blender's report and on the console, of each one that does not play as its settings say."""
    if render:
        _told.clear()
    for scene in bpy.data.scenes:
        for obj in scene.objects:
            if kept.of(obj) is None:
                continue
            refresh(obj, scene, set_up=False)
            trouble = problem(obj)
            if trouble and (obj.name_full, trouble) not in _told:
                _told.add((obj.name_full, trouble))
                warn(f"{obj.name} does not play its point cache: {trouble}")


def warn(message):
    """A warning in Blender's report (the status bar, the Info editor) and on the console."""
    try:
        bpy.ops.ept.report(message=message)
    except (RuntimeError, AttributeError):
        print(f"Warning: {message}")


def forget_all():
    """After a load: the objects are new ones, whatever their names."""
    playback.forget_all()
    for known in (_problems, _notes, _told, _written):
        known.clear()
