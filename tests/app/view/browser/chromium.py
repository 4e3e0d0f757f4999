"""Headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe), with
nothing but Python's standard library: load a page, read values from it, take screenshots, and
collect every console error, uncaught exception and network request the page makes.

As a program, it makes the README's screenshot and measures playback:
    chromium.py screenshot PAGE.html OUT.png [--frame N] [--size 960x600]
    chromium.py measure PAGE.html [--seconds S]
"""

import argparse
import base64
import fcntl
import json
import os
import pathlib
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def find_chromium():
    """The browser to drive: EPT_CHROMIUM, else chromium or chromium-browser on PATH; None if none."""
    chosen = os.environ.get("EPT_CHROMIUM")
    if chosen:
        return chosen if os.access(chosen, os.X_OK) else None
    return shutil.which("chromium") or shutil.which("chromium-browser")


def high_descriptor(fd):
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class PageError(Exception):
    pass


class Browser:
    """One headless browser with one page. Use as a context manager."""

    def __init__(self, executable, width=960, height=600):
        self.width, self.height = width, height
        self.profile = tempfile.TemporaryDirectory(prefix="ept-chromium-")
        flags = [
            "--headless", "--use-gl=swiftshader", "--enable-unsafe-swiftshader",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--disable-extensions", "--mute-audio", "--hide-scrollbars",
            f"--user-data-dir={self.profile.name}", f"--window-size={width},{height}",
            "--remote-debugging-pipe",
        ]
        # Chromium will not start as root with its sandbox on; nobody else loses it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        # Chromium reads the protocol on descriptor 3 and answers on 4. The pipes are first moved
        # above both, so that putting them in place overwrites neither.
        to_browser_read, self._to_browser = (high_descriptor(fd) for fd in os.pipe())
        self._from_browser, from_browser_write = (high_descriptor(fd) for fd in os.pipe())

        def pipes_as_3_and_4():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        # Python's own descriptors do not pass to the child, so only 3 and 4 are handed over.
        self.log_path = os.path.join(self.profile.name, "chromium.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [executable, *flags, "about:blank"], stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                preexec_fn=pipes_as_3_and_4, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.errors = []    # console errors and uncaught exceptions, as text
        self.requests = []  # every URL the page asked for
        self.session = None

    def __enter__(self):
        try:
            self._attach()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *failure):
        self.close()

    def log_tail(self, lines=30):
        """The last lines chromium printed, to tell why it failed."""
        try:
            with open(self.log_path, errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    def close(self):
        if self.process.poll() is None:
            try:
                self._send("Browser.close", {}, session=False)
            except Exception:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self.profile.cleanup()

    # --- the protocol ------------------------------------------------------------------------------

    def _send(self, method, params, session=True):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        return self._next_id

    def _receive(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise PageError("the browser did not answer in time")
            ready, _, _ = select.select([self._from_browser], [], [], 0.5)
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise PageError("the browser ended")
                self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        message = json.loads(raw)
        if "method" in message:
            self._note(message)
        return message

    def _note(self, event):
        self.events.append(event)
        method, params = event["method"], event.get("params", {})
        if method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            self.errors.append(f"uncaught: {text}")
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            words = [str(arg.get("value", arg.get("description", ""))) for arg in params["args"]]
            self.errors.append("console: " + " ".join(words))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append("log: " + params["entry"]["text"])
        elif method == "Network.requestWillBeSent":
            self.requests.append(params["request"]["url"])

    def call(self, method, params=None, timeout=60, session=True):
        wanted = self._send(method, params or {}, session)
        while True:
            message = self._receive(timeout)
            if message.get("id") == wanted:
                if "error" in message:
                    raise PageError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})

    def wait_for_event(self, method, seen, timeout=60):
        """The first event of `method` after the first `seen` events, waiting for it if need be."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events[seen:]:
                if event["method"] == method:
                    return event
            seen = len(self.events)
            self._receive(max(deadline - time.monotonic(), 0.1))

    def _attach(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        page = next(target for target in targets if target["type"] == "page")
        self.session = self.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(f"{domain}.enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})

    # --- pages -------------------------------------------------------------------------------------

    def evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page; a promise is awaited."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            raise PageError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def open(self, url, ready="window.eptView && window.eptView.ready", timeout=60):
        """Loads url as a new document, even when only its fragment differs from the page shown, and
        waits until `ready` is true in it."""
        # A change of fragment alone would only scroll the page shown: leave it first.
        for address in ("about:blank", url):
            seen = len(self.events)
            self.call("Page.navigate", {"url": address})
            self.wait_for_event("Page.loadEventFired", seen, timeout)
        self.wait_until(ready, timeout)

    def wait_until(self, condition, timeout=60):
        deadline = time.monotonic() + timeout
        while not self.evaluate(f"Boolean({condition})"):
            if self.errors:
                raise PageError("the page failed: " + "; ".join(self.errors))
            if time.monotonic() > deadline:
                raise PageError(f"timed out waiting for {condition}")
            time.sleep(0.05)

    def settle(self):
        """Waits until the page has drawn twice more, so that a screenshot shows what it last drew."""
        self.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])


# --- pictures --------------------------------------------------------------------------------------

def decode_png(png):
    """(width, height, rows): rows a list of bytes, 3 or 4 bytes a pixel (8-bit RGB or RGBA only)."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, data = 8, b""
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA PNG files without interlacing")
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    size = 4 if colour == 6 else 3
    raw = zlib.decompress(data)
    stride = width * size
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(size, stride):
                row[i] = (row[i] + row[i - size]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - size] if i >= size else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - size] if i >= size else 0
                b, c = previous[i], previous[i - size] if i >= size else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, size, rows


