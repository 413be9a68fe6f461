// Every control of every window against the tables of what the program must show: its kind,
// its place and size in its parent, its caption or content, its font and its state, as a user
// finds them once the window is loaded. The rows are written from those tables, not read from
// the shipped layouts, so that a layout that drifts from them fails here.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/other_window_ids.h"
#include "kit/window_ex.h"
#include "kit/style.h"
#include "support/program_fixture.h"

using testing_support::ProgramTest;

namespace {

enum class Font {
  None,          // the table fixes none (pictures, the frame, the timer)
  Song12,        // 宋体 at 12 pixels
  FangSong10At,  // the vertical form of 仿宋 at 10 pixels
  Kit,           // the kit's default font (radio buttons, check boxes, the list)
};

struct Row {
  const char* name;
  const char* kind;    // the class of the kit, or of the run time for the timer
  const char* parent;  // nullptr: the window itself
  std::optional<QRect> place;
  const char* text;  // caption, content or title; nullptr where the table fixes none
  Font font;
  const char* state;
};

struct WindowTable {
  rt::WindowId window;
  std::vector<std::pair<std::string, int>> constants;  // name and number of every control
  QSize size;
  const char* title;
  std::vector<Row> rows;
};

#define XH_NAME_AND_NUMBER(name, kind, number) {#name, number},

// The fixed notice of a reminder opened with an empty reminder text.
const char* const kReminderNotice =
    "宝宝-提示错误啦！\r\n\r\n云屏溪禾电脑科技 000-00000000 www.example.com";

WindowTable mainTable() {
  constexpr const char* box = "分组框EX1";
  return {
      main_window::MainWindow,
      {XH_MAIN_WINDOW_CONTROLS(XH_NAME_AND_NUMBER)},
      // The created handler narrows the design width of 450 to 320.
      {320, 465},
      "云屏溪禾定时关机 V1.0",
      {
          // The frame covers the whole window, not its stored 48 x 48.
          {"窗口EX1", "kit::WindowEx", nullptr, QRect(0, 0, 320, 465),
           "云屏溪禾电脑科技【定时软件 V1.0】", Font::None, "visible"},
          {"图片框EX1", "kit::PictureEx", nullptr, QRect(1, 30, 318, 88), nullptr, Font::None,
           "visible"},
          {"图片框EX2", "kit::PictureEx", nullptr, QRect(318, 30, 88, 88), nullptr, Font::None,
           "visible"},
          {"标签EX11", "kit::LabelEx", nullptr, QRect(407, 35, 19, 80), "微信扫一扫", Font::Song12,
           "visible"},
          {"标签EX12", "kit::LabelEx", nullptr, QRect(426, 35, 19, 80), "支持软件", Font::Song12,
           "visible"},
          // Not drawn: no place of its own.
          {"时钟1", "rt::Timer", nullptr, std::nullopt, nullptr, Font::None, "stopped"},
          // Its columns come from the list's load at start, its own tests check them.
          {"超级列表框EX1", "kit::SuperlistboxEx", nullptr, QRect(318, 117, 129, 344), nullptr,
           Font::Kit, "visible"},
          {"按钮_任务列表1", "kit::ButtonEx", nullptr, QRect(412, 122, 22, 25), "删", Font::Song12,
           "visible"},
          {"标签EX2", "kit::LabelEx", nullptr, QRect(10, 126, 42, 26), "设置：", Font::Song12,
           "visible"},
          {"单选框EX1", "kit::RadiobuttonsEx", nullptr, QRect(52, 128, 70, 24), "单次任务",
           Font::Kit, "visible, selected"},
          {"单选框EX2", "kit::RadiobuttonsEx", nullptr, QRect(142, 128, 70, 24), "星期任务",
           Font::Kit, "visible, not selected"},
          {"单选框_小时任务", "kit::RadiobuttonsEx", nullptr, QRect(232, 128, 70, 24), "小时任务",
           Font::Kit, "visible, not selected"},
          // The choosers' items and texts come from the created handler, which fills them from
          // the clock; their own tests check them.
          {"组合框_年", "kit::ComboboxEx", nullptr, QRect(38, 160, 80, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX3", "kit::LabelEx", nullptr, QRect(122, 160, 16, 26), "年", Font::Song12,
           "visible"},
          {"组合框_月", "kit::ComboboxEx", nullptr, QRect(143, 160, 48, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX4", "kit::LabelEx", nullptr, QRect(195, 160, 16, 26), "月", Font::Song12,
           "visible"},
          {"组合框_日", "kit::ComboboxEx", nullptr, QRect(215, 160, 48, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX5", "kit::LabelEx", nullptr, QRect(267, 160, 16, 26), "日", Font::Song12,
           "visible"},
          {"分组框EX1", "kit::MinutesboxEx", nullptr, QRect(15, 160, 291, 30), nullptr, Font::None,
           "hidden"},
          // The weekday boxes stand in their group box, hidden with it.
          {"选择框_星期一", "kit::ChoiceboxEx", box, QRect(5, 1, 61, 26), "星期一", Font::Kit,
           "hidden, unchecked"},
          {"选择框_二", "kit::ChoiceboxEx", box, QRect(67, 1, 36, 26), "二", Font::Kit,
           "hidden, unchecked"},
          {"选择框_三", "kit::ChoiceboxEx", box, QRect(104, 1, 36, 26), "三", Font::Kit,
           "hidden, unchecked"},
          {"选择框_四", "kit::ChoiceboxEx", box, QRect(141, 1, 36, 26), "四", Font::Kit,
           "hidden, unchecked"},
          {"选择框_五", "kit::ChoiceboxEx", box, QRect(178, 2, 36, 26), "五", Font::Kit,
           "hidden, unchecked"},
          {"选择框_六", "kit::ChoiceboxEx", box, QRect(215, 2, 36, 26), "六", Font::Kit,
           "hidden, unchecked"},
          {"选择框_日", "kit::ChoiceboxEx", box, QRect(253, 2, 36, 26), "日", Font::Kit,
           "hidden, unchecked"},
          {"组合框_点", "kit::ComboboxEx", nullptr, QRect(38, 200, 48, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX6", "kit::LabelEx", nullptr, QRect(90, 200, 16, 26), "时", Font::Song12,
           "visible"},
          {"组合框_分", "kit::ComboboxEx", nullptr, QRect(111, 200, 48, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX7", "kit::LabelEx", nullptr, QRect(163, 200, 16, 26), "分", Font::Song12,
           "visible"},
          {"组合框_秒", "kit::ComboboxEx", nullptr, QRect(183, 200, 48, 26), nullptr, Font::Song12,
           "visible, typeable"},
          {"标签EX8", "kit::LabelEx", nullptr, QRect(235, 200, 16, 26), "秒", Font::Song12,
           "visible"},
          {"按钮_任务列表", "kit::ButtonEx", nullptr, QRect(298, 216, 22, 93), "任务列表》",
           Font::Song12, "visible"},
          {"标签EX9", "kit::LabelEx", nullptr, QRect(10, 229, 70, 26), "任务：", Font::Song12,
           "visible"},
          {"组合框_任务列表", "kit::ComboboxEx", nullptr, QRect(38, 256, 80, 26), nullptr,
           Font::Song12, "visible, pick-only"},
          {"按钮_新建", "kit::ButtonEx", nullptr, QRect(126, 256, 74, 26), "新建", Font::Song12,
           "visible"},
          {"按钮_修改", "kit::ButtonEx", nullptr, QRect(206, 256, 74, 26), "修改", Font::Song12,
           "visible"},
          {"编辑框_内容", "kit::EditboxEx", nullptr, QRect(38, 286, 242, 40), "", Font::Song12,
           "hidden"},
          {"标签_提示", "kit::LabelEx", nullptr, QRect(10, 331, 299, 56),
           "亲爱的，我等待你的差遣...", Font::Song12, "visible"},
          {"按钮_执行", "kit::ButtonEx", nullptr, QRect(103, 392, 112, 40), "执行", Font::Song12,
           "visible"},
          {"选择框_提醒音乐", "kit::ChoiceboxEx", nullptr, QRect(232, 394, 72, 18), "音乐提醒",
           Font::Kit, "visible, unchecked"},
          {"按钮EX1", "kit::ButtonEx", nullptr, QRect(21, 410, 17, 22), "T", Font::Song12,
           "visible"},
          {"按钮EX2", "kit::ButtonEx", nullptr, QRect(42, 410, 17, 22), "G", Font::Song12,
           "visible"},
          {"按钮EX3", "kit::ButtonEx", nullptr, QRect(63, 410, 35, 22), "关于", Font::FangSong10At,
           "visible"},
          {"选择框_强制执行", "kit::ChoiceboxEx", nullptr, QRect(232, 416, 72, 18), "强制执行",
           Font::Kit, "visible, unchecked"},
          {"标签EX10", "kit::LabelEx", nullptr, QRect(10, 440, 299, 16),
           "云屏溪禾电脑科技 000-00000000 www.example.com", Font::Song12, "visible"},
      },
  };
}

WindowTable reminderTable() {
  return {
      reminder_window::ReminderWindow,
      {XH_REMINDER_WINDOW_CONTROLS(XH_NAME_AND_NUMBER)},
      {380, 250},
      "云屏溪禾电脑科技-提醒窗口",
      {
          {"窗口EX1", "kit::WindowEx", nullptr, QRect(0, 0, 380, 250), "云屏溪禾电脑科技-提醒窗口",
           Font::None, "visible"},
          // Refitted by the position-changed handler from its stored 383 x 216 to the client
          // area less 1 and 32; its text is the created handler's, here for an empty reminder.
          {"标签EX1", "kit::LabelEx", "窗口EX1", QRect(0, 31, 379, 218), kReminderNotice,
           Font::Song12, "visible"},
      },
  };
}

WindowTable updateLogTable() {
  return {
      update_log_window::UpdateLogWindow,
      {XH_UPDATE_LOG_WINDOW_CONTROLS(XH_NAME_AND_NUMBER)},
      {380, 452},
      "云屏溪禾电脑科技-更新日记",
      {
          {"窗口EX1", "kit::WindowEx", nullptr, QRect(0, 0, 380, 452), "云屏溪禾电脑科技-更新日记",
           Font::None, "visible"},
          // Refitted by the position-changed handler from its stored 352 x 392 to the outer
          // size less 10 each way.
          {"标签EX1", "kit::LabelEx", nullptr, QRect(14, 48, 370, 442),
           "更新日记 "
           "\r\n\r\n2017.4.21\r\n1.首发不一一记录\r\n2.软件简介无插件\r\n3.设计大方得体\r\n"
           "4.可爱萌萌哒",
           Font::Song12, "visible"},
      },
  };
}

WindowTable aboutTable() {
  return {
      about_window::AboutWindow,
      {XH_ABOUT_WINDOW_CONTROLS(XH_NAME_AND_NUMBER)},
      {380, 181},
      "云屏溪禾电脑科技-关于我们",
      {
          {"窗口EX1", "kit::WindowEx", nullptr, QRect(0, 0, 380, 181), "云屏溪禾电脑科技-关于我们",
           Font::None, "visible"},
          // The contact text is the maker's own: checked apart below.
          {"标签EX1", "kit::LabelEx", nullptr, QRect(14, 48, 352, 80), nullptr, Font::Song12,
           "visible"},
          {"按钮EX1", "kit::ButtonEx", nullptr, QRect(232, 144, 64, 24), "主页", Font::Song12,
           "visible"},
          {"按钮EX2", "kit::ButtonEx", nullptr, QRect(304, 144, 64, 24), "关闭", Font::Song12,
           "visible"},
      },
  };
}

#undef XH_NAME_AND_NUMBER

std::optional<std::string> textOf(QObject& c) {
  if (auto* b = qobject_cast<kit::ButtonEx*>(&c)) return b->caption();
  if (auto* l = qobject_cast<kit::LabelEx*>(&c)) return l->caption();
  if (auto* x = qobject_cast<kit::ChoiceboxEx*>(&c)) return x->caption();
  if (auto* r = qobject_cast<kit::RadiobuttonsEx*>(&c)) return r->caption();
  if (auto* e = qobject_cast<kit::EditboxEx*>(&c)) return e->content();
  if (auto* f = qobject_cast<kit::WindowEx*>(&c)) return f->title();
  return std::nullopt;
}

// In the words of the tables' state column.
std::string stateOf(QObject& c) {
  if (auto* t = qobject_cast<rt::Timer*>(&c))
    return t->period() == 0 && !t->running() ? "stopped" : "period " + std::to_string(t->period());
  auto& w = static_cast<QWidget&>(c);
  std::string state = w.isVisible() ? "visible" : "hidden";
  if (!w.isEnabled()) state += ", disabled";
  if (auto* r = qobject_cast<kit::RadiobuttonsEx*>(&c))
    state += r->selected() ? ", selected" : ", not selected";
  if (auto* x = qobject_cast<kit::ChoiceboxEx*>(&c))
    state += x->checked() ? ", checked" : ", unchecked";
  if (auto* combo = qobject_cast<kit::ComboboxEx*>(&c))
    state += combo->inputRestriction() == 0 ? ", typeable" : ", pick-only";
  return state;
}

std::string placeText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         " x " + std::to_string(r.height());
}

QImage shot(QWidget& w) {
  return w.grab().toImage();
}

// A button drawn in the vertical face, as its layout asks, looks as one told so and unlike
// one told otherwise.
void expectVerticalFace(kit::ButtonEx& button) {
  const QImage asLoaded = shot(button);
  button.setVerticalFace(false);
  const QImage horizontal = shot(button);
  button.setVerticalFace(true);
  EXPECT_TRUE(asLoaded == shot(button)) << "the caption is not drawn in the vertical face";
  EXPECT_FALSE(asLoaded == horizontal) << "the vertical face draws like the horizontal one";
}

void expectWindow(const WindowTable& table) {
  ASSERT_TRUE(rt::isLoaded(table.window)) << "window " << table.window.value << " is not loaded";
  rt::Window& window = rt::window(table.window);
  SCOPED_TRACE(window.objectName().toStdString());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(placeText(window.rect()), placeText(QRect(QPoint(), table.size)));
  EXPECT_EQ(window.windowTitle().toStdString(), table.title);

  std::set<std::string> inTable;
  for (const Row& row : table.rows)
    inTable.insert(row.name);
  std::set<std::string> inWindow;
  for (const auto& [name, number] : table.constants)
    inWindow.insert(name);
  EXPECT_EQ(inTable, inWindow) << "the table and the window's controls differ";

  for (const Row& row : table.rows) {
    SCOPED_TRACE(row.name);
    int number = 0;
    for (const auto& [name, n] : table.constants)
      if (name == row.name) number = n;
    QObject* control = rt::findControl(table.window, number);
    ASSERT_NE(control, nullptr) << "no control numbered " << number;
    EXPECT_STREQ(control->metaObject()->className(), row.kind);
    EXPECT_EQ(stateOf(*control), row.state);
    if (row.text) {
      EXPECT_EQ(textOf(*control), std::optional<std::string>(row.text));
    }
    // Found by its number: the timer, which is not drawn, carries no name of its own.
    auto* widget = qobject_cast<QWidget*>(control);
    if (!widget) continue;
    EXPECT_EQ(widget->objectName().toStdString(), row.name);
    QWidget* expectedParent = &window;
    if (row.parent) {
      expectedParent = window.findChild<QWidget*>(QString::fromUtf8(row.parent));
      ASSERT_NE(expectedParent, nullptr) << "no parent " << row.parent;
    }
    EXPECT_EQ(widget->parentWidget(), expectedParent)
        << "expected in " << (row.parent ? row.parent : "the window") << ", got in "
        << (widget->parentWidget() ? widget->parentWidget()->objectName().toStdString() : "none");
    if (row.place) {
      EXPECT_EQ(placeText(widget->geometry()), placeText(*row.place));
    }
    // A control shown inside the border can be reached at its middle: nothing covers it, and
    // nothing clips it away.
    if (widget->isVisible() && !qobject_cast<kit::WindowEx*>(widget)) {
      const QPoint middle = widget->mapTo(&window, widget->rect().center());
      if ((window.rect() - kit::WindowEx::kBorder).contains(middle)) {
        QWidget* found = window.childAt(middle);
        EXPECT_TRUE(found == widget || widget->isAncestorOf(found))
            << "at its middle lies "
            << (found ? found->objectName().toStdString() : std::string("nothing"));
      }
    }
    if (row.font != Font::None) {
      const QFont expected = row.font == Font::Song12 ? kit::font(QStringLiteral("宋体"), 12)
                             : row.font == Font::FangSong10At
                                 ? kit::font(QStringLiteral("@仿宋"), 10)
                                 : kit::kitFont();
      EXPECT_EQ(widget->font().families().join(u',').toStdString(),
                expected.families().join(u',').toStdString());
      EXPECT_EQ(widget->font().pixelSize(), expected.pixelSize());
    }
    if (row.font == Font::FangSong10At) {
      auto* button = qobject_cast<kit::ButtonEx*>(widget);
      ASSERT_NE(button, nullptr);
      expectVerticalFace(*button);
    }
  }
}

class LayoutTableTest : public ProgramTest {};

TEST_F(LayoutTableTest, EveryControlOfEveryWindowAsTheTablesGiveIt) {
  start();
  expectWindow(mainTable());

  main_window::选择框_提醒音乐->setCheckedState(true);  // no music for this look
  click(*main_window::按钮EX1);
  expectWindow(reminderTable());

  click(*main_window::按钮EX2);
  expectWindow(updateLogTable());

  // Modal: the about window is looked at from inside its own loop, then closed.
  bool seen = false;
  QTimer::singleShot(0, [&] {
    if (!rt::isLoaded(about_window::AboutWindow)) return;
    seen = true;
    expectWindow(aboutTable());
    const std::string contact = about_window::标签EX1->caption();
    EXPECT_NE(contact.find("000-00000000"), std::string::npos) << contact;
    EXPECT_NE(contact.find("www.example.com"), std::string::npos) << contact;
    EXPECT_GE(std::count(contact.begin(), contact.end(), '\n'), 2)
        << "one item a line: " << contact;
    rt::destroyWindow(about_window::AboutWindow);
  });
  click(*main_window::按钮EX3);
  EXPECT_TRUE(seen) << "the about window did not open";
  EXPECT_FALSE(rt::isLoaded(about_window::AboutWindow));
}

}  // namespace
