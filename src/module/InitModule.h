// Start-up and shut-down of the whole module layer, called by the
// application shell only: InitModule once the database files have been
// checked and the fixed texts set, UninitModule at exit. The module layer is
// started at most once per process.
#pragma once

namespace Corvane {

// Starts the device network library and its utilities library with the
// run-time key, the stream client library, the libraries' log folders, the
// error-sink registry and every manager in its fixed order, then the connect
// time-out and the remote-configuration library.
// nLogLevel: the client setting "LogLevel", for the closed libraries only.
// nLanguageType: the type of the client's current language (0 to 23, 12 to
// 23 being the second brand variant of 0 to 11), 0 when there is none.
// Does nothing when already started. Throws std::logic_error when the device
// network library or the stream client library cannot start; a manager's
// CError passes through unchanged. A failed start is not undone.
void InitModule(int nLogLevel, int nLanguageType = 0);

// Stops everything in the exact reverse order and releases the libraries.
// 0 when the module layer was never started, otherwise the device library's
// clean-up result.
int UninitModule();

// The device connect time-out (ms) of a network performance setting: 0, 1
// and 2 give 3000, 15000 and 30000; any other value 0, which keeps the
// library's own time-out.
unsigned int ConnectTimeForPerformance(int nPerformance);

// The language type the remote-configuration library takes: 12 to 23 are
// brought back to 0 to 11.
int RemoteConfigLanguageType(int nLanguageType);

} // namespace Corvane
