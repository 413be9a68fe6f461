// Tests of the shell services: the .lnk files we write as an independent parser (lnkinfo)
// reads them, the shortcut file name, the desktop folder and starting a program without a shell.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/lnk_writer.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

// A non-ASCII description, so the round trip through lnkinfo also checks the writer's string
// encoding.
const std::string kDescription = "云屏溪禾电脑科技定时提醒软件";

struct TempDir {
  QTemporaryDir dir;
  std::string path() const { return dir.path().toStdString(); }
  // Joins with `/`; the name may hold spaces and non-ASCII text.
  std::string operator/(const std::string& name) const { return path() + "/" + name; }
};

// Runs the lnkinfo tool on the file and waits up to 30 seconds. It returns stdout and stderr
// together so the failure messages show both; the timeout text holds no field that `field` would
// find.
std::string lnkinfo(const std::string& file) {
  QProcess p;
  p.start(QStringLiteral(LNKINFO), {QString::fromStdString(file)});
  if (!p.waitForFinished(30000)) return "lnkinfo did not finish";
  return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
}

// The value of a "Name : value" line of lnkinfo's report, if the line is there.
std::optional<std::string> field(const std::string& report, const std::string& name) {
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    // The line must start, after blanks, with the name, followed only by blanks up to `": "`. For
    // example, `"  Local path  : /opt/x"` gives `"/opt/x"`, while a longer name that merely starts
    // with `Local path` is skipped.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, name.size(), name) != 0) continue;
    const std::size_t colon = line.find(": ", start + name.size());
    if (colon == std::string::npos) continue;
    if (line.find_first_not_of(" \t", start + name.size()) != colon) continue;
    return line.substr(colon + 2);
  }
  return std::nullopt;
}

// The whole file as raw bytes; empty when it cannot be read.
std::string readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes as little-endian: `05 00 00 00` gives 5. `at` throws if the four bytes run past
// the end.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(bytes.at(at + k));
  return v;
}

// Names in the order the directory gives them, not sorted.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(ShellLinkWriter, LnkinfoReadsTheProgramsShortcut) {
  TempDir tmp;
  // A folder name with a space and non-ASCII text, and a 5-byte target, so the path and `File
  // size: 5 bytes` are both tested.
  const std::string programDir = tmp / "程序 目录";
  fs::create_directory(programDir);
  const std::string target = programDir + "/xhtimer";
  std::ofstream(target) << "12345";
  const std::string link = tmp / "溪禾定时器.lnk";

  ASSERT_TRUE(shell::writeShellLink(link, {target, kDescription, "", programDir}));

  const std::string report = lnkinfo(link);
  EXPECT_EQ(field(report, "Local path"), target) << report;
  EXPECT_EQ(field(report, "Working directory"), programDir) << report;
  EXPECT_EQ(field(report, "Description"), kDescription) << report;
  EXPECT_EQ(field(report, "File size"), "5 bytes") << report;
  EXPECT_EQ(field(report, "Command line arguments"), std::nullopt) << report;
  // Neither the field nor any lowercase mention of arguments may appear when none were given.
  EXPECT_EQ(report.find("command line arguments"), std::string::npos) << report;

  // This lnkinfo release reports the file size as the show window value, so the header
  // fields are read straight from the file.
  const std::string bytes = readBytes(link);
  // 0x4C bytes is the length of the link header that holds these fields.
  ASSERT_GE(bytes.size(), 0x4Cu);
  EXPECT_EQ(u32At(bytes, 0x3C), 5u) << "show command";
  EXPECT_EQ(u32At(bytes, 0x14) & 0x20u, 0u) << "HasArguments set in the link flags";
}

TEST(ShellLinkWriter, WritesArgumentsOnlyWhenGiven) {
  TempDir tmp;
  const std::string link = tmp / "with-args.lnk";
  // Spaces, quotes and non-ASCII text in the arguments must come back verbatim as one string.
  const std::string arguments = "--name \"a b\" 提醒";

  ASSERT_TRUE(shell::writeShellLink(link, {"/opt/xh/xhtimer", "", arguments, ""}));

  const std::string report = lnkinfo(link);
  EXPECT_EQ(field(report, "Local path"), "/opt/xh/xhtimer") << report;
  EXPECT_EQ(field(report, "Command line arguments"), arguments) << report;
  // Empty description and working directory strings leave those fields out altogether.
  EXPECT_EQ(field(report, "Description"), std::nullopt) << report;
  EXPECT_EQ(field(report, "Working directory"), std::nullopt) << report;
}

