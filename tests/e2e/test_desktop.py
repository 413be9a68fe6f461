"""The everyday paths, as a user takes them through a real X server.

Run by tests/e2e/run.sh, once on bare X and once under openbox (XH_E2E_WM=openbox); the release
executable is XH_E2E_PROGRAM. One world a process: the accessibility library keeps the first
session bus it meets.
"""

import os
import sqlite3
import subprocess
import time
import unittest

from world import MAIN_TITLE, Program, World, extents, layout, states, text_of, wait_for

from gi.repository import Atspi, GLib  # noqa: E402 (after world, which names the version)

PROGRAM = os.environ.get("XH_E2E_PROGRAM", "build/xhtimer")
WINDOW_MANAGER = os.environ.get("XH_E2E_WM", "none") == "openbox"

REMINDER_TITLE = "云屏溪禾电脑科技-提醒窗口"
LOG_TITLE = "云屏溪禾电脑科技-更新日记"
ABOUT_TITLE = "云屏溪禾电脑科技-关于我们"
NAME_BOX = "宝宝，请给任务取个名称吧！"
RENAME_BOX = "宝宝，任务名称要修改吗！"
CONFIRM_BOX = "告警 :在次确认！"
SUCCESS_BOX = "提示：亲爱的，操作成功啦！"

# leixing, name, 年, 月, 日, 点, 分, 秒, 任务, 星期, 内容
TASKS = [
    (1, "alpha", 2030, 1, 2, 3, 4, 5, 1, None, ""),
    (3, "beta", None, None, None, 0, 0, 30, 4, None, "hello"),
    (2, "gamma", None, None, None, 8, 0, 0, 2, "2|6", ""),
]


