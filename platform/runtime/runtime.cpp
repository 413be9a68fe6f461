/*
 * Keeps the run time's single State: the QApplication it made, the handler table, layouts and
 * loaded windows by id, and the exit routines. initialise fills it, and loadWindow builds a Window
 * from a layout and registers it. destroyWindow posts destroyNow, which takes owned windows first
 * and ends the loop once the last window leaves while runMessageLoop runs. endProgram empties
 * everything at once so a test can start again.
 */
#include "runtime/runtime.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "kit/accessible.h"
#include "kit/modal.h"
#include "runtime/layout.h"
#include "runtime/timer.h"
#include "runtime/window.h"

namespace rt {

namespace {

struct State {
  std::unique_ptr<QApplication> ownApplication;
  HandlerTable handlers;
  std::map<int, WindowLayout> layouts;
  // A QPointer turns null when its window is deleted, and find then treats the window as not
  // loaded even though the entry stays.
  std::map<int, QPointer<Window>> windows;
  std::vector<void (*)()> exitRoutines;
  // Keeps the exit routines from running twice, from atexit and from endProgram; endProgram resets
  // it.
  bool exitRoutinesRan = false;
  // Only while this is set does emptying the window list end the loop.
  bool loopRunning = false;
  std::string programDirectory;
  std::string programFileName;
};

State& state() {
  static State s;
  return s;
}

Window* find(int id) {
  auto it = state().windows.find(id);
  return it == state().windows.end() ? nullptr : it->second.data();
}

// Owned windows are collected first because the recursive calls erase from the map. With window 1
// owning 2 and 2 owning 3, destroying raises on 3, then 2, then 1.
void destroyNow(int id) {
  Window* w = find(id);
  if (!w) return;
  // Owned windows go first, each with its own event, as the owner's end takes them along.
  std::vector<int> owned;
  for (const auto& [other, window] : state().windows)
    if (window && window->owner() == w) owned.push_back(other);
  for (int other : owned)
    destroyNow(other);
  // Raised before the erase, so its handler can still reach the window through window().
  w->raiseDestroying();
  // No tick may reach a window that is leaving the list: its handler would find it gone.
  for (Timer* timer : w->findChildren<Timer*>())
    timer->setPeriod(0);
  state().windows.erase(id);
  w->hide();
  // The window disappears now but is deleted only when deferred deletes run, after the current
  // handler returns.
  w->deleteLater();
  if (state().windows.empty() && state().loopRunning) QCoreApplication::exit(0);
}

}  // namespace

void initialise(StartupOptions options) {
  // Before the QApplication: Qt's fatal messages while it is made (no display, a platform
  // plugin that cannot load) end through the fatal path too.
  installFatalHandlers();
  State& s = state();
  if (!QCoreApplication::instance()) {
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "xhtimer";
    static char* argv[] = {name, nullptr};
    s.ownApplication = std::make_unique<QApplication>(argc, argv);
    // The program's end, once its entry routine has returned: the exit routines run. The
    // QApplication is left to the process's end, since Qt's own statics are gone by now.
    std::atexit([] {
      runExitRoutines();
      static_cast<void>(state().ownApplication.release());
    });
  }
  // The loop ends only through destroyNow's exit call, never because Qt saw the last window close.
  qApp->setQuitOnLastWindowClosed(false);
  kit::installAccessibility();
  const QString exe = QCoreApplication::applicationFilePath();
  s.programFileName = QFileInfo(exe).fileName().toStdString();
  s.programDirectory = options.programDirectory.empty()
                           ? QFileInfo(exe).absolutePath().toStdString()
                           : options.programDirectory;
  // Relative file names in the program resolve against the program directory.
  QDir::setCurrent(QString::fromStdString(s.programDirectory));
  s.handlers = std::move(options.handlers);
  // A repeated initialise starts from no layouts, and a later layout with an id already seen
  // replaces the earlier one.
  s.layouts.clear();
  for (const QString& path : options.layouts) {
    QFile file(path);
    WindowLayout layout;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !parseLayout(file.readAll(), layout, error))
      fatalError("载入窗口模板数据段出错!");
    // Every handler named by the window's events or its controls' events must be in the table.
    auto names = [&](const std::map<QString, QString>& events) {
      for (const auto& [event, handler] : events)
        if (!s.handlers.count(handler.toStdString())) fatalError("载入窗口模板数据段出错!");
    };
    names(layout.events);
    for (const ControlLayout& c : layout.controls)
      names(c.events);
    s.layouts[layout.id] = std::move(layout);
  }
}

