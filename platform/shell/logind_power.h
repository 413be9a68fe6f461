// Power off, restart and suspend through logind's manager on the system bus. Every failure
// (no bus, no logind, a refusal, an error reply) passes in silence and changes nothing.
#pragma once

class QDBusConnection;

namespace shell {

// Mode 1 powers off, 2 restarts, 4 suspends; any other mode does nothing. Without force a
// block inhibitor lock on the action stops it; with force the locks are not looked at.
void logindShutDown(int mode, bool force);

// The connection logindShutDown talks over: the system bus, at DBUS_SYSTEM_BUS_ADDRESS when
// that is set (read anew on each call). A lost connection is opened again.
QDBusConnection logindBus();

}  // namespace shell
