// The kit's controls on the offscreen platform, driven with QTest: events come only from the
// user's mouse on an enabled control, never from a property write.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "kit/boxes.h"
#include "kit/combobox.h"
#include "kit/controls.h"
#include "kit/style.h"
#include "kit/window_ex.h"
#include "support/kit_helpers.h"

namespace {

void click(QWidget& w) {
  QTest::mouseClick(&w, Qt::LeftButton, {}, w.rect().center());
}

// Only the window is shown here; each test makes its controls after that, so each control needs
// show() before it can be clicked.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    window.show();
  }
  QWidget window;
  int fired = 0;
};

TEST_F(KitTest, ButtonsFireOnlyForTheUsersClickOnAnEnabledControl) {
  auto* button = new kit::ButtonEx(&window);
  auto* box = new kit::ChoiceboxEx(&window);
  button->setGeometry(10, 10, 60, 26);
  box->setGeometry(10, 50, 60, 26);
  button->show();
  box->show();
  bool checkedInHandler = false;
  QObject::connect(button, &kit::ButtonEx::fired, [&] { ++fired; });
  QObject::connect(box, &kit::ChoiceboxEx::fired, [&] {
    ++fired;
    checkedInHandler = box->checked();
  });
  button->setCaption("执行");
  // Checked and then unchecked by writes: the box is unchecked before the click, and neither write
  // raises fired.
  box->setCheckedState(true);
  box->setCheckedState(false);
  EXPECT_EQ(fired, 0) << "a property write raises nothing";
  click(*button);
  // The click turns the box checked before fired runs, and the handler records that state.
  click(*box);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(checkedInHandler) << "the box has already changed when its click runs";
  // Clicks on disabled controls raise nothing, and the caption written earlier stays.
  button->setDisabled(true);
  box->setDisabled(true);
  click(*button);
  click(*box);
  EXPECT_EQ(fired, 2) << "a disabled control raises nothing";
  EXPECT_EQ(button->caption(), "执行");
}

TEST_F(KitTest, RadioGroupIsKeptByClicksButNotByWrites) {
  kit::RadiobuttonsEx* r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = new kit::RadiobuttonsEx(&window);
    r[i]->setGeometry(10 + 80 * i, 10, 70, 24);
    r[i]->show();
    QObject::connect(r[i], &kit::RadiobuttonsEx::fired, [&] { ++fired; });
  }
  // A write selects the first radio without firing; the click on the second then selects it and
  // clears the first.
  r[0]->setSelected(true);
  click(*r[1]);
  EXPECT_FALSE(r[0]->selected());
  EXPECT_TRUE(r[1]->selected());
  click(*r[1]);
  EXPECT_TRUE(r[1]->selected()) << "a click on the selected radio keeps it selected";
  EXPECT_EQ(fired, 2) << "and still fires";
  // Writing the third radio selected leaves the second selected too, so two are selected at once;
  // fired stays 2.
  r[2]->setSelected(true);
  EXPECT_TRUE(r[1]->selected()) << "a write clears no other radio";
  EXPECT_EQ(fired, 2);
}

TEST_F(KitTest, ComboItemPickedUpdatesTheItemThenFiresThenShowsTheText) {
  auto* combo = new kit::ComboboxEx(&window);
  combo->setGeometry(10, 10, 100, 26);
  combo->show();
  // The text is written before any item exists, and adding items neither selects one nor replaces
  // the text.
  combo->setShownText("0");
  for (const char* t : {"关机", "重启", "睡眠"})
    combo->addItemEx(t, 7);
  EXPECT_EQ(combo->currentItem(), 0) << "adding items selects none";
  EXPECT_EQ(combo->shownText(), "0");
  int itemInHandler = -1;
  std::string textInHandler;
  QObject::connect(combo, &kit::ComboboxEx::fired, [&] {
    ++fired;
    itemInHandler = combo->currentItem();
    textInHandler = combo->shownText();
  });
  // Selecting item 2 by a write shows its text and raises nothing.
  combo->setCurrentItem(2);
  EXPECT_EQ(combo->shownText(), "重启");
  combo->setShownText("typed");
  EXPECT_EQ(combo->currentItem(), 2) << "writing the text keeps the selection";
  // 9 is past the last item, 3, so the selection stays at 2.
  combo->setCurrentItem(9);
  EXPECT_EQ(combo->currentItem(), 2);
  EXPECT_EQ(fired, 0);

  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // The click on model row 2 picks item 3: the handler sees item 3 with the old text "typed", and
  // only afterwards is the item's text shown.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(2, 0)).center());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(itemInHandler, 3);
  EXPECT_EQ(textInHandler, "typed");
  EXPECT_EQ(combo->shownText(), "睡眠");
  // Items 1 to 3 give their value 7; 0 and 4 lie outside the items and give 0.
  EXPECT_EQ(combo->itemValue(3), 7);
  EXPECT_EQ(combo->itemValue(0), 0);
  EXPECT_EQ(combo->itemValue(4), 0);
}