class Desktop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.world = World(WINDOW_MANAGER).start()

    @classmethod
    def tearDownClass(cls):
        cls.world.stop()

    def start(self, tasks=()):
        self.program = Program(self.world, PROGRAM, tasks).start()
        self.addCleanup(self.program.stop)
        return self.program

    # --- what the user sees ---------------------------------------------------------------
    def names_in_database(self):
        with sqlite3.connect(self.program.database) as db:
            return [row[0] for row in db.execute("SELECT name FROM renwu ORDER BY id")]

    def is_open(self, window):
        return any(w.id == window.id for w in self.program.windows())

    def wait_closed(self, window, timeout=5.0, what="the window to close"):
        wait_for(lambda: not self.is_open(window), timeout, what)

    def opened_by(self, action, title, timeout=5.0):
        """Runs action and returns the program's window that it opens, which must have title."""
        known = {w.id for w in self.program.windows()}
        action()
        window = self.program.new_window(known, timeout, f'the window "{title}"')
        self.assertEqual(self.world.title(window), title)
        return window

    def assert_owned_by_main(self, window):
        self.assertEqual(self.world.transient_for(window), self.program.main.id,
                         f'"{self.world.title(window)}" is not transient for the main window')

    def assert_takes_focus(self, window):
        title = self.world.title(window)
        wait_for(lambda: self.world.has_focus(window), 3, f'the keyboard focus in "{title}"')

    def main_button(self, name):
        return self.program.find("push button", name)

    def shown_action(self):
        return self.program.find_all("combo box")[-1].get_name()

    def reminder_text_shown(self):
        """Whether the reminder text box of the main window is shown."""
        x, y, _, _ = self.world.rect(self.program.main)
        for text in self.program.find_all("text"):
            ex, ey, ew, eh = extents(text)
            if (ex - x, ey - y) in ((38, 286), (39, 287)) or (ew, eh) == (242, 40):
                return "showing" in states(text)
        return False

    def list_popup(self):
        popups = self.world.popups(self.program.pid)
        return popups[0] if popups else None

    def main_pixels(self):
        return self.world.pixels(self.world.rect(self.program.main))

    def changed_outside(self, before, box, *controls):
        """How many pixels of the main window differ from before, outside `box` and the
        controls named."""
        after = self.main_pixels()
        mx, my, mw, mh = self.world.rect(self.program.main)
        left_out = [self.world.rect(box)] + [
            (mx + x, my + y, w, h) for x, y, w, h in (layout("main")[c] for c in controls)]
        changed = 0
        for row in range(mh):
            for column in range(mw):
                if any(x <= mx + column < x + w and y <= my + row < y + h
                       for x, y, w, h in left_out):
                    continue
                i = (row * mw + column) * 4
                changed += before[i:i + 3] != after[i:i + 3]
        return changed

    def open_list(self):
        self.program.click_control("按钮_任务列表")
        wait_for(lambda: self.world.rect(self.program.main)[2] == 450, 3, "the list shown")
        wait_for(lambda: self.program.find("table cell"), 3, "the list's rows")

    def click_row(self, name):
        cell = wait_for(lambda: self.program.find("table cell", name), 3, f"the row {name}")
        x, y, w, h = extents(cell)
        self.world.click(x + w // 2, y + h // 2)
        time.sleep(0.2)

    def click_accessible(self, accessible):
        x, y, w, h = extents(accessible)
        self.world.click(x + w // 2, y + h // 2)

    def set_chooser(self, control, text):
        self.program.click_control(control, dx=12)
        self.world.key("ctrl+a")
        self.world.type(text)

    def wait_success_box_gone(self):
        box = wait_for(lambda: self.program.window(SUCCESS_BOX), 5, "the success box")
        self.wait_closed(box, 5, "the success box to close by itself")

    # --- the action chooser ---------------------------------------------------------------
    def pick_from_open_list(self, item):
        popup = wait_for(self.list_popup, 2, "the drop-down list open")
        entry = wait_for(lambda: self.program.find("list item", item,
                                                   within=self.program.find_all("combo box")[-1]),
                         2, f"the item {item}")
        x, y, w, h = extents(entry)
        px, py, pw, ph = self.world.rect(popup)
        self.assertTrue(px <= x + w // 2 < px + pw and py <= y + h // 2 < py + ph,
                        f"the item {item} lies outside the open list")
        self.world.click(x + w // 2, y + h // 2)
        wait_for(lambda: not self.list_popup(), 2, "the list to close after the pick")

    def test_action_picked_by_a_click_on_the_field(self):
        self.start()
        self.program.click_control("组合框_任务列表", dx=20)
        time.sleep(0.5)
        self.assertIsNotNone(self.list_popup(), "a click on the field left no list open")
        self.pick_from_open_list("提醒")
        self.assertEqual(self.shown_action(), "提醒")
        wait_for(self.reminder_text_shown, 2, "the reminder text box shown after picking 提醒")

        # Escape and a click outside close the list with no pick.
        self.program.click_control("组合框_任务列表", dx=20)
        wait_for(self.list_popup, 2, "the list open again")
        self.world.key("Escape")
        wait_for(lambda: not self.list_popup(), 2, "Escape to close the list")
        self.program.click_control("组合框_任务列表", dx=20)
        wait_for(self.list_popup, 2, "the list open again")
        self.program.click_control("标签_提示")
        wait_for(lambda: not self.list_popup(), 2, "a click outside to close the list")
        self.assertEqual(self.shown_action(), "提醒")
        self.assertTrue(self.reminder_text_shown())

    def test_action_picked_by_the_arrow_and_by_keys(self):
        self.start()
        self.program.click_control("组合框_任务列表", dx=72)
        time.sleep(0.5)
        self.assertIsNotNone(self.list_popup(), "a click on the arrow left no list open")
        self.pick_from_open_list("提醒")
        wait_for(self.reminder_text_shown, 2, "the reminder text box after picking 提醒")

        # The focus is on the chooser now: Up opens its list, the keys pick in it.
        self.world.key("Up")
        wait_for(self.list_popup, 2, "Up to open the list")
        self.world.key("Up", "Return")
        wait_for(lambda: not self.list_popup(), 2, "Return to pick and close")
        self.assertEqual(self.shown_action(), "睡眠")
        wait_for(lambda: not self.reminder_text_shown(), 2, "the reminder text box hidden")

    def test_an_assistive_tool_cannot_write_into_a_pick_only_chooser(self):
        from gi.repository import Atspi
        self.start()
        chooser = self.program.find_all("combo box")[-1]
        field = self.program.find("text", within=chooser)
        self.assertIn("read-only", states(field))
        for written in ("提醒", ""):
            Atspi.EditableText.set_text_contents(field, written)
            time.sleep(0.2)
            self.assertEqual(text_of(field), "关机", f"the write of {written!r} was taken")
        self.program.click_control("组合框_任务列表", dx=20)  # the focus in the box
        self.world.key("Escape", "Tab")  # and out of it again
        time.sleep(0.3)
        self.assertFalse(self.reminder_text_shown(), "a stray pick showed the reminder text")
        self.assertEqual(self.shown_action(), "关机")

    # --- adding, changing and deleting ----------------------------------------------------
    def test_three_tasks_added_in_a_row_with_typed_names(self):
        self.start()
        names = ["first", "second task", "third"]
        for name in names:
            box = self.opened_by(lambda: self.program.click_control("按钮_新建"), NAME_BOX)
            self.assert_owned_by_main(box)
            self.assert_takes_focus(box)
            self.world.type(name)
            self.world.key("Return")
            self.wait_closed(box, 3, "Return to submit the name box")
            self.wait_success_box_gone()
            # The focus goes back to the control that had it.
            wait_for(lambda: self.world.has_focus(self.program.main), 3,
                     "the focus back in the main window")
            wait_for(lambda: "focused" in states(self.main_button("新建")), 3,
                     "the focus back on 新建")
        self.assertEqual(self.names_in_database(), names)

    def test_a_task_changed_through_the_list(self):
        self.start(TASKS)
        self.open_list()
        self.click_row("alpha")
        box = self.opened_by(lambda: self.program.click_control("按钮_修改"), RENAME_BOX)
        self.assert_owned_by_main(box)
        self.assert_takes_focus(box)
        field = self.program.find("text", within=self.program.accessible_window(RENAME_BOX))
        self.assertEqual(text_of(field), "alpha", "the name box offers the task's name")
        self.world.type("delta")  # the offered name is selected, so typing replaces it
        self.world.key("Return")
        self.wait_closed(box, 3, "Return to submit the name box")
        self.wait_success_box_gone()
        self.assertEqual(self.names_in_database(), ["delta", "beta", "gamma"])

    def test_a_task_deleted_after_the_confirmation_by_return_and_by_mouse(self):
        self.start(TASKS)
        self.open_list()
        self.click_row("alpha")
        box = self.opened_by(lambda: self.program.click_control("按钮_任务列表1"), CONFIRM_BOX)
        self.assert_owned_by_main(box)
        self.assert_takes_focus(box)
        self.world.key("Return")
        self.wait_closed(box, 3, "Return to press 确定")
        self.wait_success_box_gone()
        self.assertEqual(self.names_in_database(), ["beta", "gamma"])

        self.click_row("gamma")
        box = self.opened_by(lambda: self.program.click_control("按钮_任务列表1"), CONFIRM_BOX)
        self.click_accessible(self.program.find("push button", "确定",
                                                within=self.program.accessible_window(CONFIRM_BOX)))
        self.wait_closed(box, 3, "a click on 确定")
        self.wait_success_box_gone()
        self.assertEqual(self.names_in_database(), ["beta"])

    def test_a_box_keeps_its_owner_looking_as_it_was_and_offers_only_close(self):
        self.start(TASKS)
        self.open_list()
        self.click_row("alpha")
        self.world.move(*self.program.control_center(self.program.main, "main", "按钮_任务列表1"))
        time.sleep(0.3)
        before = self.main_pixels()
        box = self.opened_by(lambda: self.world.click(), CONFIRM_BOX)
        self.assert_takes_focus(box)
        time.sleep(0.3)
        # The list's current row is drawn as the focus shows it, which an inactive window
        # does not; everything else looks as it did.
        self.assertEqual(self.changed_outside(before, box, "超级列表框EX1"), 0,
                         "pixels of the main window changed while the box is open")

        frame_buttons = {b.get_name() for b in self.program.find_all(
            "push button", within=self.program.accessible_window(CONFIRM_BOX))
            if "showing" in states(b)}
        self.assertEqual(frame_buttons & {"最小化", "最大化", "关闭"}, {"关闭"})

        # Blocked: a click on the main window's 删 does nothing, the box stays in front.
        self.program.click_control("按钮_任务列表1")
        time.sleep(0.3)
        self.assertEqual(len([w for w in self.program.windows()
                              if self.world.title(w) == CONFIRM_BOX]), 1)
        self.assert_takes_focus(box)

        # Closed by its frame's close button: no deletion.
        close = self.program.find("push button", "关闭",
                                  within=self.program.accessible_window(CONFIRM_BOX))
        self.click_accessible(close)
        self.wait_closed(box, 3, "the frame's close button to close the box")
        time.sleep(0.3)
        self.assertIsNone(self.program.window(SUCCESS_BOX))
        self.assertEqual(self.names_in_database(), ["alpha", "beta", "gamma"])

    # --- the countdown --------------------------------------------------------------------
    def test_a_reminder_countdown_started_shown_and_stopped(self):
        self.start()
        self.program.click_control("单选框_小时任务")
        for chooser, text in (("组合框_点", "0"), ("组合框_分", "0"), ("组合框_秒", "9")):
            self.set_chooser(chooser, text)
        self.program.click_control("组合框_任务列表", dx=72)
        self.pick_from_open_list("提醒")
        wait_for(self.reminder_text_shown, 2, "the reminder text box")
        self.program.click_control("编辑框_内容")
        self.world.type("time to stretch")

        def start_countdown():
            self.program.click_control("按钮_执行")
            wait_for(lambda: self.main_button("停止"), 2, "the caption 停止")

        # Started and stopped by hand before its end: no reminder. Left running, this one would
        # remind about two seconds after its start, well inside the wait.
        self.set_chooser("组合框_秒", "4")
        start_countdown()
        self.program.click_control("按钮_执行")
        wait_for(lambda: self.main_button("执行"), 2, "the caption 执行 after the stop")
        time.sleep(3)
        self.assertIsNone(self.program.window(REMINDER_TITLE))

        # Started again and run to its end.
        self.set_chooser("组合框_秒", "3")
        reminder = self.opened_by(start_countdown, REMINDER_TITLE, 6)
        self.assert_owned_by_main(reminder)
        text = self.program.accessible_window(REMINDER_TITLE)
        wait_for(lambda: self.program.find("label", "time to stretch", within=text), 2,
                 "the reminder's text")
        wait_for(lambda: self.main_button("执行"), 3, "the caption 执行 after the end")
        self.assertEqual([c for c in self.world.logind_calls()
                          if c in ("PowerOff", "Reboot", "Suspend")], [])
        self.click_accessible(self.program.find("push button", "关闭", within=text))
        self.wait_closed(reminder, 3, "the reminder's close button")

    # --- the update log and the about window ----------------------------------------------
    def test_update_log_and_about_window_open_and_close(self):
        self.start()
        log = self.opened_by(lambda: self.program.click_control("按钮EX2"), LOG_TITLE)
        self.assert_owned_by_main(log)
        self.click_accessible(self.program.find(
            "push button", "关闭", within=self.program.accessible_window(LOG_TITLE)))
        self.wait_closed(log, 3, "the update log's close button")

        about = self.opened_by(lambda: self.program.click_control("按钮EX3"), ABOUT_TITLE)
        self.assert_owned_by_main(about)
        self.assert_takes_focus(about)
        self.program.click_control("按钮EX2", window=about, layout_name="about")
        self.wait_closed(about, 3, "关闭 to close the about window")
        wait_for(lambda: self.world.has_focus(self.program.main), 3,
                 "the focus back in the main window")
        wait_for(lambda: "focused" in states(self.main_button("关于")), 3,
                 "the focus back on 关于")

    def test_a_click_on_the_blocked_main_window_brings_the_about_window_forward(self):
        self.start()
        about = self.opened_by(lambda: self.program.click_control("按钮EX3"), ABOUT_TITLE)
        self.assert_takes_focus(about)
        before = self.main_pixels()
        for control in ("按钮_执行", "图片框EX1"):
            self.program.click_control(control)
            time.sleep(0.4)
            stack = self.world.stacking()
            self.assertGreater(self.stack_index(stack, about), self.stack_index(stack, None),
                               "the about window fell behind the main window")
            self.assert_takes_focus(about)
        self.assertIsNotNone(self.main_button("执行"), "the click went through")
        self.assertEqual(self.changed_outside(before, about), 0)
        # A window manager's close of the blocked window is refused.
        self.world.request_close(self.program.main)
        time.sleep(0.3)
        self.assertTrue(self.is_open(self.program.main) and self.is_open(about))
        self.program.click_control("按钮EX2", window=about, layout_name="about")
        # Unblocked as soon as its modal has gone, it takes the very next close, sent the
        # moment the about window leaves the screen.
        deadline = time.monotonic() + 3
        while self.is_open(about):
            self.assertLess(time.monotonic(), deadline, "关闭 left the about window open")
        self.world.request_close(self.program.main)
        try:
            self.program.process.wait(5)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end when its main window was closed")

    # --- a blocked window takes nothing from any path ---------------------------------------
    def assistive_press(self, accessible):
        """An assistive tool's press: the control's first action."""
        try:
            return Atspi.Action.do_action(accessible, 0)
        except GLib.Error:
            return False

    def outside_view(self):
        """What a user and the database see of the program, from outside."""
        main = self.program.accessible_window(MAIN_TITLE)
        texts = [text_of(t) for t in self.program.find_all("text", within=main)]
        checked = sorted(b.get_name() for role in ("check box", "radio button")
                         for b in self.program.find_all(role, within=main)
                         if "checked" in states(b))
        return {"windows": sorted(self.world.title(w) for w in self.program.windows()),
                "popup": self.list_popup() is not None,
                "buttons": sorted(b.get_name() for b in self.program.find_all(
                    "push button", within=main)),
                "texts": texts, "checked": checked, "tasks": self.names_in_database(),
                "main": self.world.rect(self.program.main)}

    def every_assistive_way_in(self):
        """Presses every control of the main window, writes into each of its fields and
        selects rows of its list, as an assistive tool can."""
        main = self.program.accessible_window(MAIN_TITLE)
        for role in ("push button", "radio button", "check box", "combo box"):
            for control in self.program.find_all(role, within=main):
                self.assistive_press(control)
        for field in self.program.find_all("text", within=main):
            try:
                Atspi.EditableText.set_text_contents(field, "7")
            except GLib.Error:
                pass
        table = self.program.find("table", within=main) or self.program.find("tree table",
                                                                             within=main)
        if table is not None:
            for row in (0, 1):
                try:
                    Atspi.Table.add_row_selection(table, row)
                except GLib.Error:
                    pass
        time.sleep(0.6)

    def test_assistive_tools_cannot_act_on_a_blocked_window(self):
        self.start(TASKS)
        self.open_list()
        self.click_row("alpha")
        blockers = (
            ("the about window", lambda: self.program.click_control("按钮EX3"), ABOUT_TITLE),
            ("the name box", lambda: self.program.click_control("按钮_新建"), NAME_BOX),
            # The name box's task reloaded the list, which took the selection away.
            ("the confirmation", lambda: (self.click_row("alpha"),
                                          self.program.click_control("按钮_任务列表1")),
             CONFIRM_BOX),
        )
        for what, open_it, title in blockers:
            with self.subTest(what):
                blocker = self.opened_by(open_it, title)
                self.assert_takes_focus(blocker)
                before = self.outside_view()
                self.every_assistive_way_in()
                self.assertEqual(self.outside_view(), before,
                                 f"an assistive tool changed the main window under {what}")
                # A screen reader hears that the controls cannot be used now.
                for name in ("新建", "执行", "G"):
                    self.assertNotIn("enabled", states(self.main_button(name)), name)
                self.assert_takes_focus(blocker)
                if title == ABOUT_TITLE:
                    self.program.click_control("按钮EX2", window=blocker, layout_name="about")
                elif title == NAME_BOX:
                    self.world.type("only")
                    self.world.key("Return")
                else:
                    self.world.key("Escape")
                self.wait_closed(blocker, 3, f"{what} to close")
                if title == NAME_BOX:
                    self.wait_success_box_gone()
        self.assertEqual(self.names_in_database(), ["alpha", "beta", "gamma", "only"])
        # Unblocked, the same press acts.
        wait_for(lambda: "enabled" in states(self.main_button("G")), 3, "G enabled again")
        self.opened_by(lambda: self.assistive_press(self.main_button("G")), LOG_TITLE)

    # --- the focus when a window closes ---------------------------------------------------
    def test_the_focus_goes_to_the_open_modal_or_the_owner_when_a_window_closes(self):
        self.start()

        def open_log_and_focus_it():
            log = self.opened_by(lambda: self.program.click_control("按钮EX2"), LOG_TITLE)
            # Where the log has the keyboard (a click on its text), its close takes it away.
            self.program.click_control("标签EX1", window=log, layout_name="update_log")
            self.assert_takes_focus(log)
            return log

        # No modal open: back to the main window, on the control that had it.
        log = open_log_and_focus_it()
        self.click_accessible(self.program.find(
            "push button", "关闭", within=self.program.accessible_window(LOG_TITLE)))
        self.wait_closed(log, 3, "the update log's close button")
        self.assert_takes_focus(self.program.main)
        wait_for(lambda: "focused" in states(self.main_button("G")), 3, "the focus back on G")

        # The about window open on the main window: it gets the focus, whichever way the log
        # is closed.
        for close in ("its close button", "the window manager's close"):
            with self.subTest(close):
                log = self.opened_by(lambda: self.program.click_control("按钮EX2"), LOG_TITLE)
                about = self.opened_by(lambda: self.program.click_control("按钮EX3"),
                                       ABOUT_TITLE)
                self.assert_takes_focus(about)
                self.program.click_control("标签EX1", window=log, layout_name="update_log")
                self.assert_takes_focus(log)
                if close == "its close button":
                    self.click_accessible(self.program.find(
                        "push button", "关闭", within=self.program.accessible_window(LOG_TITLE)))
                else:
                    self.world.request_close(log)
                self.wait_closed(log, 3, f"the update log closed by {close}")
                self.assert_takes_focus(about)
                self.program.click_control("按钮EX2", window=about, layout_name="about")
                self.wait_closed(about, 3, "关闭")
                self.assert_takes_focus(self.program.main)

    def stack_index(self, stack, window):
        """Where the window (None: the main window) stands in the stacking order."""
        target = window or self.program.main
        ids = {target.id}
        try:
            parent = target.query_tree().parent
            while parent and parent.id != self.world.root.id:
                ids.add(parent.id)
                parent = parent.query_tree().parent
        except Exception:
            pass
        for i, w in enumerate(stack):
            if w in ids:
                return i
        self.fail(f"{target.id:#x} is not in the stacking order")

    def test_every_shown_pixel_of_the_list_button_takes_a_click(self):
        self.start()
        x0, y0, width, _ = self.world.rect(self.program.main)
        left, top, w, h = layout("main")["按钮_任务列表"]
        self.assertEqual(left + w, width, "the button ends at the narrow window's edge")
        y = y0 + top + h // 2
        # Its outline is drawn on its last column as on its first.
        self.assertEqual(self.world.pixel(x0 + left + w - 1, y), self.world.pixel(x0 + left, y))
        for column in (left, left + w // 2, left + w - 2, left + w - 1):
            self.world.click(x0 + column, y)
            wait_for(lambda: self.world.rect(self.program.main)[2] == 450, 2,
                     f"a click at x {column} to show the list")
            self.world.click(x0 + column, y)
            wait_for(lambda: self.world.rect(self.program.main)[2] == 320, 2,
                     f"a click at x {column} to hide the list")
            time.sleep(0.5)  # no double click

    # --- the list part --------------------------------------------------------------------
    def test_the_first_frame_at_the_new_width_shows_the_list_part(self):
        self.start(TASKS)
        from Xlib import X, display as xdisplay
        # A second connection hears of the new size as soon as the server has made it, and
        # takes the picture of the list part then, before the program could have painted it.
        watcher = xdisplay.Display(self.world.env["DISPLAY"])
        self.addCleanup(watcher.close)
        main = watcher.create_resource_object("window", self.program.main.id)
        main.change_attributes(event_mask=X.StructureNotifyMask)
        watcher.sync()
        root = watcher.screen().root
        x0, y0, _, _ = self.world.rect(self.program.main)
        list_part = (x0 + 320, y0, 130, 465)
        button = self.program.control_center(self.program.main, "main", "按钮_任务列表")
        for attempt in range(6):
            self.world.click(*button)
            while True:
                event = watcher.next_event()
                if event.type == X.ConfigureNotify and event.width == 450:
                    first = root.get_image(*list_part, X.ZPixmap, 0xFFFFFFFF).data
                    break
            time.sleep(0.3)
            painted = self.world.pixels(list_part)
            differing = sum(first[i:i + 3] != painted[i:i + 3] for i in range(0, len(first), 4))
            self.assertEqual(differing, 0, f"attempt {attempt}: the first frame at 450 differs "
                             "from the painted list part")
            self.world.click(*button)
            wait_for(lambda: self.world.rect(self.program.main)[2] == 320, 3, "narrowed")
            while watcher.pending_events():
                watcher.next_event()


if __name__ == "__main__":
    unittest.main()
