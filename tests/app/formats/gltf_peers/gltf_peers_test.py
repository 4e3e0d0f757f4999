"""`ept play --format gltf` read by peers no one here wrote:

    gltf_peers_test.py validator|three|blender EPT

validator: the Khronos glTF validator (npm gltf-validator, pinned in web/) reports no error on the
file, with and without --compress. three: three.js's GLTFLoader and AnimationMixer (the pinned
three.js, in headless Chromium; MeshoptDecoder for the compressed file) give ept's points for every
vertex at whole and half frames. blender: Blender's own glTF importer reads the uncompressed file as a
mesh with shape keys whose evaluated points at the keyed frames are ept's frames.

The scene is tests/fixtures/cloth (see tests/cli/ept_gltf_test.cpp), made and played by EPT. Exits
77 (skipped) when the peer is not on the machine; scripts/test.sh installs them.
"""

import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
NODE_MODULES = os.environ.get("EPT_NODE_MODULES", os.path.join(SOURCE, "web", "node_modules"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "app", "view", "browser"))

ept = None
FRAMES = 5  # of the fixture's cloth
POINTS = 9


def run(*args):
    subprocess.run([str(a) for a in args], check=True, stdout=subprocess.DEVNULL)


def obj_points(file):
    with open(file) as lines:
        return [[float(v) for v in line.split()[1:4]] for line in lines if line.startswith("v ")]


def close(got, wanted, what):
    """Within one float32 rounding of the larger magnitude (two roundings at most make a blend)."""
    for i, (a, b) in enumerate(zip(got, wanted)):
        for c in range(3):
            scale = max(1.0, abs(a[c]), abs(b[c]))
            if abs(a[c] - b[c]) > 2 * 2.0 ** -23 * scale:
                raise AssertionError(f"{what}, point {i}: {a} against ept's {b}")
    if len(got) < len(wanted):
        raise AssertionError(f"{what}: {len(got)} points against ept's {len(wanted)}")


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