TEST_F(KitTest, PictureFiresWhenTheLeftButtonIsReleasedOverIt) {
  auto* picture = new kit::PictureEx(&window);
  picture->setGeometry(0, 0, 50, 50);
  picture->show();
  QObject::connect(picture, &kit::PictureEx::fired, [&] { ++fired; });
  click(*picture);
  // The right click raises nothing, so the count of 1 comes from the left click alone.
  QTest::mouseClick(picture, Qt::RightButton);
  EXPECT_EQ(fired, 1);
}

// The frame's border lies over the controls, even those made after it: a control that only
// the border covers is neither seen nor clicked, one inside it is both, and so is a control
// that the layout puts inside the frame itself.
// The border lies over the controls that the window's edge cuts and over what reaches into it,
// but a control placed against the edge and wholly inside the window is seen and clicked whole.
TEST_F(KitTest, TheFramesBorderLiesOverWhatTheEdgeCutsAndYieldsToWhatSitsAtIt) {
  // The frame is made first and the pictures after it as the window's own children, yet its border
  // still lies over them.
  auto* frame = new kit::WindowEx(&window);
  auto* cut = new kit::PictureEx(&window);  // left edge 2 px inside the right border
  // With the window 400 wide, cut starts at x 398 and runs past the window's right edge.
  cut->setGeometry(window.width() - 2, 40, 80, 80);
  auto* into = new kit::PictureEx(&window);  // ends 1 px into the right border
  // into spans x 299 to 398, so its last column, 398, is under the border while 397 is not.
  into->setGeometry(window.width() - 101, 130, 100, 20);
  auto* atEdge = new kit::PictureEx(&window);  // against the left edge
  atEdge->setGeometry(0, 40, 100, 80);
  auto* inFrame = new kit::PictureEx(frame);
  inFrame->setGeometry(0, 150, 100, 100);
  int clicks = 0;
  QObject::connect(atEdge, &kit::PictureEx::fired, [&] { ++clicks; });
  for (QWidget* w :
       {static_cast<QWidget*>(frame), static_cast<QWidget*>(cut), static_cast<QWidget*>(into),
        static_cast<QWidget*>(atEdge), static_cast<QWidget*>(inFrame)})
    w->show();
  // Waits until the window is on screen, so that the grab and the click through the window handle
  // act on a drawn window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint border[] = {QPoint(window.width() - 1, 60), QPoint(window.width() - 2, 60),
                           QPoint(window.width() - 2, 140), QPoint(0, 200),
                           QPoint(60, window.height() - 1)};
  // At each border point some widget is found, and it is neither a cut or reaching control nor the
  // frame itself.
  for (const QPoint at : border) {
    QWidget* found = window.childAt(at);
    EXPECT_TRUE(found && found != cut && found != into && found != frame)
        << at.x() << "," << at.y() << ": the border, not a control";
  }
  EXPECT_EQ(window.childAt(window.width() - 3, 140), into);
  EXPECT_EQ(window.childAt(0, 60), atEdge);
  EXPECT_EQ(window.childAt(50, 200), inFrame);
  // Sent to the window handle, so the click goes to whatever lies at (0, 60), as a user's click
  // would, rather than straight to atEdge.
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(0, 60));
  EXPECT_EQ(clicks, 1) << "a click on the edge column of a control placed there";
  const QImage shown = window.grab().toImage();
  for (const QPoint at : border)
    EXPECT_EQ(shown.pixelColor(at), kit::palette::kStrip) << at.x() << "," << at.y();

  // Moved away from the edge, it goes under the border; hidden, the border is whole there.
  atEdge->move(1, 40);
  EXPECT_NE(window.childAt(0, 60), atEdge);
  atEdge->move(0, 40);
  EXPECT_EQ(window.childAt(0, 60), atEdge);
  atEdge->hide();
  EXPECT_NE(window.childAt(0, 60), frame);
  EXPECT_EQ(window.grab().toImage().pixelColor(0, 60), kit::palette::kStrip);
}

