"""A private world for the program, as a user's desktop would hold it, and a user's hands.

One World is an X server of its own (Xvfb), optionally a window manager (openbox), a session
bus with the accessibility bus on it, a system bus of its own where only dbusmock's logind
answers, and a temporary HOME with a desktop folder. In it, Program runs the release executable
from a program folder of its own with a task database made by tools/make-task-db. Everything is
observed from outside: X windows and their properties, the input focus, pixels, the AT-SPI
tree, the database file and the mock's record of calls; input is XTest's (the keys and typed
text through xdotool).
"""

import json
import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

import dbus
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
from Xlib import X, Xatom, display as xdisplay, error as xerror  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MAKE_TASK_DB = os.path.join(SOURCE, "tools", "make-task-db")
LAYOUTS = os.path.join(SOURCE, "resources", "layouts")
MAIN_TITLE = "云屏溪禾定时关机 V1.0"


def wait_for(predicate, timeout=5.0, what="the condition"):
    """Polls until predicate() gives a true value, and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {timeout} s for {what}")
        time.sleep(0.02)


def layout(name):
    """The control places of one window's layout file: name -> (left, top, width, height)."""
    with open(os.path.join(LAYOUTS, name + ".json"), encoding="utf-8") as f:
        data = json.load(f)
    return {c["name"]: tuple(c["rect"]) for c in data["controls"]}


