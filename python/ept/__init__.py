"""ept from Python: point files, PC2 and MDD caches as numpy arrays, and the ept module run by the
host in this process (ept.Host) for scenes, tracks and playback."""

import atexit as _atexit

from ._ept import *  # noqa: F401,F403  (Error, Warning, Host, Scene, read_points, ...)
from ._ept import __version__, _end_at_exit, testing  # noqa: F401

# A host still live when Python quits is ended as `ept` ends its module; what the module left
# behind is warned of, as nothing can catch an error by then.
_atexit.register(_end_at_exit)