TEST_F(KitTest, GroupBoxPassesDisabledAndVisibleOnToItsBoxes) {
  auto* group = new kit::MinutesboxEx(&window);
  group->setGeometry(0, 0, 200, 30);
  auto* box = new kit::ChoiceboxEx(group);
  box->setGeometry(5, 1, 60, 26);
  group->show();
  QObject::connect(box, &kit::ChoiceboxEx::fired, [&] { ++fired; });
  // Disabling the group disables its box: the click raises nothing and leaves the box unchecked.
  group->setDisabled(true);
  click(*box);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(box->checked());
  group->setVisible(false);
  EXPECT_FALSE(box->isVisible());
}

// Answers the next box from inside its own event loop.
void onNextBox(std::function<void(QDialog&, const kit::BoxInfo&)> f) {
  // The observer clears itself before calling f, so only the next box is answered and a box that f
  // opens is not caught.
  kit::setBoxObserver([f](QDialog& d, const kit::BoxInfo& info) {
    kit::setBoxObserver({});
    f(d, info);
  });
}

TEST_F(KitTest, MessageBoxCountdownPressesTheDefaultButtonAfterOneSecond) {
  QString caption;
  onNextBox([&](QDialog& d, const kit::BoxInfo&) {
    // Read as the box appears; nothing presses the button, so the returned 1 is the default
    // button, pressed by the countdown.
    caption = d.findChild<QPushButton*>(QStringLiteral("button1"))->text();
  });
  int ticks = 0;
  QTimer meanwhile;
  QObject::connect(&meanwhile, &QTimer::timeout, [&] { ++ticks; });
  // A 50 ms timer: more than 5 ticks means over 250 ms of the program's own event handling ran
  // while the box was open.
  meanwhile.start(50);
  EXPECT_EQ(kit::messageBox("提示", "亲爱的，操作成功啦！", {"确定"}, 1, &window, 10), 1);
  EXPECT_EQ(caption, QStringLiteral("确定(1)"));
  EXPECT_GT(ticks, 5) << "the program's timers run while the box is open";
}

TEST_F(KitTest, MessageBoxGivesTheButtonPressedOrZeroWhenClosed) {
  onNextBox([](QDialog& d, const kit::BoxInfo& info) {
    EXPECT_EQ(info.buttons.size(), 2u);
    click(*d.findChild<QPushButton*>(QStringLiteral("button2")));
  });
  EXPECT_EQ(
      kit::messageBox("告警 :在次确认！", "亲，你要删除任务记录吗！", {"确定", "取消"}, 1, &window),
      2);
  onNextBox([](QDialog& d, const kit::BoxInfo&) {
    // Closing through the frame's own button, found by its caption, gives 0 instead of a button
    // number.
    click(testing_support::frameButton(*d.findChild<kit::WindowEx*>(), "关闭"));
  });
  EXPECT_EQ(kit::messageBox("t", "x", {"确定", "取消"}, 1, &window), 0);
}

TEST_F(KitTest, InputBoxHandsBackItsTextHoweverItIsClosed) {
  // Submitted or rejected, the box returns the field's text at closing, not the starting text
  // passed in.
  for (bool submit : {true, false}) {
    onNextBox([submit](QDialog& d, const kit::BoxInfo&) {
      auto* field = d.findChild<QLineEdit*>(QStringLiteral("field"));
      EXPECT_EQ(field->text(), QStringLiteral("标题"));
      field->setText(QStringLiteral("早起"));
      if (submit)
        click(*d.findChild<QPushButton*>(QStringLiteral("button1")));
      else
        d.reject();
    });
    EXPECT_EQ(kit::inputBox("宝宝", "宝宝", {"提交"}, 1, "标题", &window), "早起");
  }
  onNextBox([](QDialog& d, const kit::BoxInfo&) {
    d.findChild<QLineEdit*>(QStringLiteral("field"))->clear();
    d.reject();
  });
  EXPECT_EQ(kit::inputBox("宝宝", "宝宝", {"提交"}, 1, "x", &window), "");
}

}  // namespace