class World:
    def __init__(self, window_manager=False):
        self.window_manager = window_manager
        self.dir = tempfile.mkdtemp(prefix="xh-e2e-")
        self.home = os.path.join(self.dir, "home")
        self.desktop = os.path.join(self.home, "Desktop")
        self.runtime = os.path.join(self.dir, "run")
        os.makedirs(self.desktop)
        os.makedirs(self.runtime, mode=0o700)
        self._processes = []
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "LC_ALL": "C.UTF-8",
            "SDL_AUDIODRIVER": "dummy",
            # A name that no bus answers until the private system bus is up.
            "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(self.dir, "no-bus"),
        }

    # --- starting and stopping ------------------------------------------------------------
    def _spawn(self, argv, log=None, **kwargs):
        """Starts a process of the world, in a session of its own; `log` names the file in the
        world's folder that takes its standard error."""
        errors = open(os.path.join(self.dir, log + ".log"), "ab") if log else None
        try:
            process = subprocess.Popen(argv, env=kwargs.pop("env", self.env),
                                       start_new_session=True, stderr=errors, **kwargs)
        finally:
            if errors:
                errors.close()
        self._processes.append(process)
        return process

    def start(self):
        try:
            self._start_x()
            self._start_session_bus()
            self._start_system_bus()
            if self.window_manager:
                self._start_window_manager()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_x(self):
        read, write = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                     "-nolisten", "tcp"], log="xvfb", pass_fds=(write,),
                    stdout=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.x = xdisplay.Display(self.env["DISPLAY"])
        self.root = self.x.screen().root
        self.atoms = {}

    def _bus(self, config_type):
        config = os.path.join(self.dir, config_type + "-bus.conf")
        socket_dir = os.path.join(self.dir, config_type + "-bus")
        os.mkdir(socket_dir)
        # The session bus starts the accessibility bus when it is first asked for it.
        services = "<standard_session_servicedirs/>" if config_type == "session" else ""
        with open(config, "w") as f:
            f.write(f"""<busconfig><type>session</type><listen>unix:dir={socket_dir}</listen>
<auth>EXTERNAL</auth>{services}<policy context="default"><allow send_destination="*"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>""")
        daemon = self._spawn(["dbus-daemon", "--config-file=" + config, "--nofork",
                              "--print-address=1"], log=config_type + "-bus",
                             stdout=subprocess.PIPE)
        address = daemon.stdout.readline().decode().strip()
        if not address.startswith("unix:path=" + socket_dir):
            raise RuntimeError(f"the {config_type} bus gave no private address: {address!r}")
        return address

    def _start_session_bus(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._bus("session")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=20)
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def _start_system_bus(self):
        address = self._bus("system")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        mock_env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=address)
        self.logind = self._spawn(["/usr/bin/python3", "-m", "dbusmock", "--template", "logind"],
                                  log="logind", env=mock_env, stdout=subprocess.DEVNULL)
        self.system_bus = dbus.bus.BusConnection(address)
        wait_for(lambda: self.system_bus.name_has_owner("org.freedesktop.login1"), 20,
                 "the mock logind on the private system bus")

    def _start_window_manager(self):
        self._spawn(["openbox", "--sm-disable"], log="openbox", stdout=subprocess.DEVNULL)
        wait_for(lambda: self._property(self.root, "_NET_SUPPORTING_WM_CHECK"), 10,
                 "openbox to manage the screen")

    def stop(self):
        for process in reversed(self._processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self._processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            if process.stdout:
                process.stdout.close()
        self._processes.clear()
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- the mock logind ------------------------------------------------------------------
    def logind_calls(self):
        mock = self.system_bus.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
        return [str(call[1]) for call in mock.GetCalls(dbus_interface="org.freedesktop.DBus.Mock")]

    # --- X ---------------------------------------------------------------------------------
    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.x.intern_atom(name)
        return self.atoms[name]

    def _property(self, window, name, kind=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None
        return reply.value if reply else None

    def title(self, window):
        value = self._property(window, "_NET_WM_NAME")
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else None

    def pid(self, window):
        value = self._property(window, "_NET_WM_PID", Xatom.CARDINAL)
        return int(value[0]) if value is not None and len(value) else None

    def transient_for(self, window):
        value = self._property(window, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        return int(value[0]) if value is not None and len(value) else None

    def _tree(self, window):
        try:
            children = window.query_tree().children
        except xerror.XError:
            return
        for child in children:
            yield child
            yield from self._tree(child)

    def windows(self, pid):
        """The program's viewable top-level windows with a title, bottom to top on bare X."""
        found = []
        for w in self._tree(self.root):
            try:
                attributes = w.get_attributes()
            except xerror.XError:
                continue
            if attributes.map_state != X.IsViewable or attributes.override_redirect:
                continue
            if self.pid(w) == pid and self.title(w):
                found.append(w)
        return found

    def popups(self, pid):
        """Viewable override-redirect windows of the program (drop-down lists)."""
        found = []
        for w in self.root.query_tree().children:
            try:
                attributes = w.get_attributes()
            except xerror.XError:
                continue
            if attributes.map_state == X.IsViewable and attributes.override_redirect:
                if self.pid(w) in (pid, None) and w.get_geometry().width > 4:
                    found.append(w)
        return found

    def rect(self, window):
        """Left, top, width and height of a window on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)

    def focus(self):
        """The window that has the keyboard focus: its id, or 0 for none, 1 for pointer root."""
        focus = self.x.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def has_focus(self, window):
        """Whether the focus is on window or inside it."""
        focus = self.focus()
        if focus in (0, 1):
            return False
        if focus == window.id:
            return True
        return any(w.id == focus for w in self._tree(window))

    def stacking(self):
        """Client windows, bottom to top: the window manager's list, or the server's order."""
        value = self._property(self.root, "_NET_CLIENT_LIST_STACKING", Xatom.WINDOW)
        if value is not None:
            return [int(v) for v in value]
        return [w.id for w in self.root.query_tree().children]

    def pixels(self, rect):
        x, y, w, h = rect
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def pixel(self, x, y):
        data = self.pixels((x, y, 1, 1))
        return (data[2], data[1], data[0])

    def request_close(self, window):
        """What a window manager's close does: WM_DELETE_WINDOW to the window."""
        from Xlib.protocol import event
        message = event.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.x.sync()

    # --- hands ----------------------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def move(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def press(self, x, y):
        self.move(x, y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        self.x.sync()

    def release(self):
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()

    def click(self, x=None, y=None):
        """A press and a release in place, where the pointer is when no place is given."""
        if x is None:
            xtest.fake_input(self.x, X.ButtonPress, 1)
            self.x.sync()
        else:
            self.press(x, y)
        time.sleep(0.05)
        self.release()

    def key(self, *keys):
        self.xdotool("key", "--delay", 30, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)


class Program:
    """The release executable in a program folder of its own, with an empty task table."""

    def __init__(self, world, executable, tasks=()):
        self.world = world
        self.folder = tempfile.mkdtemp(prefix="prog-", dir=world.dir)
        shutil.copy2(executable, os.path.join(self.folder, "xhtimer"))
        subprocess.run([MAKE_TASK_DB, self.folder], check=True, stdout=subprocess.DEVNULL)
        self.database = os.path.join(self.folder, "XHdate.dll")
        if tasks:
            with sqlite3.connect(self.database) as db:
                db.executemany('INSERT INTO renwu (leixing, name, "年", "月", "日", "点", "分",'
                               ' "秒", "任务", "星期", "内容") VALUES (?,?,?,?,?,?,?,?,?,?,?)',
                               tasks)
        self.process = None

    def start(self):
        self.process = self.world._spawn([os.path.join(self.folder, "xhtimer")], log="program",
                                         cwd=self.folder, stdout=subprocess.DEVNULL)
        self.main = wait_for(lambda: self.window(MAIN_TITLE), 15, "the main window")
        self.app = wait_for(self._accessible_app, 15, "the program on the accessibility bus")
        # Shown at its narrow size, with its first frame painted.
        wait_for(lambda: self.world.rect(self.main)[2] == 320, 5, "the 320-wide main window")
        time.sleep(0.2)
        return self

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    @property
    def pid(self):
        return self.process.pid

    # --- windows --------------------------------------------------------------------------
    def windows(self):
        return self.world.windows(self.pid)

    def window(self, title):
        for w in self.windows():
            if self.world.title(w) == title:
                return w
        return None

    def new_window(self, known, timeout=5.0, what="a new window"):
        """Waits for a window of the program that is not among `known` (ids)."""
        def fresh():
            for w in self.windows():
                if w.id not in known:
                    return w
            return None
        return wait_for(fresh, timeout, what)

    def control_center(self, window, layout_name, control, dx=None, dy=None):
        """The screen point of a control of the layout, by default its middle."""
        left, top, width, height = layout(layout_name)[control]
        wx, wy, _, _ = self.world.rect(window)
        return (wx + left + (width // 2 if dx is None else dx),
                wy + top + (height // 2 if dy is None else dy))

    def click_control(self, control, window=None, layout_name="main", **offset):
        x, y = self.control_center(window or self.main, layout_name, control, **offset)
        self.world.click(x, y)

    # --- the accessibility tree -----------------------------------------------------------
    def _accessible_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    if app.get_child_count() > 0:
                        return app
            except gi.repository.GLib.Error:
                continue
        return None

    def accessible_window(self, title):
        for i in range(self.app.get_child_count()):
            w = self.app.get_child_at_index(i)
            if w is not None and w.get_name() == title:
                return w
        return None

    def find(self, role, name=None, within=None):
        """The first accessible of the role (and name) under `within` (the main window)."""
        found = self.find_all(role, name, within)
        return found[0] if found else None

    def find_all(self, role, name=None, within=None):
        start = within or self.accessible_window(MAIN_TITLE)
        found = []

        def walk(node, depth):
            if node is None or depth > 8:
                return
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is None:
                    continue
                child_role = child.get_role_name()
                if child_role == role and (name is None or child.get_name() == name):
                    found.append(child)
                # A chooser's list holds hundreds of items: walked only when they are sought.
                if child_role != "list" or role == "list item":
                    walk(child, depth + 1)

        walk(start, 0)
        return found


def states(accessible):
    state_set = accessible.get_state_set()
    return {s.value_nick for s in state_set.get_states()}


def text_of(accessible):
    return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))


def extents(accessible):
    e = accessible.get_extents(Atspi.CoordType.SCREEN)
    return (e.x, e.y, e.width, e.height)