class Played:
    """The fixture made into a scene and played by ept: OBJ frames at whole and half frames, and the
    .glb without and with --compress."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="ept-gltf-peers-")
        root = self.folder.name
        shutil.copytree(os.path.join(SOURCE, "tests", "fixtures", "cloth"), os.path.join(root, "cloth"))
        run(ept, "convert", os.path.join(root, "cloth", "frames"), os.path.join(root, "points"))
        run(ept, "fill", os.path.join(root, "cloth", "scene.obj"), os.path.join(root, "points"), "--object", "Cloth")
        scene = os.path.join(root, "cloth", "scene.eptscene")
        run(ept, "play", scene, "--format", "obj", "--per-object", "--step", "0.5", "--out",
            os.path.join(root, "halves"))
        run(ept, "play", scene, "--format", "gltf", "--out", os.path.join(root, "plain"))
        run(ept, "play", scene, "--format", "gltf", "--compress", "--out", os.path.join(root, "compressed"))
        self.glbs = [os.path.join(root, folder, "scene.glb") for folder in ("plain", "compressed")]
        # Half frame h is ept's frame h / 2: every whole frame, and the blends between.
        self.halves = [obj_points(os.path.join(root, "halves", f"Cloth_{h:04d}.obj")) for h in range(2 * FRAMES - 1)]


class Validator(unittest.TestCase):
    def test_the_khronos_validator_reports_no_error_with_and_without_compression(self):
        done = subprocess.run(["node", os.path.join(HERE, "validate.mjs"), NODE_MODULES, *played.glbs],
                              capture_output=True, text=True)
        reports = [json.loads(line) for line in done.stdout.splitlines()]
        self.assertEqual([report["errors"] for report in reports], [0, 0], done.stdout + done.stderr)
        # No warnings either. What is left are notes (severity 2 and 3): texture coordinates that no
        # material uses yet, and for the compressed file that the validator cannot decode its streams.
        notes = [{(issue["code"], issue["pointer"]) for issue in report["issues"] if issue["severity"] >= 2}
                 for report in reports]
        self.assertEqual([len(report["issues"]) for report in reports], [len(n) for n in notes], done.stdout)
        texture = ("UNUSED_OBJECT", "/meshes/0/primitives/0/attributes/TEXCOORD_0")
        self.assertEqual(notes[0], {texture})
        self.assertEqual(notes[1], {texture, ("UNSUPPORTED_EXTENSION", "/extensionsUsed/0")})


PAGE = """<!DOCTYPE html>
<script type="importmap">{"imports": {"three": "./three/build/three.module.js",
                                      "three/addons/": "./three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from "three";
import { GLTFLoader } from "three/addons/loaders/GLTFLoader.js";
import { MeshoptDecoder } from "three/addons/libs/meshopt_decoder.module.js";
// Every vertex of the mesh named `name`, as the mixer sets the morph targets at each time.
window.pointsAt = async (url, name, times) => {
    const loader = new GLTFLoader().setMeshoptDecoder(MeshoptDecoder);
    const gltf = await loader.loadAsync(url);
    const mesh = gltf.scene.getObjectByName(name);
    const mixer = new THREE.AnimationMixer(gltf.scene);
    for (const clip of gltf.animations) {
        const action = mixer.clipAction(clip);
        action.setLoop(THREE.LoopOnce);
        action.clampWhenFinished = true;
        action.play();
    }
    const vertex = new THREE.Vector3();
    return times.map(time => {
        mixer.setTime(time);
        const points = [];
        for (let i = 0; i < mesh.geometry.attributes.position.count; i++) {
            mesh.getVertexPosition(i, vertex);
            points.push([vertex.x, vertex.y, vertex.z]);
        }
        return points;
    });
};
window.ready = true;
</script>
"""


class Three(unittest.TestCase):
    def test_three_js_gives_epts_points_for_every_vertex_at_whole_and_half_frames(self):
        import chromium

        site = os.path.join(played.folder.name, "site")
        os.makedirs(site)
        os.symlink(os.path.join(NODE_MODULES, "three"), os.path.join(site, "three"))
        open(os.path.join(site, "favicon.ico"), "wb").close()  # what a browser asks a site for first
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write(PAGE)
        for glb in played.glbs:
            shutil.copy(glb, os.path.join(site, os.path.basename(os.path.dirname(glb)) + ".glb"))
        handler = functools.partial(QuietHandler, directory=site)
        with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
            threading.Thread(target=server.serve_forever, daemon=True).start()
            with chromium.Browser(chromium.find_chromium()) as browser:
                browser.open(f"http://127.0.0.1:{server.server_port}/index.html", ready="window.ready")
                times = [f32(h / 2 / 30) if h % 2 == 0 else (f32((h - 1) / 2 / 30) + f32((h + 1) / 2 / 30)) / 2
                         for h in range(2 * FRAMES - 1)]
                for name in ("plain", "compressed"):
                    frames = browser.evaluate(f"pointsAt('{name}.glb', 'Cloth', {json.dumps(times)})", timeout=120)
                    self.assertEqual(browser.errors, [])
                    for h, points in enumerate(frames):
                        self.assertEqual(len(points), POINTS + 3)  # the seam's repeats after the points
                        close(points[:POINTS], played.halves[h], f"{name}, half frame {h}")
                        for repeat, point in ((9, 1), (10, 4), (11, 7)):
                            self.assertEqual(points[repeat], points[point])
            server.shutdown()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Blender(unittest.TestCase):
    def test_blenders_importer_reads_shape_keys_that_play_epts_frames(self):
        out = os.path.join(played.folder.name, "blender.json")
        done = subprocess.run([os.environ.get("EPT_BLENDER", "blender"), "-b", "--factory-startup",
                               "--python-exit-code", "1", "--python",
                               os.path.join(HERE, "blender_import.py"), "--", played.glbs[0], out],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        with open(out) as file:
            read = json.load(file)
        self.assertEqual(len(read["shape_keys"]), FRAMES)  # the basis and a key for every frame after it
        self.assertEqual(len(read["frames"]), FRAMES)
        for frame, (at, points) in enumerate(zip(read["frames"], read["points"])):
            self.assertAlmostEqual(at, frame / 30 * read["fps"], places=3)
            wanted = sorted(played.halves[2 * frame])
            # Blender keeps the vertices, the seam's repeats among them; each is one of ept's points.
            self.assertEqual(len(points), POINTS + 3)
            close(sorted({tuple(p) for p in points}), sorted({tuple(p) for p in wanted}), f"frame {frame}")


PEERS = {"validator": (Validator, lambda: shutil.which("node") and os.path.isdir(os.path.join(NODE_MODULES, "gltf-validator"))),
         "three": (Three, lambda: __import__("chromium").find_chromium()),
         "blender": (Blender, lambda: shutil.which(os.environ.get("EPT_BLENDER", "blender")))}


def main():
    global ept, played
    peer, ept = sys.argv[1], sys.argv[2]
    case, present = PEERS[peer]
    if not present():
        print(f"skipped: {peer} is not on this machine")
        sys.exit(77)
    played = Played()
    try:
        result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    finally:
        played.folder.cleanup()
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
