// Modality: a window that a modal window or a box blocks takes nothing from any path (what an
// assistive tool asks of each of its controls changes nothing and raises no event, the controls
// say so, and so does an event that reaches a control by a way the blocking does not see), and
// when a window closes with the focus, the focus goes to the newest modal still open on its
// owner, else to the owner, on the control that had it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <string>

#include "app/ui/other_window_ids.h"
#include "kit/boxes.h"
#include "kit/modal.h"
#include "support/fake_player.h"
#include "support/kit_helpers.h"
#include "support/task_db_helpers.h"

using namespace main_window;
using testing_support::execSql;
using testing_support::listLines;
using testing_support::settle;
namespace aw = about_window;
namespace lw = update_log_window;
namespace rw = reminder_window;

namespace {

// Everything of the main window that input could change, and the program's windows.
std::string snapshot() {
  std::string s = testing_support::editorState() + "\n";
  for (const std::string& line : listLines())
    s += line + "\n";
  s += "row " + std::to_string(超级列表框EX1->currentRow());
  s += " 执行=" + 按钮_执行->caption() + " 任务列表=" + 按钮_任务列表->caption();
  s += " music=" + std::to_string(选择框_提醒音乐->checked());
  s += " force=" + std::to_string(选择框_强制执行->checked());
  s += " width=" + std::to_string(rt::window(MainWindow).width());
  s += " minimised=" + std::to_string(rt::window(MainWindow).isMinimized());
  s += " popup=" + std::to_string(QApplication::activePopupWidget() != nullptr);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) s += " [" + w->windowTitle().toStdString() + "]";
  return s;
}

// Whatever an assistive tool may ask of a control, asked of every widget of the window.
void everythingAnAssistiveToolCanDo(QWidget& window) {
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* widget : widgets) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    if (!a) continue;
    if (QAccessibleActionInterface* action = a->actionInterface()) {
      for (const QString& name :
           {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction(),
            QAccessibleActionInterface::showMenuAction(),
            QAccessibleActionInterface::setFocusAction(),
            QAccessibleActionInterface::increaseAction()})
        action->doAction(name);
    }
    if (QAccessibleEditableTextInterface* text = a->editableTextInterface()) {
      text->replaceText(0, 1, QStringLiteral("9"));
      text->insertText(0, QStringLiteral("8"));
      text->deleteText(0, 1);
    }
    a->setText(QAccessible::Value, QStringLiteral("7"));
    if (QAccessibleValueInterface* value = a->valueInterface()) value->setCurrentValue(1);
    if (QAccessibleTableInterface* table = a->tableInterface()) {
      table->selectRow(0);
      table->selectRow(1);
    }
  }
  settle();
}

class BlockedInputTest : public testing_support::TaskProgramTest {
 protected:
  void SetUp() override {
    TaskProgramTest::SetUp();
    startWithRows(
        "(1, 1, 'alpha', 2030, 1, 2, 3, 4, 5, 1, '', ''), "
        "(2, 3, 'beta', NULL, NULL, NULL, 0, 0, 30, 4, '', 'hello')");
    openList();
    testing_support::clickLine(1);
    settle();
  }

  // Runs `inside` while the main window is blocked by the about window (`byBox` false) or by
  // the name box of 新建, and closes what blocks it afterwards.
  void whileBlocked(bool byBox, const std::function<void()>& inside) {
    bool ran = false;
    if (byBox) {
      kit::setBoxObserver([&](QDialog& box, const kit::BoxInfo& info) {
        boxes.push_back(info);
        if (!info.input) return box.reject();  // the outcome's box
        ran = true;
        inside();
        box.reject();
      });
      click(*按钮_新建);
      QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
    } else {
      QTimer::singleShot(0, qApp, [&] {
        ran = rt::isLoaded(aw::AboutWindow);
        inside();
        rt::destroyWindow(aw::AboutWindow);
      });
      click(*按钮EX3);
    }
    settle();
    ASSERT_TRUE(ran) << "nothing blocked the main window";
    ASSERT_FALSE(kit::isBlocked(&mainWindow()));
  }

  audio::ScopedFakePlayer player;
};

