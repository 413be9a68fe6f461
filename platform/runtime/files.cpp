#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSaveFile>

#include "runtime/runtime.h"

namespace rt {

bool fileExists(const std::string& name) {
  // The name itself counts, not what it points to: a dangling link is there too.
  struct stat info {};
  return !name.empty() && ::lstat(name.c_str(), &info) == 0;
}

bool isReadableFile(const std::string& name) {
  // O_NONBLOCK: a FIFO of that name must not hang the caller.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

bool writeFile(const std::string& name, std::string_view bytes) {
  QSaveFile file(QString::fromStdString(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

std::string programPath(std::string_view fileName) {
  return programDirectory() + "/" + std::string(fileName);
}

}  // namespace rt