TEST(ShellLinkWriter, WritesCharactersPastTheBmpAsSurrogatePairs) {
  // This lnkinfo release misreads surrogate pairs, so the arguments string, the last one
  // before the terminal block, is read from the bytes.
  TempDir tmp;
  const std::string link = tmp / "emoji.lnk";
  // A single emoji, a character outside the Basic Multilingual Plane, as the whole arguments
  // string.
  ASSERT_TRUE(shell::writeShellLink(link, {"/opt/xh/xhtimer", "", "😀", ""}));
  const std::string bytes = readBytes(link);
  ASSERT_GE(bytes.size(), 10u);
  // The printed forms are compared, so a failure shows every byte escaped. The length 10 is needed
  // because the literal holds zero bytes that would otherwise end it.
  EXPECT_EQ(testing::PrintToString(bytes.substr(bytes.size() - 10)),
            testing::PrintToString(std::string("\x02\x00\x3D\xD8\x00\xDE\0\0\0\0", 10)));
}

TEST(ShellLinkWriter, RefusesWhatItCannotWriteAndLeavesNoFile) {
  const struct {
    const char* what;
    shell::ShellLinkFields fields;
  } cases[] = {
      {"empty target", {"", kDescription, "", "/opt"}},
      {"stray byte", {"/opt/\xff", kDescription, "", "/opt"}},
      {"overlong form", {"/opt/x", "\xc0\xaf", "", "/opt"}},
      {"surrogate", {"/opt/x", kDescription, "\xed\xa0\x80", "/opt"}},
      {"cut short", {"/opt/x", kDescription, "", "/opt/\xe7\xa8"}},
      {"description too long", {"/opt/x", std::string(0x10000, 'a'), "", "/opt"}},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case, so a file left by one case cannot hide another.
    TempDir tmp;
    const std::string link = tmp / "x.lnk";
    EXPECT_FALSE(shell::writeShellLink(link, c.fields)) << c.what;
    EXPECT_FALSE(fs::exists(link)) << c.what;
  }
}

TEST(ShellLinkWriter, NeitherReplacesNorFollowsWhatIsThereAlready) {
  TempDir tmp;
  const std::string target = tmp / "elsewhere.lnk";
  const std::string link = tmp / "dangling.lnk";
  fs::create_symlink(target, link);
  const std::string file = tmp / "file.lnk";
  std::ofstream(file) << "mine";
  for (const std::string& name : {link, file})
    EXPECT_FALSE(shell::writeShellLink(name, {"/opt/xh/xhtimer", kDescription, "", "/opt/xh"}))
        << name;
  // `symlink_status` looks at the target path itself; nothing may have been created through the
  // dangling link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "a file was made through the link";
  EXPECT_EQ(fs::read_symlink(link), target);
  EXPECT_EQ(readBytes(file), "mine");
}

// `.lnk` is added only when the last path component has no dot: `a.b/c` gets it despite the dot in
// the folder name, while `x.y` and `x.lnk` are saved as given.
TEST(CreateShortcut, AppendsLnkWhenTheLastComponentHasNoDot) {
  const struct {
    const char* given;
    const char* saved;
    const char* notSaved;
  } cases[] = {
      {"溪禾定时器", "溪禾定时器.lnk", "溪禾定时器"},
      {"a.b/c", "a.b/c.lnk", "a.b/c"},
      {"x.lnk", "x.lnk", "x.lnk.lnk"},
      {"x.y", "x.y", "x.y.lnk"},
  };
  const auto system = shell::makeSystemShell();
  for (const auto& c : cases) {
    TempDir tmp;
    // Made for the `a.b/c` case, whose folder must exist.
    fs::create_directory(tmp / "a.b");
    EXPECT_TRUE(
        system->createShortcut(tmp / c.given, "/opt/xh/xhtimer", kDescription, "", "/opt/xh"))
        << c.given;
    EXPECT_EQ(field(lnkinfo(tmp / c.saved), "Local path"), "/opt/xh/xhtimer")
        << c.given << " should be saved as " << c.saved;
    EXPECT_FALSE(fs::exists(tmp / c.notSaved)) << c.given << " saved as " << c.notSaved;
  }
}

TEST(CreateShortcut, FalseWhenTheFileCannotBeSaved) {
  TempDir tmp;
  fs::create_directory(tmp / "folder.lnk");
  const auto system = shell::makeSystemShell();
  // A missing folder fails, and so do a folder named `folder.lnk` and `folder`, which becomes
  // `folder.lnk` once the extension is added.
  for (const std::string name : {"missing/溪禾定时器", "folder.lnk", "folder"}) {
    EXPECT_FALSE(system->createShortcut(tmp / name, "/opt/xh/xhtimer", kDescription, "", "/opt"))
        << name;
  }
  EXPECT_FALSE(fs::exists(tmp / "missing"));
  // The existing folder must be left untouched.
  EXPECT_TRUE(fs::is_empty(tmp / "folder.lnk"));
}

