// A dbus-daemon of the tests' own and dbusmock's logind template on it, with the mock's record
// of the calls it received. Tests of the power actions run against these, never against the
// real system bus: whatever cannot be started is reported as a failure, never worked around.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/prctl.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr int kBusWaitMs = 10000;

inline const QString kLogindName = QStringLiteral("org.freedesktop.login1");
inline const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
inline const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

// The daemon's id of the bus a connection is on, so that two connections can be compared.
inline QString busId(const QDBusConnection& bus) {
  const QDBusMessage reply =
      bus.call(QDBusMessage::createMethodCall(
                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
               QDBus::Block, kBusWaitMs);
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                    : QStringLiteral("(no bus id)");
}

// A dbus-daemon in a temporary directory that goes down with the test process.
class PrivateBus {
 public:
  PrivateBus() = default;
  ~PrivateBus() { stop(); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Starts the daemon and points DBUS_SYSTEM_BUS_ADDRESS at it; the variable stays unset until
  // then, so that nothing meanwhile reaches the system's bus. "" when the bus runs and the
  // variable names it, else what went wrong.
  QString start() {
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) return QStringLiteral("no temporary directory");
    const QString config = dir_->filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + config;
    file.write(QStringLiteral("<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n")
                   .arg(dir_->path())
                   .toUtf8());
    file.close();

    daemon_ = std::make_unique<QProcess>();
    // A crashed test takes its bus along, and the mock quits with the bus.
    daemon_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_->start(QStringLiteral("/usr/bin/dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(kBusWaitMs)) return QStringLiteral("dbus-daemon did not start");
    const QDeadlineTimer deadline(kBusWaitMs);
    while (!daemon_->canReadLine() && !deadline.hasExpired())
      daemon_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
    if (!address_.startsWith(QStringLiteral("unix:path=") + dir_->path() + u'/'))
      return QStringLiteral("dbus-daemon gave no private address: \"") + address_ + u'"' +
             QString::fromLocal8Bit(daemon_->readAllStandardError());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toLocal8Bit());
    return {};
  }

  // DBUS_SYSTEM_BUS_ADDRESS keeps naming the address, where nothing answers any more.
  void stop() {
    if (daemon_ != nullptr) {
      daemon_->terminate();
      daemon_->waitForFinished(kBusWaitMs);
      daemon_.reset();
    }
  }

  // The bus's address, under directory().
  const QString& address() const { return address_; }
  const QTemporaryDir& directory() const { return *dir_; }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> daemon_;
  QString address_;
};

// dbusmock's logind template (/usr/bin/python3 -m dbusmock) on a private bus.
class MockLogind {
 public:
  MockLogind() = default;
  ~MockLogind() { stop(); }
  MockLogind(const MockLogind&) = delete;
  MockLogind& operator=(const MockLogind&) = delete;

  // Starts the template with its parameters on the bus at `address` and waits until `watcher`,
  // a connection to that bus, sees the mock own logind's name.
  ::testing::AssertionResult start(const QString& address, const QDBusConnection& watcher,
                                   const QString& parameters = QStringLiteral("{}")) {
    stop();
    watcher_ = watcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                    QStringLiteral("logind"), QStringLiteral("-p"), parameters});
    const QDeadlineTimer deadline(kBusWaitMs);
    while (!watcher_->interface()->isServiceRegistered(kLogindName)) {
      if (process_.waitForFinished(20) || process_.state() == QProcess::NotRunning)
        return ::testing::AssertionFailure()
               << "the mock logind did not start: "
               << QString::fromLocal8Bit(process_.readAllStandardError()).toStdString();
      if (deadline.hasExpired())
        return ::testing::AssertionFailure() << "the mock logind took no name on the bus";
    }
    return ::testing::AssertionSuccess();
  }

  // Returns when the mock has ended and its name is gone from the bus.
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(kBusWaitMs);
    const QDeadlineTimer deadline(kBusWaitMs);
    while (watcher_ && watcher_->interface()->isServiceRegistered(kLogindName) &&
           !deadline.hasExpired())
      process_.waitForFinished(20);
  }

  // A short wait while a test polls the mock.
  void pause(int milliseconds) { process_.waitForFinished(milliseconds); }

 private:
  QProcess process_;
  std::optional<QDBusConnection> watcher_;
};

// A method of dbusmock's own interface on the mock, called over `bus`. Tests call it over the
// connection of the code under test, so that the answer comes after anything that code sent.
inline QDBusMessage callMock(const QDBusConnection& bus, const QString& method,
                             const QVariantList& arguments = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kLogindName, kLogindPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
  call.setArguments(arguments);
  return bus.call(call, QDBus::Block, kBusWaitMs);
}

inline void clearMockCalls(const QDBusConnection& bus) {
  callMock(bus, QStringLiteral("ClearCalls"));
}

// The mock's record of the calls since the last clear, as "Method(arg, ...)".
inline std::vector<std::string> mockCalls(const QDBusConnection& bus) {
  const QDBusMessage reply = callMock(bus, QStringLiteral("GetCalls"));
  if (reply.type() != QDBusMessage::ReplyMessage)
    return {"GetCalls failed: " + reply.errorMessage().toStdString()};
  std::vector<std::string> result;
  const QDBusArgument log = reply.arguments().value(0).value<QDBusArgument>();
  log.beginArray();
  while (!log.atEnd()) {
    qulonglong time = 0;
    QString method;
    QVariantList arguments;
    log.beginStructure();
    log >> time >> method >> arguments;
    log.endStructure();
    QStringList texts;
    for (const QVariant& argument : arguments)
      texts << argument.toString();
    result.push_back((method + u'(' + texts.join(QStringLiteral(", ")) + u')').toStdString());
  }
  log.endArray();
  return result;
}

}  // namespace testing_support