void addExitRoutine(void (*routine)()) {
  auto& list = state().exitRoutines;
  // Duplicates are matched by pointer; the order of first addition is the order they run in.
  if (std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

void runExitRoutines() {
  if (state().exitRoutinesRan) return;
  state().exitRoutinesRan = true;
  for (auto routine : state().exitRoutines)
    routine();
}

bool loadWindow(WindowId id, std::optional<WindowId> owner, bool modal) {
  // An already loaded window raises no events and is not waited on, even when modal is asked for.
  if (Window* open = find(id.value)) {
    if (open->isMinimized())
      open->showNormal();
    else {
      open->raise();
      open->activateWindow();
    }
    return true;
  }
  auto layout = state().layouts.find(id.value);
  if (layout == state().layouts.end()) return false;
  // An owner id that is not loaded gives a window without an owner.
  Window* ownerWindow = owner ? find(owner->value) : nullptr;
  // The handlers raised below may delete the window, for example through processPendingEvents
  // running a posted destroy, so each step checks w.
  QPointer<Window> w = new Window(layout->second, state().handlers, ownerWindow);
  // Registered before created is raised, so its handler finds the window through window().
  state().windows[id.value] = w;
  w->raiseCreated();
  if (w) w->raiseFirstMoved();
  if (w) w->raiseSizeChanged();
  // A window destroyed or removed during its own events is not shown, and the call still counts as
  // a success.
  if (!w || !find(id.value)) return true;
  kit::keepWithOwner(*w, ownerWindow);
  if (!modal) {
    w->show();
    return true;
  }
  // The owner takes no input until the window is gone; the program's other windows do.
  const kit::OwnerBlocked ownerBlocked(ownerWindow, *w);
  QEventLoop loop;
  // The nested loop ends when the deferred delete after destroyNow actually destroys the window.
  QObject::connect(w.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  kit::showActive(*w);
  if (w) loop.exec();
  return true;
}

bool isLoaded(WindowId id) {
  return find(id.value) != nullptr;
}

void destroyWindow(WindowId id) {
  // A zero-delay timer runs once control is back in an event loop. A second request for the same
  // id then finds nothing and does nothing.
  QTimer::singleShot(0, qApp, [value = id.value] { destroyNow(value); });
}

Window& window(WindowId id) {
  Window* w = find(id.value);
  // A window that is not loaded gets the same fatal text as a missing control.
  if (!w) missingControl();
  return *w;
}

QObject* findControl(WindowId window, int id) {
  Window* w = find(window.value);
  return w ? w->control(id) : nullptr;
}

void missingControl() {
  fatalError("指定窗口或窗口组件不存在或尚未载入");
}

void endProgram() {
  while (!state().windows.empty())
    destroyNow(state().windows.begin()->first);
  // Deletes the windows themselves before the exit routines run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  runExitRoutines();
  state().exitRoutines.clear();
  state().exitRoutinesRan = false;
}

void runMessageLoop() {
  if (state().windows.empty()) return;
  state().loopRunning = true;
  QApplication::exec();
  state().loopRunning = false;
  // The windows are gone before the exit routines run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void processPendingEvents() {
  // Posted events go first, then everything else the event loop has waiting, including window
  // system events.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

const std::string& programDirectory() {
  return state().programDirectory;
}
const std::string& programFileName() {
  return state().programFileName;
}

int screenWidth() {
  // The primary screen's whole geometry, not just its available area.
  return QGuiApplication::primaryScreen()->geometry().width();
}
int screenHeight() {
  return QGuiApplication::primaryScreen()->geometry().height();
}

void moveControl(QWidget& control, int left, int top, int width, int height) {
  const QRect now = control.geometry();
  // kKeep keeps any value, but -1 keeps only the width or height: a left of -1 moves the control
  // there. On geometry (5,5,100,20), moveControl(c, kKeep, 10, -1, 40) gives (5,10,100,40).
  control.setGeometry(left == kKeep ? now.left() : left, top == kKeep ? now.top() : top,
                      width == kKeep || width == -1 ? now.width() : width,
                      height == kKeep || height == -1 ? now.height() : height);
}

}  // namespace rt
