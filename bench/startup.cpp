// The program's start as a user starts it, up to the main window shown: the same steps as
// ProgramEntry, then the moment shown is reported and the program ends through its exit path.
// Power actions go to a recording shell; the desktop shortcut is written as for a user.
#include "app/program.h"
#include "app/ui/main_window_ids.h"
#include "recording_shell.h"
#include "runtime/runtime.h"
#include "runtime/window.h"
#include "shown_moment.h"

int main() {
  bench::RecordingShell shell(/*realDesktop=*/true);
  StartProgram();
  bench::FirstShown shown([] { return &rt::window(main_window::MainWindow); },
                          [] {
                            bench::reportShown();
                            rt::endProgram();
                          });
  shown.arm();
  rt::runMessageLoop();
  return 0;
}
