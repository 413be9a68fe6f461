// The kit's controls under the inputs that are not a left click: the wheel and the keys over a
// closed combo box change nothing, the keys that serve people without a mouse raise exactly the
// mouse's event, and screen readers are told what each control is.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "kit/combobox.h"
#include "kit/controls.h"

namespace {

// Each test starts from a shown 400 x 300 window holding one combo box of four items, with the
// first selected and the box focused; fired counts every fired signal the box raises.
class KitInputTest : public ::testing::Test {
 protected:
  // The window is shown before the box is made, so the box needs its own show(); activating the
  // window and focusing the box lets QTest key clicks land on it.
  void SetUp() override {
    window.resize(400, 300);
    window.show();
    combo = new kit::ComboboxEx(&window);
    combo->setGeometry(10, 10, 100, 26);
    // Every item gets the value 1; the kit counts items from 1, so these are items 1 to 4 in model
    // rows 0 to 3.
    for (const char* t : {"关机", "重启", "睡眠", "提醒"})
      combo->addItemEx(t, 1);
    combo->setCurrentItem(1);
    combo->show();
    QObject::connect(combo, &kit::ComboboxEx::fired, [this] { ++fired; });
    window.activateWindow();
    combo->setFocus();
  }

  // Sends abs(steps) wheel events to the widget's middle, each one notch of 120 eighths of a
  // degree: positive steps scroll down with -120, and wheel(w, -2) sends two events of +120.
  void wheel(QWidget& over, int steps) {
    const QPoint at = over.rect().center();
    for (int i = 0; i < std::abs(steps); ++i) {
      QWheelEvent e(at, over.mapToGlobal(at), {}, {0, steps < 0 ? 120 : -120}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(&over, &e);
    }
  }

  QWidget window;
  kit::ComboboxEx* combo = nullptr;
  int fired = 0;
};

TEST_F(KitInputTest, TheWheelAndTheKeysChangeNothingOnAClosedComboBox) {
  // Both restrictions run on the same box, and fired and the selection carry over, so the checks
  // after the second pass also cover the first.
  for (const int restriction : {1, 0}) {
    SCOPED_TRACE(restriction == 1 ? "pick-only" : "typeable");
    combo->setInputRestriction(restriction);
    wheel(*combo, 3);
    wheel(*combo->lineEdit(), 1);
    wheel(*combo, -2);
    // Closes the list in case a wheel step opened it, so the keys below start from a closed box.
    combo->hidePopup();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Return}) {
      // Down would open the list, as the next test shows; closing it after each key makes every
      // key meet a closed box.
      QTest::keyClick(combo, key);
      combo->hidePopup();
    }
    EXPECT_EQ(combo->currentItem(), 1);
    EXPECT_EQ(combo->shownText(), "关机");
    EXPECT_EQ(fired, 0);
  }
  // A typed text that names an item is no pick either.
  combo->setShownText("睡眠");
  // Enter in the typeable box, whose text now equals the third item's, still leaves item 1
  // selected and raises nothing.
  QTest::keyClick(combo, Qt::Key_Enter);
  EXPECT_EQ(combo->currentItem(), 1);
  EXPECT_EQ(fired, 0);
}

TEST_F(KitInputTest, KeysInTheOpenListPickAsTheMouseDoes) {
  combo->setInputRestriction(1);
  int itemInHandler = 0;
  std::string textInHandler;
  QObject::connect(combo, &kit::ComboboxEx::fired, [&] {
    itemInHandler = combo->currentItem();
    textInHandler = combo->shownText();
  });
  // On the closed pick-only box Down only opens the list; the two Downs inside it then move from
  // row 0 (item 1) to row 2, which Return picks as item 3.
  QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_TRUE(combo->view()->isVisible()) << "the arrow key opens the list";
  QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Return);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(itemInHandler, 3) << "the item is updated before the event";
  EXPECT_EQ(textInHandler, "关机") << "the text after it";
  EXPECT_EQ(combo->shownText(), "睡眠");

  // Return as the first key, on the item under the mouse.
  combo->setShownText("0");
  combo->showPopup();
  const QRect row = combo->view()->visualRect(combo->view()->model()->index(1, 0));
  // With the mouse over row 1, Return picks that row although no arrow key moved to it; row 1 is
  // item 2.
  QTest::mouseMove(combo->view()->viewport(), row.center());
  QTest::keyClick(combo->view(), Qt::Key_Return);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(itemInHandler, 2);
  EXPECT_EQ(textInHandler, "0") << "the text from before this pick";
  EXPECT_EQ(combo->shownText(), "重启");
}

