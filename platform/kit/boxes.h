// The kit's message box (with an optional countdown that presses the default button) and its
// input box. Both return only when closed; the program's other events run meanwhile.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QWidget;

namespace kit {

// The number of the button pressed (from 1), 0 when the box was closed otherwise. A countdown
// in milliseconds falls by 1000 each second, shown in seconds behind the default button's
// caption; below 1 the box closes as if the default button was pressed. 0: no countdown.
int messageBox(std::string_view title, std::string_view text,
               const std::vector<std::string>& buttons, int defaultButton, QWidget* owner,
               int countdownMs = 0);

// The text in the field when the box closed, however it was closed.
std::string inputBox(std::string_view title, std::string_view prompt,
                     const std::vector<std::string>& buttons, int defaultButton,
                     std::string_view initialText, QWidget* owner, int width = 60, int height = 30);

// What a shown box says; the dialog's buttons are named "button1".., its field "field".
struct BoxInfo {
  bool input = false;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  int defaultButton = 1;
  int countdownMs = 0;
};
// Tests answer boxes through this: it is called right after each box is shown.
using BoxObserver = std::function<void(QDialog& box, const BoxInfo& info)>;
void setBoxObserver(BoxObserver observer);

}  // namespace kit
