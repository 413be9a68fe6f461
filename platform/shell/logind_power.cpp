// Power off, restart and suspend through org.freedesktop.login1.Manager: ask Can…, look at the
// block inhibitor locks unless forced, then ask for the action with interactive authentication.
#include "shell/logind_power.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace shell {
namespace {

// A question to logind is answered at once; this only bounds a bus or logind that hangs.
constexpr int kCallTimeoutMs = 3000;

struct PowerAction {
  const char* canMethod;
  const char* method;
  const char* lock;  // the inhibitor lock type that vetoes it
};

const PowerAction* actionOf(int mode) {
  static constexpr PowerAction powerOff{"CanPowerOff", "PowerOff", "shutdown"};
  static constexpr PowerAction reboot{"CanReboot", "Reboot", "shutdown"};
  static constexpr PowerAction suspend{"CanSuspend", "Suspend", "sleep"};
  switch (mode) {
    case 1:
      return &powerOff;
    case 2:
      return &reboot;
    case 4:
      return &suspend;
    default:
      return nullptr;
  }
}

QDBusMessage managerCall(const QString& method) {
  QDBusMessage message = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), method);
  // Never wait for the bus to activate a logind that is not running: the error comes at once.
  message.setAutoStartService(false);
  return message;
}

// The reply to a method without arguments, or an error message. QDBus::Block: the event loop
// must not run meanwhile, or the caller's own timer could fire into itself.
QDBusMessage ask(const QDBusConnection& bus, const QString& method) {
  return bus.call(managerCall(method), QDBus::Block, kCallTimeoutMs);
}

bool systemAllows(const QDBusConnection& bus, const PowerAction& action) {
  const QDBusMessage reply = ask(bus, QString::fromLatin1(action.canMethod));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("s"))
    return false;
  const QString answer = reply.arguments().constFirst().toString();
  return answer == QLatin1String("yes") || answer == QLatin1String("challenge");
}

// True while some program holds a block lock on the action, and when the locks cannot be
// read: a veto we cannot see might be there.
bool vetoed(const QDBusConnection& bus, const PowerAction& action) {
  const QDBusMessage reply = ask(bus, QStringLiteral("ListInhibitors"));
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a(ssssuu)"))
    return true;
  const QString lock = QString::fromLatin1(action.lock);
  const QDBusArgument locks = reply.arguments().constFirst().value<QDBusArgument>();
  bool blocked = false;
  // Read to the end even once a block is found: each begin needs its end, or the reader
  // that the begin made is lost.
  locks.beginArray();
  while (!locks.atEnd()) {
    QString what, who, why, mode;
    uint uid = 0;
    uint pid = 0;
    locks.beginStructure();
    locks >> what >> who >> why >> mode >> uid >> pid;
    locks.endStructure();
    blocked = blocked || (mode == QLatin1String("block") && what.split(u':').contains(lock));
  }
  locks.endArray();
  return blocked;
}

}  // namespace

QDBusConnection logindBus() {
  static const QString name = QStringLiteral("xh-logind-power");
  static QString openedFor;  // the address the held connection was opened for
  const QString address = QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"));
  const QDBusConnection held(name);
  if (held.isConnected() && address == openedFor) return held;
  QDBusConnection::disconnectFromBus(name);
  openedFor = address;
  return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                           : QDBusConnection::connectToBus(address, name);
}

void logindShutDown(int mode, bool force) {
  const PowerAction* action = actionOf(mode);
  if (action == nullptr) return;
  const QDBusConnection bus = logindBus();
  if (!bus.isConnected()) return;
  if (!systemAllows(bus, *action)) return;
  if (!force && vetoed(bus, *action)) return;

  QDBusMessage call = managerCall(QString::fromLatin1(action->method));
  call << true;  // interactive: the desktop's authentication agent may ask the user
  call.setInteractiveAuthorizationAllowed(true);
  // Not waiting for the reply: an authentication dialog may stay open for as long as the user
  // likes, and the connection stays open so that the request lives on meanwhile.
  bus.send(call);
}

}  // namespace shell
