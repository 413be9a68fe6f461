// The kit's combo box over an editable QComboBox: items with values, a current item that may be
// none while the box shows any text, and an input restriction (pick-only or typeable).
#pragma once

#include <QComboBox>
#include <string>
#include <string_view>

namespace kit {

class ComboItems;

class ComboboxEx : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboboxEx(QWidget* parent = nullptr);

  // Items count from 1; 0 is none.
  int currentItem() const { return currentIndex() + 1; }
  // Selecting an existing item shows its text; 0 or an item that does not exist changes nothing.
  void setCurrentItem(int item);
  std::string shownText() const;
  // The selection stays as it is.
  void setShownText(std::string_view text);
  // 1 read-only (pick-only), 0 typing allowed.
  int inputRestriction() const { return readOnly_ ? 1 : 0; }
  void setInputRestriction(int restriction);
  bool disabled() const { return !isEnabled(); }
  void setDisabled(bool disabled) { setEnabled(!disabled); }

  // Appended at the end; the current item and the shown text stay as they are.
  void addItemEx(std::string_view text, int value = 0);
  int itemCount() const { return count(); }
  // 0 outside 1..itemCount.
  int itemValue(int item) const;

 signals:
  // An item picked from the list: the current item is updated before, the shown text after.
  void fired();

 public:
  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A closed box never changes its item by itself: the wheel passes it by, and the keys that
  // would step through the items open the list instead, where a pick is made as with the mouse.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void onActivated(int index);
  ComboItems* items_;
  bool readOnly_ = false;
  bool watchingView_ = false;
  // The list was opened by a press on the field: the release that ends that click leaves it
  // open, as QComboBox does for a press on its arrow.
  bool openedByPress_ = false;
  QString textBeforePick_;
  // The text the box may show: what the kit wrote, a pick made or, where typing is allowed,
  // anything. What else reaches a pick-only box's field (an assistive tool's write, which
  // Qt's accessible line edit lets through) is taken back.
  QString allowed_;
  int writing_ = 0;
};

}  // namespace kit
