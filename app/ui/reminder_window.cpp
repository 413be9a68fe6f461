// The reminder window: opened by "T" and by the remind action at the lower right of the
// screen, it shows the reminder text and plays the reminder music once unless the music box
// of the main window is checked. Closing it pauses the music; the box pauses and resumes it.
#include <cmath>

#include "app/handlers.h"
#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "audio/player.h"
#include "music.h"
#include "runtime/files.h"
#include "runtime/runtime.h"
#include "runtime/window.h"

using namespace reminder_window;

namespace {

constexpr const char* kNotice =
    "宝宝-提示错误啦！\r\n\r\n云屏溪禾电脑科技 000-00000000 www.example.com";

std::string MusicFile() {
  return rt::programPath("waw.mp3");
}

}  // namespace

void OnReminderButtonClick() {
  rt::loadWindow(ReminderWindow, main_window::MainWindow, false);
}

void OnReminderCreated() {
  const std::string text = main_window::编辑框_内容->content();
  标签EX1->setCaption(text.empty() ? kNotice : text);
  rt::window(ReminderWindow)
      .move(static_cast<int>(std::trunc(rt::screenWidth() - 380.0)),
            static_cast<int>(std::trunc(rt::screenHeight() - 290.0)), rt::kKeep, rt::kKeep);
  if (main_window::选择框_提醒音乐->checked()) return;
  // A file that cannot be written is not noticed: an earlier copy holds the same music.
  rt::writeFile(MusicFile(), resources::reminderMusic());
  audio::player().play(1, MusicFile());
}

void OnReminderMoved() {
  const rt::Window& window = rt::window(ReminderWindow);
  rt::moveControl(*标签EX1, rt::kKeep, rt::kKeep,
                  static_cast<int>(std::trunc(window.clientWidth() - 1.0)),
                  static_cast<int>(std::trunc(window.clientHeight() - 32.0)));
}

void OnReminderClosing() {
  audio::player().pause();
}

void OnMusicBoxClick() {
  if (!rt::isLoaded(ReminderWindow)) return;
  if (main_window::选择框_提醒音乐->checked())
    audio::player().pause();
  else
    audio::player().resume();
}
