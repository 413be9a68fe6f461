/*
 * Shows the kit's message and input boxes as frameless dialogs and waits for each one in a local
 * event loop until it closes. A Box builds its frame, body and numbered buttons in its
 * constructor, and the caller then adds text or a field. run() sizes and centres the box, holds an
 * OwnerBlocked for the owner while its loop runs, and returns the number that done() was given.
 * The single BoxObserver lives in a function-local static; it is called once per box right after
 * the loop starts, and setBoxObserver replaces it.
 */
#include "kit/boxes.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "kit/controls.h"
#include "kit/modal.h"
#include "kit/style.h"
#include "kit/window_ex.h"

namespace kit {

namespace {

// Made on first call. An empty function means no observer is called.
BoxObserver& observer() {
  static BoxObserver instance;
  return instance;
}

// A frameless dialog in the kit's frame, with a body and a row of buttons.
class Box : public QDialog {
 public:
  // Modal to its owner only: the owner takes no input while the box is open, and the
  // program's other windows and timers go on.
  Box(const BoxInfo& info, QWidget* owner) : owner_(owner), info_(info) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(toQt(info.title));
    applySkin(*this);
    auto* frame = new WindowEx(this);
    frame->setTitle(info.title);
    // A box is closed, never minimised or maximised.
    frame->setFrameButtons(false, false);
    connect(frame, &WindowEx::closeRequested, this, [this] { done(0); });
    auto* outer = new QVBoxLayout(this);
    // The top margin keeps the body clear of the frame's title strip.
    outer->setContentsMargins(14, WindowEx::kStripHeight + 12, 14, 12);
    outer->setSpacing(12);
    body_ = new QVBoxLayout();
    body_->setSpacing(8);
    outer->addLayout(body_);
    auto* row = new QHBoxLayout();
    row->addStretch();
    for (std::size_t i = 0; i < info.buttons.size(); ++i) {
      auto* button = new ButtonEx(this);
      button->setCaption(info.buttons[i]);
      button->setObjectName(QStringLiteral("button%1").arg(i + 1));
      button->setMinimumSize(74, 26);
      // Buttons count from 1, which leaves 0 for a box closed without a button: the frame's close
      // and reject() both call done(0).
      const int number = static_cast<int>(i) + 1;
      connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
      if (number == info.defaultButton) {
        button->setDefault(true);
        button->setFocus();
        defaultButton_ = button;
      }
      buttons_.push_back(button);
      row->addWidget(button);
    }
    outer->addLayout(row);
    // Widgets made later stack above earlier ones. Lowering the frame, which was made first, keeps
    // its strip behind the body and the buttons.
    frame->lower();
  }

  void addText(std::string_view text) {
    auto* label = new QLabel(toQt(text), this);
    useFont(*label, defaultFont());
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(260);
    label->setMaximumWidth(520);
    body_->addWidget(label);
  }

  QLineEdit* addField(std::string_view initial) {
    auto* field = new QLineEdit(
        QString::fromUtf8(initial.data(), static_cast<qsizetype>(initial.size())), this);
    field->setObjectName(QStringLiteral("field"));
    useFont(*field, defaultFont());
    field->setMinimumHeight(24);
    body_->addWidget(field);
    return field;
  }

  int run() {
    // A countdown needs a default button to press and to carry the seconds, so without one it is
    // skipped. Example with 2500 ms: the button shows (3), then (2) after one second and (1) after
    // two; after three, remaining_ is -500 and the default button's number is returned.
    if (info_.countdownMs > 0 && defaultButton_) {
      remaining_ = info_.countdownMs;
      defaultCaption_ = defaultButton_->text();
      showRest();
      connect(&countdown_, &QTimer::timeout, this, [this] {
        remaining_ -= 1000;
        if (remaining_ < 1) return done(info_.defaultButton);
        showRest();
      });
      countdown_.start(1000);
    }
    adjustSize();
    // Centres the box on the owner's top-level window, not on the owner widget itself.
    if (owner_) move(owner_->window()->geometry().center() - rect().center());
    keepWithOwner(*this, owner_);
    // Lives until run() returns, so the owner is blocked for exactly as long as the loop runs.
    const OwnerBlocked ownerBlocked(owner_, *this);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    showActive(*this);
    // Queued to the loop, so the observer finds the box shown and can close it while the loop
    // runs.
    QTimer::singleShot(0, this, [this] {
      // A copy: the observer may replace itself while it runs.
      if (BoxObserver o = observer()) o(*this, info_);
    });
    // Skips the loop when the box is no longer shown, because the finished signal that quits the
    // loop would not come again.
    if (isVisible()) loop.exec(QEventLoop::DialogExec);
    return result();
  }

 protected:
  // Escape and every other rejection give 0, the same as the frame's close button.
  void reject() override { done(0); }

 private:
  void showRest() {
    // Rounds up, so 1500 ms left shows 2 and 500 ms shows 1.
    const int seconds = static_cast<int>(std::ceil(remaining_ / 1000.0));
    defaultButton_->setText(QStringLiteral("%1(%2)").arg(defaultCaption_).arg(seconds));
  }

  QPointer<QWidget> owner_;
  BoxInfo info_;
  QVBoxLayout* body_ = nullptr;
  std::vector<ButtonEx*> buttons_;
  ButtonEx* defaultButton_ = nullptr;
  QString defaultCaption_;
  QTimer countdown_;
  int remaining_ = 0;
};

}  // namespace

int messageBox(std::string_view title, std::string_view text,
               const std::vector<std::string>& buttons, int defaultButton, QWidget* owner,
               int countdownMs) {
  BoxInfo info{false, std::string(title), std::string(text), buttons, defaultButton, countdownMs};
  Box box(info, owner);
  box.addText(text);
  return box.run();
}

std::string inputBox(std::string_view title, std::string_view prompt,
                     const std::vector<std::string>& buttons, int defaultButton,
                     std::string_view initialText, QWidget* owner, int, int) {
  BoxInfo info{true, std::string(title), std::string(prompt), buttons, defaultButton, 0};
  Box box(info, owner);
  box.addText(prompt);
  // The field belongs to the box, which stays alive on this stack until the text is read after
  // run().
  QLineEdit* field = box.addField(initialText);
  field->selectAll();
  field->setFocus();
  box.run();
  return fromQt(field->text());
}

void setBoxObserver(BoxObserver o) {
  observer() = std::move(o);
}

}  // namespace kit
