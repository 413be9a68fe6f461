#include "kit/combobox.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>
#include <vector>

#include "kit/controls.h"
#include "kit/style.h"

namespace kit {

// The items: a text and a value each, appended only. QComboBox's own item model makes a
// QStandardItem per item with a map of roles, and the choosers hold hundreds of them.
class ComboItems : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
      case Qt::AccessibleTextRole:
        return item.text;
      case Qt::UserRole:
        return item.value;
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
  }

  void append(QString text, int value) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    items_.push_back({std::move(text), value});
    endInsertRows();
  }

 private:
  struct Item {
    QString text;
    int value;
  };
  std::vector<Item> items_;
};

ComboboxEx::ComboboxEx(QWidget* parent) : QComboBox(parent), items_(new ComboItems(this)) {
  useFont(*this, defaultFont());
  setModel(items_);
  // Editable through a line edit of its own: setEditable() would make the popup list at once.
  setLineEdit(new QLineEdit(this));
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setMaxVisibleItems(12);
  // With a placeholder, QComboBox does not make the first item added current and write it into
  // the field, so addItemEx leaves both as they are. An editable box never draws the
  // placeholder itself.
  setPlaceholderText(QStringLiteral(" "));
  lineEdit()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, &ComboboxEx::onActivated);
  connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (writing_ > 0 || !readOnly_) {
      allowed_ = text;
      return;
    }
    if (text == allowed_) return;
    const QScopedValueRollback writing(writing_, writing_ + 1);
    lineEdit()->setText(allowed_);
  });
}

void ComboboxEx::setCurrentItem(int item) {
  if (item < 1 || item > count()) return;
  const QScopedValueRollback writing(writing_, writing_ + 1);
  setCurrentIndex(item - 1);
  setEditText(itemText(item - 1));
}

std::string ComboboxEx::shownText() const {
  return fromQt(currentText());
}

void ComboboxEx::setShownText(std::string_view text) {
  const QScopedValueRollback writing(writing_, writing_ + 1);
  const QSignalBlocker blocker(this);
  setEditText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void ComboboxEx::setInputRestriction(int restriction) {
  readOnly_ = restriction == 1;
  lineEdit()->setReadOnly(readOnly_);
  lineEdit()->setCursor(readOnly_ ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void ComboboxEx::addItemEx(std::string_view text, int value) {
  // The current item and the shown text stay: the placeholder keeps QComboBox from making the
  // first item added current.
  items_->append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), value);
}

int ComboboxEx::itemValue(int item) const {
  if (item < 1 || item > count()) return 0;
  return itemData(item - 1).toInt();
}

void ComboboxEx::showPopup() {
  // The list is made with the first popup: watching it from the start would make it for every
  // box at start-up.
  if (!watchingView_) {
    watchingView_ = true;
    // The long lists scroll with a bar, as an editable box's list does.
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    view()->parentWidget()->installEventFilter(this);
  }
  QComboBox::showPopup();
}

bool ComboboxEx::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // A press soon after the last one at the same place comes as a double click.
  if (watched == lineEdit() && readOnly_ &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isEnabled()) {
    showPopup();
    openedByPress_ = view()->isVisible();
    return true;
  }
  if (openedByPress_ && watchingView_) {
    // Released off the list (still on the field): the click is over and the list stays.
    // Released on an item (pressed, dragged there): a pick, which the list makes itself.
    if (type == QEvent::MouseButtonRelease && watched == view()->parentWidget()) {
      openedByPress_ = false;
      return true;
    }
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress ||
        type == QEvent::Hide)
      openedByPress_ = false;
  }
  // A pick may be about to happen: keep the text that the box shows until the event has run.
  // The list picks for Return on the key's shortcut override, before its press.
  if (watchingView_ &&
      ((watched == view()->viewport() && type == QEvent::MouseButtonRelease) ||
       (watched == view() && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress))))
    textBeforePick_ = currentText();
  return QComboBox::eventFilter(watched, event);
}

void ComboboxEx::wheelEvent(QWheelEvent* event) {
  event->ignore();
}

void ComboboxEx::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      showPopup();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The typed text is not a pick, even when it matches an item.
      event->ignore();
      return;
    default:
      QComboBox::keyPressEvent(event);
  }
}

// QComboBox has written the picked text into the field already, unmarked: a pick-only box took
// that back as it takes back any write not the kit's, and the pick is shown here.
void ComboboxEx::onActivated(int index) {
  const QScopedValueRollback writing(writing_, writing_ + 1);
  const QString picked = itemText(index);
  {
    const QSignalBlocker blocker(this);
    setEditText(textBeforePick_);
  }
  emit fired();
  // The handler may have moved the selection; show the text of what is current now.
  const QSignalBlocker blocker(this);
  setEditText(currentIndex() == index ? picked : currentText());
}

}  // namespace kit
