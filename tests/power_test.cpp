// Tests of the power actions over logind against dbusmock's logind template, on a private
// dbus-daemon that the suite starts itself. The real system bus is never reached: a suite that
// cannot start its own bus or mock fails.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "shell/logind_power.h"
#include "shell/shell.h"
#include "support/private_bus.h"

namespace {

using testing_support::busId;

const QString kLogind = testing_support::kLogindName;
const QString kLogindPath = testing_support::kLogindPath;
const QString kManager = testing_support::kLogindManager;
const QString kOwnConnection = QStringLiteral("power-test");
constexpr int kWaitMs = testing_support::kBusWaitMs;

using Calls = std::vector<std::string>;

// Everything Qt logs while a test runs: the service must log nothing.
std::mutex loggedMutex;
QStringList logged;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
  const std::lock_guard lock(loggedMutex);
  logged << text;
}

struct Mode {
  int mode;
  const char* can;
  const char* action;
};
const Mode kModes[] = {
    {1, "CanPowerOff", "PowerOff"}, {2, "CanReboot", "Reboot"}, {4, "CanSuspend", "Suspend"}};

// What the mock records: the question; the question and the look at the locks; the action.
Calls asked(const Mode& m) {
  return {std::string(m.can) + "()"};
}
Calls vetoed(const Mode& m) {
  return {std::string(m.can) + "()", "ListInhibitors()"};
}
Calls carriedOut(const Mode& m, bool force) {
  Calls calls = force ? asked(m) : vetoed(m);
  calls.push_back(std::string(m.action) + "(true)");
  return calls;
}

// Points DBUS_SYSTEM_BUS_ADDRESS elsewhere for one scope.
struct SystemBusAddress {
  QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  explicit SystemBusAddress(const QString& address) {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLocal8Bit());
  }
  ~SystemBusAddress() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved); }
};

class PowerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "power_test";
      static char* argv[] = {name, nullptr};
      app = new QCoreApplication(argc, argv);
    }
    bus = new testing_support::PrivateBus;
    setUpError = bus->start();
    address = bus->address();
    if (setUpError.isEmpty()) dir = &bus->directory();
  }

  static void TearDownTestSuite() {
    QDBusConnection::disconnectFromBus(kOwnConnection);
    dir = nullptr;
    delete bus;
    bus = nullptr;
  }

  void SetUp() override {
    {
      const std::lock_guard lock(loggedMutex);
      logged.clear();
    }
    previousHandler = qInstallMessageHandler(recordMessage);
    ASSERT_TRUE(setUpError.isEmpty()) << setUpError.toStdString();
    ASSERT_EQ(qgetenv("DBUS_SYSTEM_BUS_ADDRESS").toStdString(), address.toStdString());
    own = QDBusConnection::connectToBus(address, kOwnConnection);
    ASSERT_TRUE(own.isConnected()) << "cannot connect to the private bus " << address.toStdString();
    const QString privateId = busId(own);
    ASSERT_EQ(busId(shell::logindBus()).toStdString(), privateId.toStdString())
        << "the service's connection is not on the private bus";
    ASSERT_TRUE(startMock());
  }

  void TearDown() override {
    inhibitors.clear();
    stopMock();
    qInstallMessageHandler(previousHandler);
    const std::lock_guard lock(loggedMutex);
    EXPECT_TRUE(logged.isEmpty()) << "expected nothing logged, got: "
                                  << logged.join(QStringLiteral(" | ")).toStdString();
  }

  // Starts dbusmock's logind template on the private bus with the given template parameters.
  ::testing::AssertionResult startMock(const QString& parameters = QStringLiteral("{}")) {
    return mock.start(address, own, parameters);
  }

  void stopMock() { mock.stop(); }

  // Calls on the mock go over the service's own connection, so that they come after anything
  // the service has sent.
  static QDBusMessage callMock(const QString& method, const QVariantList& arguments = {}) {
    return testing_support::callMock(shell::logindBus(), method, arguments);
  }

  static void clearCalls() { testing_support::clearMockCalls(shell::logindBus()); }

  // Replaces a manager method of the mock with a piece of Python.
  static void overrideMethod(const QString& name, const QString& outSignature,
                             const QString& code) {
    const QDBusMessage reply =
        callMock(QStringLiteral("AddMethod"), {QString(), name, QString(), outSignature, code});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

  // The mock's record of the calls since the last clear, as "Method(arg, ...)".
  static Calls calls() { return testing_support::mockCalls(shell::logindBus()); }

  // Takes an inhibitor lock on the mock and holds it until the test ends or releaseLocks.
  void inhibit(const QString& what, const QString& mode) {
    ASSERT_TRUE(own.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager, QStringLiteral("Inhibit"));
    call << what << QStringLiteral("power_test") << QStringLiteral("a test holds it") << mode;
    const QDBusMessage reply = own.call(call, QDBus::Block, kWaitMs);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    inhibitors.push_back(reply.arguments().value(0).value<QDBusUnixFileDescriptor>());
    ASSERT_TRUE(inhibitors.back().isValid());
  }

  // Drops the held locks and waits until the mock has seen them go.
  void releaseLocks() {
    inhibitors.clear();
    const QDeadlineTimer deadline(kWaitMs);
    for (;;) {
      const QDBusMessage reply =
          own.call(QDBusMessage::createMethodCall(kLogind, kLogindPath, kManager,
                                                  QStringLiteral("ListInhibitors")),
                   QDBus::Block, kWaitMs);
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      const QDBusArgument locks = reply.arguments().value(0).value<QDBusArgument>();
      locks.beginArray();
      const bool none = locks.atEnd();
      locks.endArray();
      if (none) return;
      ASSERT_FALSE(deadline.hasExpired()) << "the mock still lists released locks";
      mock.pause(20);
    }
  }

  static inline QCoreApplication* app = nullptr;
  static inline testing_support::PrivateBus* bus = nullptr;
  static inline const QTemporaryDir* dir = nullptr;  // the private bus's
  static inline QString address;                     // of the private bus
  static inline QString setUpError;

  QtMessageHandler previousHandler = nullptr;
  QDBusConnection own{QString()};  // the test's own connection to the private bus
  testing_support::MockLogind mock;
  std::vector<QDBusUnixFileDescriptor> inhibitors;
};

// Through the shell the program uses when no test has put a fake in its place.
TEST_F(PowerTest, EachModeAsksFirstThenCallsItsMethodInteractively) {
  for (const Mode& m : kModes) {
    for (const bool force : {false, true}) {
      clearCalls();
      shell::current().shutDown(m.mode, force);
      EXPECT_EQ(calls(), carriedOut(m, force)) << "mode " << m.mode << ", force " << force;
    }
  }
}

TEST_F(PowerTest, ABlockLockOnTheActionStopsItUnlessForced) {
  struct Row {
    const char* what;
    const char* lockMode;
    int mode;
    bool force;
    bool carriedOut;
  };
  const Row rows[] = {
      {"shutdown", "block", 1, false, false},
      {"shutdown", "block", 2, false, false},
      {"sleep", "block", 4, false, false},
      {"idle:shutdown:handle-power-key", "block", 2, false, false},
      {"shutdown", "delay", 1, false, true},
      {"shutdown", "delay", 2, false, true},
      {"sleep", "delay", 4, false, true},
      {"sleep", "block", 1, false, true},
      {"sleep", "block", 2, false, true},
      {"shutdown", "block", 4, false, true},
      {"idle:handle-power-key:handle-lid-switch", "block", 1, false, true},
      {"shutdown", "block", 1, true, true},
      {"shutdown", "block", 2, true, true},
      {"sleep", "block", 4, true, true},
  };
  for (const Row& row : rows) {
    const Mode& m = *std::find_if(std::begin(kModes), std::end(kModes), [&](const Mode& candidate) {
      return candidate.mode == row.mode;
    });
    inhibit(QString::fromLatin1(row.what), QString::fromLatin1(row.lockMode));
    clearCalls();
    shell::logindShutDown(row.mode, row.force);
    EXPECT_EQ(calls(), row.carriedOut ? carriedOut(m, row.force) : vetoed(m))
        << "a " << row.lockMode << " lock on \"" << row.what << "\", mode " << row.mode
        << ", force " << row.force;
    releaseLocks();
  }
}

