#include "kit/accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>
#include <utility>

#include "kit/controls.h"
#include "kit/modal.h"

namespace kit {

namespace {

// The kit keeps the radio group itself, so Qt would name these check boxes to screen readers:
// tell them what they are, with their checked state and the press of a click.
class RadioAccessible : public QAccessibleWidget {
 public:
  explicit RadioAccessible(QWidget* radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return QAccessibleWidget::doAction(name);
    if (widget()->isEnabled()) button()->click();
  }

 private:
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* radioFactory(const QString& key, QObject* object) {
  if (key == QLatin1String(RadiobuttonsEx::staticMetaObject.className()) && object->isWidgetType())
    return new RadioAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

// Stands in front of the interface that Qt (or the kit) gives a widget, and passes everything
// on to it, except that while the widget's window is blocked it offers no action and refuses
// every write: an action, a text or value written, a selection of rows. It then says that the
// control is not enabled, as it is not for the user; what it shows and where stays the same.
class Gate : public QAccessibleInterface,
             public QAccessibleActionInterface,
             public QAccessibleEditableTextInterface,
             public QAccessibleValueInterface,
             public QAccessibleTableInterface {
 public:
  explicit Gate(QAccessibleInterface& inner) : inner_(inner) {}

  bool isValid() const override { return inner_.isValid(); }
  QObject* object() const override { return inner_.object(); }
  QWindow* window() const override { return inner_.window(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return inner_.relations(match);
  }
  QAccessibleInterface* focusChild() const override { return inner_.focusChild(); }
  QAccessibleInterface* childAt(int x, int y) const override { return inner_.childAt(x, y); }
  QAccessibleInterface* parent() const override { return inner_.parent(); }
  QAccessibleInterface* child(int index) const override { return inner_.child(index); }
  int childCount() const override { return inner_.childCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return inner_.indexOfChild(child);
  }
  QString text(QAccessible::Text t) const override { return inner_.text(t); }
  void setText(QAccessible::Text t, const QString& text) override {
    if (open()) inner_.setText(t, text);
  }
  QRect rect() const override { return inner_.rect(); }
  QAccessible::Role role() const override { return inner_.role(); }
  QAccessible::State state() const override {
    QAccessible::State s = inner_.state();
    if (!open()) s.disabled = true;
    if (const QWidget* w = widget(); w && w->isWindow() && isOpenModal(*w)) s.modal = true;
    return s;
  }
  QColor foregroundColor() const override { return inner_.foregroundColor(); }
  QColor backgroundColor() const override { return inner_.backgroundColor(); }
  void virtual_hook(int id, void* data) override { inner_.virtual_hook(id, data); }

  // The interfaces that can change something are the gate's own; the rest are the inner ones.
  void* interface_cast(QAccessible::InterfaceType t) override {
    void* inner = inner_.interface_cast(t);
    if (!inner) return nullptr;
    switch (t) {
      case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface*>(this);
      case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
      case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
      case QAccessible::TableInterface:
        return static_cast<QAccessibleTableInterface*>(this);
      default:
        return inner;
    }
  }

  // Actions: none while blocked, as Qt offers none on a disabled control.
  QStringList actionNames() const override {
    return open() ? action().actionNames() : QStringList();
  }
  QString localizedActionName(const QString& name) const override {
    return action().localizedActionName(name);
  }
  QString localizedActionDescription(const QString& name) const override {
    return action().localizedActionDescription(name);
  }
  void doAction(const QString& name) override {
    if (open()) action().doAction(name);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    return action().keyBindingsForAction(name);
  }

  void deleteText(int start, int end) override {
    if (open()) editable().deleteText(start, end);
  }
  void insertText(int offset, const QString& text) override {
    if (open()) editable().insertText(offset, text);
  }
  void replaceText(int start, int end, const QString& text) override {
    if (open()) editable().replaceText(start, end, text);
  }

  QVariant currentValue() const override { return value().currentValue(); }
  void setCurrentValue(const QVariant& v) override {
    if (open()) value().setCurrentValue(v);
  }
  QVariant maximumValue() const override { return value().maximumValue(); }
  QVariant minimumValue() const override { return value().minimumValue(); }
  QVariant minimumStepSize() const override { return value().minimumStepSize(); }

  QAccessibleInterface* caption() const override { return table().caption(); }
  QAccessibleInterface* summary() const override { return table().summary(); }
  QAccessibleInterface* cellAt(int row, int column) const override {
    return table().cellAt(row, column);
  }
  int selectedCellCount() const override { return table().selectedCellCount(); }
  QList<QAccessibleInterface*> selectedCells() const override { return table().selectedCells(); }
  QString columnDescription(int column) const override { return table().columnDescription(column); }
  QString rowDescription(int row) const override { return table().rowDescription(row); }
  int selectedColumnCount() const override { return table().selectedColumnCount(); }
  int selectedRowCount() const override { return table().selectedRowCount(); }
  int columnCount() const override { return table().columnCount(); }
  int rowCount() const override { return table().rowCount(); }
  QList<int> selectedColumns() const override { return table().selectedColumns(); }
  QList<int> selectedRows() const override { return table().selectedRows(); }
  bool isColumnSelected(int column) const override { return table().isColumnSelected(column); }
  bool isRowSelected(int row) const override { return table().isRowSelected(row); }
  bool selectRow(int row) override { return open() && table().selectRow(row); }
  bool selectColumn(int column) override { return open() && table().selectColumn(column); }
  bool unselectRow(int row) override { return open() && table().unselectRow(row); }
  bool unselectColumn(int column) override { return open() && table().unselectColumn(column); }
  void modelChange(QAccessibleTableModelChangeEvent* event) override { table().modelChange(event); }

 private:
  QWidget* widget() const { return qobject_cast<QWidget*>(inner_.object()); }
  bool open() const {
    const QWidget* w = widget();
    return w && takesInput(*w);
  }
  template <class I>
  I& inner(QAccessible::InterfaceType t) const {
    return *static_cast<I*>(inner_.interface_cast(t));
  }
  QAccessibleActionInterface& action() const {
    return inner<QAccessibleActionInterface>(QAccessible::ActionInterface);
  }
  QAccessibleEditableTextInterface& editable() const {
    return inner<QAccessibleEditableTextInterface>(QAccessible::EditableTextInterface);
  }
  QAccessibleValueInterface& value() const {
    return inner<QAccessibleValueInterface>(QAccessible::ValueInterface);
  }
  QAccessibleTableInterface& table() const {
    return inner<QAccessibleTableInterface>(QAccessible::TableInterface);
  }

  // Qt's cache owns both: it made the inner one first, and deletes both with their widget.
  QAccessibleInterface& inner_;
};

// Every widget's interface is the gate. The one in front of it comes from the factories
// installed before this one (Qt's, the kit's), asked through Qt's own query while this factory
// steps aside for that widget; Qt's cache keeps both and hands out the gate, made last.
QAccessibleInterface* gateFactory(const QString&, QObject* object) {
  static QObject* askingFor = nullptr;
  if (!object || !object->isWidgetType() || object == askingFor) return nullptr;
  QObject* const outer = std::exchange(askingFor, object);
  QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
  askingFor = outer;
  return inner ? new Gate(*inner) : nullptr;
}

}  // namespace

void installAccessibility() {
  // Later factories are asked first.
  static const bool installed = [] {
    QAccessible::installFactory(radioFactory);
    QAccessible::installFactory(gateFactory);
    return true;
  }();
  static_cast<void>(installed);
}

void announceEnabledChange(QWidget& window) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.disabled = true;
  auto announce = [&changed](QWidget* widget) {
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
  };
  announce(&window);
  for (QWidget* widget : window.findChildren<QWidget*>())
    if (!widget->isWindow()) announce(widget);
}

}  // namespace kit