def pixels(png, top=0, bottom=None):
    """The RGB pixels of the rows from top to bottom, as a list of (r, g, b)."""
    width, height, size, rows = decode_png(png)
    chosen = []
    for row in rows[top:bottom if bottom is not None else height]:
        chosen.extend((row[i], row[i + 1], row[i + 2]) for i in range(0, width * size, size))
    return chosen


# --- the program -----------------------------------------------------------------------------------

def page_url(page, fragment=""):
    return pathlib.Path(page).resolve().as_uri() + (f"#{fragment}" if fragment else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    shot = commands.add_parser("screenshot", help="a PNG picture of a page showing one frame")
    shot.add_argument("page")
    shot.add_argument("output")
    shot.add_argument("--frame", type=int, default=0)
    shot.add_argument("--size", default="960x600")
    measure = commands.add_parser("measure", help="how fast a page plays every frame, by its own clock")
    measure.add_argument("page")
    measure.add_argument("--seconds", type=float, default=5, help="how long to watch it play")
    arguments = parser.parse_args()

    chromium = find_chromium()
    if not chromium:
        sys.exit("chromium.py: no chromium found (set EPT_CHROMIUM, or run scripts/install-browser.sh)")
    if arguments.command == "screenshot":
        width, height = (int(side) for side in arguments.size.split("x"))
        with Browser(chromium, width, height) as browser:
            browser.open(page_url(arguments.page, f"frame={arguments.frame}"))
            browser.settle()
            pathlib.Path(arguments.output).write_bytes(browser.screenshot())
            if browser.errors:
                sys.exit("chromium.py: the page reported: " + "; ".join(browser.errors))
        print(arguments.output)
    else:
        with Browser(chromium) as browser:
            for edges in ("1", "0"):
                browser.open(page_url(arguments.page, f"measure&edges={edges}"), timeout=300)
                browser.wait_until("window.eptView.measured", timeout=600)
                measured = browser.evaluate("window.eptView.measured")
                print(f"edges {'shown' if edges == '1' else 'hidden'}: every frame as fast as it draws: "
                      f"{measured['framesPerSecond']:.1f} frames per second "
                      f"({measured['frames']} frames of {measured['pointCount']} points in "
                      f"{measured['seconds']:.2f} s); first picture "
                      f"{browser.evaluate('eptView.readyAfter') / 1000:.2f} s after loading began")
                # Playing at the document's rate: how many of its frames a second make it to the screen.
                browser.open(page_url(arguments.page, f"edges={edges}"), timeout=300)
                browser.evaluate("eptView.playing || document.getElementById('play').click()")
                start = browser.evaluate("[performance.now(), eptView.shown]")
                time.sleep(arguments.seconds)
                end = browser.evaluate("[performance.now(), eptView.shown]")
                rate = browser.evaluate("JSON.parse(document.getElementById('ept-info').textContent).frameRate")
                shown = (end[1] - start[1]) / ((end[0] - start[0]) / 1000)
                print(f"edges {'shown' if edges == '1' else 'hidden'}: playing at {rate} fps: "
                      f"{shown:.1f} frames shown per second")
            if browser.errors:
                sys.exit("chromium.py: the page reported: " + "; ".join(browser.errors))


if __name__ == "__main__":
    main()
