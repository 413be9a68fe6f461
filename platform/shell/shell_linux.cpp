// The shell services on a Linux desktop: the XDG desktop directory, .lnk shortcuts through
// our own writer, and programs started straight from their words, never through a shell.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "shell/lnk_writer.h"
#include "shell/logind_power.h"
#include "shell/shell.h"

namespace shell {
namespace {

// The program as the command line names it, when that is the absolute path of an executable
// file; "" otherwise. Nothing is looked up on PATH: a first word such as "C:\Program" must not
// find whatever a folder on PATH holds under that name.
QString resolveProgram(const QString& program) {
  const QFileInfo info(program);
  return program.startsWith(u'/') && info.isFile() && info.isExecutable() ? info.absoluteFilePath()
                                                                          : QString();
}

class LinuxShell final : public Shell {
 public:
  std::string desktopFolder() override {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty() || !QFileInfo(path).isDir()) return {};
    if (!path.endsWith(u'/')) path += u'/';
    return path.toStdString();
  }

  bool createShortcut(const std::string& file, const std::string& target,
                      const std::string& description, const std::string& arguments,
                      const std::string& workingDirectory) override {
    std::string name = file;
    const std::size_t slash = name.rfind('/');
    const std::size_t lastStart = slash == std::string::npos ? 0 : slash + 1;
    if (name.find('.', lastStart) == std::string::npos) name += ".lnk";
    return writeShellLink(name, {target, description, arguments, workingDirectory});
  }

  bool startProgram(const std::string& commandLine) override {
    QStringList words = QProcess::splitCommand(QString::fromStdString(commandLine));
    if (words.isEmpty()) return false;
    const QString program = resolveProgram(words.takeFirst());
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, words);
  }

  void shutDown(int mode, bool force) override { logindShutDown(mode, force); }
};

}  // namespace

std::unique_ptr<Shell> makeSystemShell() {
  return std::make_unique<LinuxShell>();
}

}  // namespace shell