TEST_F(PowerTest, OnlyYesAndChallengeLetTheActionThrough) {
  for (const char* answer : {"no", "na", "challenge"}) {
    const QString canAnswer = QString::fromLatin1(answer);
    ASSERT_TRUE(startMock(QStringLiteral(R"({"CanPowerOff": "%1", "CanReboot": "%1",)"
                                         R"( "CanSuspend": "%1"})")
                              .arg(canAnswer)));
    for (const Mode& m : kModes) {
      clearCalls();
      shell::logindShutDown(m.mode, true);
      EXPECT_EQ(calls(), canAnswer == u"challenge" ? carriedOut(m, true) : asked(m))
          << "Can answers \"" << answer << "\", mode " << m.mode;
    }
  }
}

TEST_F(PowerTest, OtherModesCallNothing) {
  for (const int mode : {0, 3, 5, 8, -1}) {
    clearCalls();
    shell::logindShutDown(mode, true);
    EXPECT_EQ(calls(), Calls{}) << "mode " << mode;
  }
}

TEST_F(PowerTest, ErrorRepliesStopTheAction) {
  const QString failure =
      QStringLiteral("raise dbus.exceptions.DBusException('refused', name='org.example.Refused')");
  overrideMethod(QStringLiteral("CanPowerOff"), QStringLiteral("s"), failure);
  clearCalls();
  shell::logindShutDown(1, true);
  EXPECT_EQ(calls(), Calls{"CanPowerOff()"}) << "Can… failed";

  // Locks that cannot be read might hold a veto; force does not read them.
  overrideMethod(QStringLiteral("ListInhibitors"), QStringLiteral("a(ssssuu)"), failure);
  clearCalls();
  shell::logindShutDown(2, false);
  shell::logindShutDown(2, true);
  EXPECT_EQ(calls(), (Calls{"CanReboot()", "ListInhibitors()", "CanReboot()", "Reboot(true)"}))
      << "ListInhibitors failed";

  overrideMethod(QStringLiteral("ListInhibitors"), QStringLiteral("a(ss)"),
                 QStringLiteral("ret = [('shutdown', 'delay')]"));
  clearCalls();
  shell::logindShutDown(4, false);
  EXPECT_EQ(calls(), (Calls{"CanSuspend()", "ListInhibitors()"})) << "ListInhibitors of a(ss)";
}

TEST_F(PowerTest, NoLogindOnTheBusDoesNothing) {
  stopMock();
  for (const Mode& m : kModes) {
    shell::logindShutDown(m.mode, false);
    shell::logindShutDown(m.mode, true);
  }
  // Returning at all is the point here; the test's time limit catches a hang.
}

TEST_F(PowerTest, NoBusAtAllDoesNothing) {
  {
    const SystemBusAddress nowhere(QStringLiteral("unix:path=") +
                                   dir->filePath(QStringLiteral("no-bus")));
    for (const Mode& m : kModes)
      shell::logindShutDown(m.mode, true);
    EXPECT_FALSE(shell::logindBus().isConnected());
  }
  // Back on the private bus the service connects anew, and nothing reached its mock.
  ASSERT_EQ(busId(shell::logindBus()).toStdString(), busId(own).toStdString());
  EXPECT_EQ(calls(), Calls{});
}

}  // namespace
