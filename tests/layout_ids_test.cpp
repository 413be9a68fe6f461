// Every control constant of the code names the control of that number and kind in its
// window's layout, and every control of a layout has its constant.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "app/ui/main_window_ids.h"
#include "app/ui/other_window_ids.h"
#include "runtime/layout.h"

namespace {

// One control's number and kind, the form that both the constants and the parsed layout are put in
// for comparison.
struct Entry {
  int id;
  std::string kind;
};

// Keeps what follows the last colon, so "kit::ButtonEx" gives "ButtonEx"; a name without a colon
// comes back whole.
std::string kindName(const char* cppKind) {
  std::string k = cppKind;
  const auto colon = k.rfind(':');
  return colon == std::string::npos ? k : k.substr(colon + 1);
}

// Parses the window's layout file from the source tree, then checks that each constant is found
// there by name with the same number and kind.
void expectMatches(const char* file, int windowId, const std::map<std::string, Entry>& constants) {
  QFile f(QStringLiteral(XH_SOURCE_DIR "/resources/layouts/") + file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
  rt::WindowLayout layout;
  QString error;
  ASSERT_TRUE(rt::parseLayout(f.readAll(), layout, error)) << error.toStdString();
  EXPECT_EQ(layout.id, windowId) << file;
  std::map<std::string, Entry> fromLayout;
  for (const auto& c : layout.controls)
    fromLayout[c.name.toStdString()] = {c.id, c.kind.toStdString()};
  for (const auto& [name, e] : constants) {
    auto it = fromLayout.find(name);
    ASSERT_NE(it, fromLayout.end()) << name << " is not in " << file;
    EXPECT_EQ(it->second.id, e.id) << name;
    EXPECT_EQ(it->second.kind, e.kind) << name;
  }
  // Every constant was found above, so equal sizes leave no layout control without one.
  EXPECT_EQ(fromLayout.size(), constants.size()) << file << " has controls without a constant";
}

// Expands one control of a window's control list into a map entry keyed by its name, with the kind
// stripped of its namespace.
#define XH_ENTRY(name, kind, number) {#name, {number, kindName(#kind)}},

TEST(LayoutIdsTest, ConstantsMatchTheirLayouts) {
  expectMatches("main.json", main_window::MainWindow.value, {XH_MAIN_WINDOW_CONTROLS(XH_ENTRY)});
  expectMatches("reminder.json", reminder_window::ReminderWindow.value,
                {XH_REMINDER_WINDOW_CONTROLS(XH_ENTRY)});
  expectMatches("update_log.json", update_log_window::UpdateLogWindow.value,
                {XH_UPDATE_LOG_WINDOW_CONTROLS(XH_ENTRY)});
  expectMatches("about.json", about_window::AboutWindow.value,
                {XH_ABOUT_WINDOW_CONTROLS(XH_ENTRY)});
}

}  // namespace
