"""Mode "Live": the track plays into a shape key of the add-on's own, relative to the basis at
value 1, and never into the mesh's vertices. So the key's value is the cache's influence (and can
be animated), its vertex group limits it, muting it switches the cache off, and the object's
modifiers apply on top as on any deformed mesh."""

import numpy as np


def key_name(folder):
    return f"ept: {folder}"


def key_of(obj, settings):
    """The add-on's shape key on obj, or None."""
    keys = obj.data.shape_keys
    return keys.key_blocks.get(settings.shape_key) if keys and settings.shape_key else None


def add(obj, settings, name):
    """Gives obj the add-on's shape key (and a basis of the mesh's vertices when it has none)."""
    made_basis = obj.data.shape_keys is None
    if made_basis:
        obj.shape_key_add(name="Basis", from_mix=False)
    key = obj.shape_key_add(name=name, from_mix=False)
    key.relative_key = obj.data.shape_keys.reference_key
    key.value = 1.0
    settings.shape_key = key.name
    settings.made_basis = made_basis
    return key


def show(obj, key, points):
    """Puts (N, 3) points in Blender's axes into the key."""
    key.data.foreach_set("co", np.ascontiguousarray(points, dtype=np.float32).ravel())
    obj.data.update()


def show_rest(obj, key):
    """The key takes its basis's shape, so that the cache moves nothing."""
    rest = np.empty(len(key.data) * 3, dtype=np.float32)
    key.relative_key.data.foreach_get("co", rest)
    key.data.foreach_set("co", rest)
    obj.data.update()


def remove(obj, settings):
    """Takes the add-on's shape key away, and the basis it made when no other key is left."""
    key = key_of(obj, settings)
    if key is not None:
        obj.shape_key_remove(key)
    keys = obj.data.shape_keys
    if settings.made_basis and keys is not None and len(keys.key_blocks) == 1:
        obj.shape_key_remove(keys.reference_key)
    settings.shape_key = ""
    settings.made_basis = False
    obj.data.update()
