// What assistive tools (screen readers, automation) see of the program and what they may do:
// Qt's own accessible interfaces, the kit's where Qt's would misname a control, and one gate in
// front of every widget's that keeps them from acting on a window that a modal blocks.
#pragma once

class QWidget;

namespace kit {

// Once, when the application exists and before any window is made.
void installAccessibility();
// Tells assistive tools that the controls of `window` became operable or no longer are.
void announceEnabledChange(QWidget& window);

}  // namespace kit