// What an assistive tool writes into a chooser's text: a pick-only box refuses it, as it
// refuses typing; a typeable box takes it as typed. Neither is a pick, not even once the focus
// has left the box and the text names an item.
TEST_F(KitInputTest, AssistiveToolsWriteTextOnlyWhereTypingIsAllowed) {
  // A second field to take the focus, because leaving the box is when a written text could be
  // taken as a pick.
  auto* next = new QLineEdit(&window);
  next->setGeometry(10, 60, 100, 24);
  next->show();
  QAccessibleInterface* text = QAccessible::queryAccessibleInterface(combo->lineEdit());
  ASSERT_NE(text, nullptr);
  QAccessibleEditableTextInterface* editable = text->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  // The length of the text shown now, so that the replace write spans the whole text.
  const qsizetype shown = combo->lineEdit()->text().size();
  const struct {
    const char* what;
    std::function<void()> write;
  } writes[] = {
      {"set the value", [&] { text->setText(QAccessible::Value, QStringLiteral("提醒")); }},
      {"set it empty", [&] { text->setText(QAccessible::Value, QString()); }},
      {"replace", [&] { editable->replaceText(0, static_cast<int>(shown), "睡眠"); }},
      {"insert", [&] { editable->insertText(0, "重启"); }},
      {"delete", [&] { editable->deleteText(0, 1); }},
      {"set the value in the open list after a key that does not pick, then Escape",
       [&] {
         // Down on the box opens the list and Down inside it only moves; the value is written
         // while the list is open.
         QTest::keyClick(combo, Qt::Key_Down);
         QTest::keyClick(combo->view(), Qt::Key_Down);
         text->setText(QAccessible::Value, QStringLiteral("提醒"));
         QTest::keyClick(combo->view(), Qt::Key_Escape);
         EXPECT_FALSE(combo->view()->isVisible()) << "Escape closes the list";
       }},
  };
  combo->setInputRestriction(1);
  // Every write runs against the pick-only box and must leave item 1 and its text as they were.
  for (const auto& w : writes) {
    w.write();
    EXPECT_EQ(combo->shownText(), "关机") << w.what;
    EXPECT_EQ(combo->currentItem(), 1) << w.what;
  }
  next->setFocus();
  EXPECT_EQ(fired, 0);

  combo->setInputRestriction(0);
  combo->setFocus();
  text->setText(QAccessible::Value, QStringLiteral("提醒"));
  EXPECT_EQ(combo->shownText(), "提醒") << "a typeable box takes the text";
  next->setFocus();
  EXPECT_EQ(fired, 0) << "a text that names an item is no pick";
  EXPECT_EQ(combo->currentItem(), 1);
  EXPECT_EQ(combo->shownText(), "提醒");
}

TEST_F(KitInputTest, SpaceRaisesTheClickOfButtonsBoxesAndRadios) {
  auto* button = new kit::ButtonEx(&window);
  auto* box = new kit::ChoiceboxEx(&window);
  auto* radio = new kit::RadiobuttonsEx(&window);
  int clicks = 0;
  QObject::connect(button, &kit::ButtonEx::fired, [&] { ++clicks; });
  QObject::connect(box, &kit::ChoiceboxEx::fired, [&] { ++clicks; });
  QObject::connect(radio, &kit::RadiobuttonsEx::fired, [&] { ++clicks; });
  for (QWidget* w :
       {static_cast<QWidget*>(button), static_cast<QWidget*>(box), static_cast<QWidget*>(radio)}) {
    w->show();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
  }
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(box->checked());
  EXPECT_TRUE(radio->selected());
}

TEST_F(KitInputTest, ScreenReadersSeeARadioButtonWithItsState) {
  auto* radio = new kit::RadiobuttonsEx(&window);
  auto* other = new kit::RadiobuttonsEx(&window);
  radio->setCaption("单次任务");
  radio->show();
  other->show();
  int clicks = 0;
  QObject::connect(radio, &kit::RadiobuttonsEx::fired, [&] { ++clicks; });
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(radio);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::RadioButton);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("单次任务"));
  EXPECT_TRUE(a->state().checkable);
  EXPECT_FALSE(a->state().checked);
  // A write selects the other radio; the press on this one must then clear it, as a click in the
  // group does.
  other->setSelected(true);
  QAccessibleActionInterface* act = a->actionInterface();
  ASSERT_NE(act, nullptr);
  // The press counts as a click: it raises fired once, selects this radio and clears the other.
  act->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1) << "the press is the click";
  EXPECT_TRUE(a->state().checked);
  EXPECT_FALSE(other->selected());
  radio->setDisabled(true);
  act->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1) << "a disabled radio takes no press";
  EXPECT_TRUE(a->state().disabled);
}

// The text box makes its editor when first shown: what was written before is there, typing
// reaches it through the box, and keys it leaves go on to the window once.
TEST_F(KitInputTest, TheTextBoxKeepsItsTextWhetherOrNotItsEditorIsMade) {
  auto* box = new kit::EditboxEx(&window);
  box->setGeometry(10, 50, 200, 40);
  // Hidden before its first show, so the content below is written before any editor exists.
  box->hide();
  box->setContent("喝水\r\n");
  EXPECT_EQ(box->content(), "喝水\r\n") << "kept while hidden";
  EXPECT_EQ(box->findChild<QPlainTextEdit*>(), nullptr) << "no editor before it is shown";
  box->show();
  ASSERT_NE(box->findChild<QPlainTextEdit*>(), nullptr);
  EXPECT_EQ(box->editor().geometry(), box->rect());
  box->setContent("a");
  // End puts the caret after "a", so typing "bc" gives "abc"; the keys are sent to the box and
  // reach its editor.
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClicks(box, "bc");
  EXPECT_EQ(box->content(), "abc");
  struct Counter : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
  };
  // A new top-level widget; after setParent it owns the box, so deleting it also deletes the box.
  auto* parent = new Counter;
  box->setParent(parent);
  // Exactly 1 means F5 goes up once, not once from the editor and again from the box.
  QTest::keyClick(box, Qt::Key_F5);
  EXPECT_EQ(parent->keys, 1) << "a key the editor leaves reaches the parent once";
  delete parent;
}

}  // namespace
