// Test control of the remote-configuration library: injected failures and
// a journal of the calls. Tests only.
#ifndef CORVANE_PLATFORM_QORM_QORMSIM_H
#define CORVANE_PLATFORM_QORM_QORMSIM_H

#include <string>
#include <vector>

class QWidget;

namespace QormSim {

// A call of `call` (e.g. "QORM_SetWndProperty") fails with this text: the
// next one, or the one after `skip` further calls of that name.
void FailNext(const std::string& call, const std::string& errorText, int skip = 0);
// The 164 bytes of the last device record QORM_ShowDeviceConfig was given.
std::vector<unsigned char> LastDeviceRecord();
// Calls as "QORM_SetLanguageType(1)", in order.
std::vector<std::string> Journal();
// Clears the journal and the injected failures, and closes every window.
void Reset();
// The device windows open now.
std::vector<QWidget*> Windows();

} // namespace QormSim

#endif