class DesktopFolder : public testing::Test {
 protected:
  // Points `HOME` and `XDG_CONFIG_HOME` into the temporary folder, and keeps their old values for
  // `TearDown`.
  void SetUp() override {
    save("HOME", home_);
    save("XDG_CONFIG_HOME", config_);
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmp_ / "config").c_str(), 1);
    fs::create_directories(home());
    fs::create_directories(tmp_ / "config");
  }
  void TearDown() override {
    restore("HOME", home_);
    restore("XDG_CONFIG_HOME", config_);
  }

  std::string home() const { return tmp_ / "home"; }
  void writeUserDirs(const std::string& text) {
    std::ofstream(tmp_ / "config/user-dirs.dirs") << text;
  }

 private:
  // Leaves the optional empty when the variable is unset, so `restore` unsets it again rather than
  // setting it to an empty value.
  static void save(const char* name, std::optional<std::string>& to) {
    if (const char* v = std::getenv(name)) to = v;
  }
  static void restore(const char* name, const std::optional<std::string>& from) {
    if (from) {
      setenv(name, from->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  TempDir tmp_;
  std::optional<std::string> home_, config_;
};

TEST_F(DesktopFolder, IsTheXdgDesktopDirectoryWithATrailingSlash) {
  fs::create_directory(home() + "/桌面");
  fs::create_directory(home() + "/Desktop");
  // Both folders exist; `$HOME` in the file is expanded, and the named folder wins over `Desktop`.
  writeUserDirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  EXPECT_EQ(shell::makeSystemShell()->desktopFolder(), home() + "/桌面/");
}

TEST_F(DesktopFolder, IsHomeDesktopWhenNoXdgDirectoryIsNamed) {
  fs::create_directory(home() + "/Desktop");
  EXPECT_EQ(shell::makeSystemShell()->desktopFolder(), home() + "/Desktop/");
}

TEST_F(DesktopFolder, IsEmptyWhenTheDirectoryIsMissing) {
  // With no user-dirs file, the result is `HOME/Desktop/`, empty here because that folder does not
  // exist yet.
  EXPECT_EQ(shell::makeSystemShell()->desktopFolder(), "") << "no Desktop in HOME";
  writeUserDirs("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  fs::create_directory(home() + "/Desktop");
  // Once a folder is named, `Desktop` is no longer used as a fallback, even when it exists.
  EXPECT_EQ(shell::makeSystemShell()->desktopFolder(), "") << "the named directory is missing";
  std::ofstream(home() + "/桌面") << "a file, not a folder";
  EXPECT_EQ(shell::makeSystemShell()->desktopFolder(), "") << "the name is a file";
}

bool appearsSoon(const std::vector<std::string>& files) {
  // Polls every 20 ms for up to 20 seconds, because the started program runs on its own after
  // `startProgram` returns.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    bool all = true;
    for (const auto& f : files)
      all = all && fs::exists(f);
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(StartProgram, TakesEveryWordLiterallyWithoutAShell) {
  TempDir tmp;
  const auto system = shell::makeSystemShell();
  // Only the first file name is quoted (it has a space and `$(...)`); `;` and `|` stand unquoted.
  // Exactly three files named literally show that no shell expanded or split anything.
  const std::string line =
      "/usr/bin/touch \"" + (tmp / "a $(id -u)") + "\" " + (tmp / "b;c") + " " + (tmp / "d|e");
  ASSERT_TRUE(system->startProgram(line)) << line;
  ASSERT_TRUE(appearsSoon({tmp / "a $(id -u)", tmp / "b;c", tmp / "d|e"}))
      << "files made: " << testing::PrintToString(entriesOf(tmp.path()));
  EXPECT_EQ(entriesOf(tmp.path()).size(), 3u) << testing::PrintToString(entriesOf(tmp.path()));
}

// Only an absolute path names a program: PATH is never searched, so a folder on it that holds
// an executable named like the first word of the home page's command line starts nothing.
TEST(StartProgram, FalseAndNothingStartedWhenThereIsNoSuchProgram) {
  TempDir tmp;
  const std::string made = tmp / "made";
  TempDir bin;
  // Each script makes `made` when run. Marked executable and put first on PATH, any of them would
  // create `made` if PATH were searched.
  for (const std::string name : {"C:\\Program", "touch", "no-such-program-of-ours"}) {
    std::ofstream(bin / name) << "#!/bin/sh\n/usr/bin/touch " << made << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
  // Empty and blank lines, an empty quoted word, missing programs, a whole command quoted as a
  // single word, a folder, a Windows-style path whose first word ends at the space, a bare name,
  // and a relative path.
  const std::string lines[] = {
      "",
      "   ",
      "\"\"",
      "/nonexistent/touch " + made,
      "no-such-program-of-ours " + made,
      "\"/usr/bin/touch " + made + "\"",
      tmp.path() + " " + made,
      "C:\\Program Files\\Internet Explorer\\iexplore.exe http://www.example.com/",
      "touch " + made,
      "./touch " + made,
  };
  const auto system = shell::makeSystemShell();
  for (const auto& line : lines)
    EXPECT_FALSE(system->startProgram(line)) << "[" << line << "]";
  setenv("PATH", path.c_str(), 1);
  // The 200 ms wait gives any wrongly started program time to create `made` before the folder is
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(fs::is_empty(tmp.path())) << testing::PrintToString(entriesOf(tmp.path()));
}

}  // namespace
