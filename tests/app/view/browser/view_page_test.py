"""The pages of `ept view` in a real browser: headless Chromium, software-rendered WebGL.

    view_page_test.py VIEW_PAGE_SAMPLE EPT

VIEW_PAGE_SAMPLE is the test program that writes a page of a made-up animation through the host's
page writer; EPT is the built ept, whose demo page is opened too. Exits 77 (skipped) when no chromium is found; scripts/test.sh installs it.
"""

import base64
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

WIDTH, HEIGHT = 640, 400
BACKGROUND = (0x20, 0x24, 0x2B)  # the page's clear colour
# The picture between the heading and the bar, where only the mesh and the background are.
TOP, BOTTOM = 60, HEIGHT - 50

sample_program = None
ept_program = None


def write_page(folder, name, *options):
    page = os.path.join(folder, name)
    subprocess.run([sample_program, page, *options], check=True, stdout=subprocess.DEVNULL)
    return page


def differs(a, b, by=24):
    return any(abs(x - y) > by for x, y in zip(a, b))


class ViewPageInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="ept-view-test-")
        cls.page = write_page(cls.folder.name, "torus.html", "--points", "1200", "--frames", "24")
        cls.stepped = write_page(cls.folder.name, "stepped.html", "--points", "200", "--frames", "6",
                                 "--step", "4")
        cls.browser = chromium.Browser(cls.executable, WIDTH, HEIGHT).__enter__()

    @classmethod
    def tearDownClass(cls):
        if cls.failed:
            print("chromium's last lines:\n" + cls.browser.log_tail(), file=sys.stderr)
        cls.browser.close()
        cls.folder.cleanup()

    failed = False

    def setUp(self):
        self.browser.errors.clear()
        self.browser.requests.clear()

    def run(self, result=None):
        result = super().run(result)
        if result and (result.failures or result.errors):
            ViewPageInBrowser.failed = True
        return result

    def show(self, page, fragment):
        self.browser.open(chromium.page_url(page, fragment))
        self.browser.settle()
        self.assertEqual(self.browser.errors, [])
        return chromium.pixels(self.browser.screenshot(), TOP, BOTTOM)

    def test_a_frame_chosen_by_address_shows_the_mesh_paused_with_no_network(self):
        picture = self.show(self.page, "frame=3")
        mesh = sum(differs(pixel, BACKGROUND) for pixel in picture)
        self.assertGreater(mesh, len(picture) // 20, "the canvas shows little but background")
        self.assertLess(mesh, len(picture) * 9 // 10, "the canvas shows little background")
        self.assertEqual(self.browser.evaluate("[eptView.frame, eptView.playing]"), [3, False])
        self.assertEqual(self.browser.evaluate("document.getElementById('where').textContent"),
                         "frame 3 · 0.125 s")
        # Opened from the file system, it fetches nothing but itself and its data-URL modules.
        self.assertTrue(self.browser.requests)
        for url in self.browser.requests:
            self.assertTrue(url.startswith(("file:", "data:")), url)

    def test_chromiums_own_screenshot_shows_the_mesh(self):
        # As scripts make thumbnails: the picture is taken once virtual time has run out, which
        # does not wait for anything the browser does not count as pending work.
        shot = os.path.join(self.folder.name, "thumbnail.png")
        width, height = 800, 600
        with tempfile.TemporaryDirectory(prefix="ept-chromium-") as profile:
            flags = ["--headless", f"--screenshot={shot}", f"--window-size={width},{height}",
                     "--virtual-time-budget=2000", f"--user-data-dir={profile}"]
            if hasattr(os, "geteuid") and os.geteuid() == 0:
                flags.append("--no-sandbox")
            subprocess.run([self.executable, *flags, chromium.page_url(self.page)], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=120)
        with open(shot, "rb") as file:
            picture = chromium.pixels(file.read(), TOP, height - 50)
        mesh = sum(differs(pixel, BACKGROUND) for pixel in picture)
        self.assertGreater(mesh, len(picture) // 20, "the screenshot shows little but background")

    def test_the_pages_gunzip_inflates_every_kind_of_block(self):
        self.show(self.page, "frame=0")
        data = bytes(random.Random(16).choice(b"ab\x00\xff") for _ in range(70000)) + bytes(range(256)) * 300
        strategies = {"stored": (0, zlib.Z_DEFAULT_STRATEGY), "fixed": (9, zlib.Z_FIXED),
                      "dynamic": (9, zlib.Z_DEFAULT_STRATEGY), "runs": (9, zlib.Z_RLE)}
        for kind, (level, strategy) in strategies.items():
            packer = zlib.compressobj(level, zlib.DEFLATED, 31, 9, strategy)
            packed = packer.compress(data) + packer.flush()
            inflated = self.browser.evaluate(
                f"Array.from(gunzip(Uint8Array.from(atob('{base64.b64encode(packed).decode()}'), "
                "c => c.charCodeAt(0)))).join(',')")
            self.assertEqual(inflated, ",".join(map(str, data)), kind)
        # Damaged data is refused, not inflated to something else: in its codes, or in a stored
        # block, where only the checksum tells.
        for level, at in ((9, 0.5), (0, 0.5)):
            packer = zlib.compressobj(level, zlib.DEFLATED, 31)
            packed = bytearray(packer.compress(data) + packer.flush())
            packed[int(len(packed) * at)] ^= 0x5A
            refused = self.browser.evaluate(
                f"(() => {{ try {{ gunzip(Uint8Array.from(atob('{base64.b64encode(packed).decode()}'), "
                "c => c.charCodeAt(0))); return 'inflated'; } catch (e) { return e.message; } })()")
            self.assertEqual(refused, "the gzip data is damaged", f"level {level}")

    def test_the_demos_page_shows_the_flag_moving(self):
        demo = os.path.join(self.folder.name, "demo")
        subprocess.run([ept_program, "demo", demo], check=True, stdout=subprocess.DEVNULL)
        page = os.path.join(demo, "flag.html")
        first = self.show(page, "frame=3")
        flag = sum(differs(pixel, BACKGROUND) for pixel in first)
        self.assertGreater(flag, len(first) // 20, "the canvas shows little of the flag")
        second = self.show(page, "frame=20")
        self.assertEqual(self.browser.evaluate("eptView.frame"), 20)
        changed = sum(differs(a, b) for a, b in zip(first, second))
        self.assertGreater(changed, len(first) // 100, "the flag does not move between frames 3 and 20")

    def test_the_points_the_demos_page_unpacks_are_its_point_files(self):
        demo = os.path.join(self.folder.name, "unpacked")
        subprocess.run([ept_program, "demo", demo], check=True, stdout=subprocess.DEVNULL)
        self.show(os.path.join(demo, "flag.html"), "frame=0")
        files = sorted(name for name in os.listdir(os.path.join(demo, "cache")) if name.endswith(".ept"))
        self.assertEqual(self.browser.evaluate("eptView.frameCount"), len(files))
        for index in (0, 1, 2, len(files) // 2, len(files) - 1):
            with open(os.path.join(demo, "cache", files[index]), "rb") as file:
                data = file.read()
            (count,) = struct.unpack_from("<i", data)
            expected = list(struct.unpack_from(f"<{3 * count}f", data, 4))
            # Whole frames play one file each, exactly; the blend's weight 0 turns -0 into +0, which
            # compares equal.
            self.assertEqual(self.browser.evaluate(f"eptView.points({index})"), expected, files[index])

    def test_points_without_faces_show_as_dots(self):
        dots = write_page(self.folder.name, "dots.html", "--points", "1200", "--frames", "2", "--faces", "0")
        shown = sum(differs(pixel, BACKGROUND) for pixel in self.show(dots, "frame=0"))
        self.assertGreater(shown, 1000, "points without faces show nothing")
        self.assertTrue(self.browser.evaluate("document.getElementById('edges').disabled"))

    def test_two_frames_give_two_pictures(self):
        first = self.show(self.page, "frame=3")
        second = self.show(self.page, "frame=15")
        self.assertEqual(self.browser.evaluate("eptView.frame"), 15)
        changed = sum(differs(a, b) for a, b in zip(first, second))
        self.assertGreater(changed, len(first) // 100, "frames 3 and 15 look the same")
        # A new fragment in the open page, as a person types it into the address.
        self.browser.evaluate("location.hash = 'frame=3'")
        self.browser.wait_until("eptView.frame === 3")
        self.browser.settle()
        again = chromium.pixels(self.browser.screenshot(), TOP, BOTTOM)
        self.assertEqual(sum(differs(a, b) for a, b in zip(first, again)), 0, "frame 3 drew differently")

    def test_a_frame_between_shown_frames_shows_the_one_before_it(self):
        # Frames 0, 4, 8, ..., 20: frame 7 is what the document shows from 4 on; before the first
        # and after the last, the nearest end.
        for wanted, shown in [(7, 4), (8, 8), (-5, 0), (99, 20)]:
            self.show(self.stepped, f"frame={wanted}")
            self.assertEqual(self.browser.evaluate("eptView.frame"), shown, f"#frame={wanted}")

    def test_plays_from_the_start_when_no_frame_is_chosen(self):
        self.browser.open(chromium.page_url(self.page))
        self.assertTrue(self.browser.evaluate("eptView.playing"))
        first = self.browser.evaluate("eptView.frame")
        self.browser.wait_until(f"eptView.frame !== {first}", timeout=10)
        self.browser.evaluate("document.getElementById('play').click()")
        self.assertFalse(self.browser.evaluate("eptView.playing"))
        self.assertEqual(self.browser.errors, [])

    def test_keys_step_frames_and_a_single_frame_does_not_play(self):
        self.show(self.stepped, "frame=4")
        press = "window.dispatchEvent(new KeyboardEvent('keydown', {key: '%s'})), eptView.frame"
        self.assertEqual(self.browser.evaluate(press % "ArrowRight"), 8)
        self.assertEqual(self.browser.evaluate(press % "ArrowLeft"), 4)
        self.assertEqual(self.browser.evaluate(press % "ArrowLeft"), 0)
        self.assertEqual(self.browser.evaluate(press % "ArrowLeft"), 20, "round to the last frame")
        self.browser.evaluate(press % " ")
        self.assertTrue(self.browser.evaluate("eptView.playing"))

        single = write_page(self.folder.name, "single.html", "--points", "100", "--frames", "1")
        self.browser.open(chromium.page_url(single))
        self.assertEqual(self.browser.evaluate(
            "[eptView.playing, document.getElementById('play').disabled, eptView.frame]"), [False, True, 0])
        self.assertEqual(self.browser.errors, [])


def main():
    global sample_program, ept_program
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sample_program, ept_program = sys.argv[1:3]
    executable = chromium.find_chromium()
    if not executable:
        print("skipped: no chromium found (scripts/install-browser.sh installs it)")
        sys.exit(77)
    ViewPageInBrowser.executable = executable
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