TEST_F(BlockedInputTest, AssistiveToolsChangeNothingOnABlockedWindow) {
  for (bool byBox : {false, true}) {
    SCOPED_TRACE(byBox ? "under the name box" : "under the about window");
    const std::string before = snapshot();
    std::string inside;
    whileBlocked(byBox, [&] {
      const std::string blocked = snapshot();
      everythingAnAssistiveToolCanDo(mainWindow());
      inside = snapshot();
      EXPECT_EQ(inside, blocked);
      // What a screen reader is told: not enabled, nothing to do, the same name and text.
      for (QWidget* control :
           {static_cast<QWidget*>(&*按钮_新建), static_cast<QWidget*>(&*组合框_年),
            static_cast<QWidget*>(&*选择框_强制执行)}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
        EXPECT_TRUE(a->state().disabled) << control->objectName().toStdString();
        EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty())
            << control->objectName().toStdString();
      }
      EXPECT_EQ(QAccessible::queryAccessibleInterface(&*按钮_新建)->text(QAccessible::Name),
                QStringLiteral("新建"));
    });
    EXPECT_EQ(boxes.size(), byBox ? 2u : 0u) << "one name box and its outcome, no other box";
    boxes.clear();
  }
}

// An event that reaches a control by a way the window system's blocking does not see (here a
// click made by the program itself) still raises nothing while the window is blocked.
TEST_F(BlockedInputTest, ABlockedControlRaisesNoEventWhateverReachesIt) {
  whileBlocked(false, [] {
    按钮EX2->click();
    按钮EX1->click();
    按钮_执行->click();
    单选框_小时任务->click();
    settle();
    EXPECT_FALSE(rt::isLoaded(lw::UpdateLogWindow));
    EXPECT_FALSE(rt::isLoaded(rw::ReminderWindow));
    EXPECT_EQ(按钮_执行->caption(), "执行");
  });
  // Unblocked, the same ways act.
  QAccessibleInterface* g = QAccessible::queryAccessibleInterface(&*按钮EX2);
  EXPECT_FALSE(g->state().disabled);
  g->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::qWait(200);  // an assistive press is an animated click
  EXPECT_TRUE(rt::isLoaded(lw::UpdateLogWindow));
  QAccessible::queryAccessibleInterface(&*单选框_小时任务)
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(单选框_小时任务->selected());
  EXPECT_TRUE(组合框_点->inputRestriction() == 0) << "the hourly editor is shown";
}

// The kit's rule on its own: an owner with a button that has the focus, a window of its own and
// the boxes on it.
class FocusHandoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.resize(300, 200);
    button = new QPushButton(QStringLiteral("b"), &owner);
    new QPushButton(QStringLiteral("c"), &owner);
    kit::showActive(owner);
    ASSERT_TRUE(waitForFocus(owner));
    button->setFocus();
    owned.setWindowTitle(QStringLiteral("owned"));
    owned.resize(200, 100);
    kit::keepWithOwner(owned, &owner);
  }
  void TearDown() override { kit::setBoxObserver({}); }

  static std::string focused() {
    const QWindow* w = QGuiApplication::focusWindow();
    return w ? w->title().toStdString() : "nothing";
  }
  // The window system's word that `window` has the focus has arrived.
  static bool waitForFocus(QWidget& window) {
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); });
  }
  // Shows the owned window with the focus and closes it again.
  void openAndCloseOwned() {
    kit::showActive(owned);
    ASSERT_TRUE(waitForFocus(owned));
    owned.hide();
  }

  QWidget owner;
  QWidget owned;
  QPushButton* button = nullptr;
};

TEST_F(FocusHandoffTest, AClosingWindowGivesTheFocusToTheOwnersModalElseToTheOwner) {
  openAndCloseOwned();
  waitForFocus(owner);
  EXPECT_EQ(focused(), "owner");
  EXPECT_EQ(QApplication::focusWidget(), button) << "on the control that had it";

  std::vector<std::string> seen;
  kit::setBoxObserver([&](QDialog& box, const kit::BoxInfo& info) {
    if (info.title == "outer") {
      openAndCloseOwned();
      waitForFocus(box);
      seen.push_back("after the owned window: " + focused());
      // A box on the same owner, above this one.
      kit::messageBox("inner", "x", {"确定"}, 1, &owner);
      waitForFocus(box);
      seen.push_back("after the inner box: " + focused());
      box.reject();
    } else {
      EXPECT_TRUE(waitForFocus(box));
      box.reject();
    }
  });
  kit::messageBox("outer", "x", {"确定"}, 1, &owner);
  waitForFocus(owner);
  EXPECT_EQ(seen, (std::vector<std::string>{"after the owned window: outer",
                                            "after the inner box: outer"}));
  EXPECT_EQ(focused(), "owner");
  EXPECT_EQ(QApplication::focusWidget(), button);
}

// A window that closes while the focus is elsewhere takes nothing from where it is.
TEST_F(FocusHandoffTest, AWindowClosedWithoutTheFocusMovesNothing) {
  QWidget other;
  other.setWindowTitle(QStringLiteral("other"));
  other.resize(100, 100);
  kit::showActive(owned);
  kit::showActive(other);
  ASSERT_TRUE(waitForFocus(other));
  owned.hide();
  QApplication::processEvents();
  EXPECT_EQ(focused(), "other");
}

}  // namespace
