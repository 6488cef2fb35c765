// Test control of the simulated alarm messages, for tests and benchmarks
// only. Every function is thread-safe.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMALARM_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMALARM_H

#include <cstdint>
#include <string>
#include <vector>

namespace OrbNetSim {

// Queues one message from the device with this serial. It is delivered on
// the library's alarm thread only if, at delivery, the device has an open
// alarm channel on a live login and is online; otherwise it is dropped.
// The length is passed to the callback as given (a wrong length is a test
// of the receiver); the payload buffer holds max(length, 1) bytes.
void RaiseAlarm(const std::string& serial, int type, const void* payload, uint32_t length);
// Queues one message whose header carries this serial, delivered whenever a
// callback is set, whatever the site knows (an unknown sender).
void RaiseRawAlarm(const std::string& headerSerial, int type, const void* payload, uint32_t length);
// Waits until every queued message was delivered or dropped.
bool WaitForAlarms(int timeoutMs = 5000);
// Open alarm channels of the device (all devices when empty).
int OpenAlarmChannels(const std::string& serial = "");
// Messages delivered to the callback since the last site load.
uint64_t DeliveredAlarms();

// Payloads of the message types, filled as a device sends them.
// V30 layout (268 bytes) / first layout (216 bytes): alarm type, input
// number, linked channels, affected channels and disks as 0-based indexes.
std::vector<uint8_t> AlarmV30(uint32_t alarmType, uint32_t input, const std::vector<int>& linked,
                              const std::vector<int>& channels, const std::vector<int>& disks);
std::vector<uint8_t> AlarmV1(uint32_t alarmType, uint32_t input, const std::vector<int>& linked,
                             const std::vector<int>& channels, const std::vector<int>& disks);
// Smart-analysis messages: the selector (rule event type or audio kind;
// ignored by types without one) and the channel byte.
std::vector<uint8_t> SmartAlarm(int type, uint32_t selector, uint8_t channel);

} // namespace OrbNetSim

#endif
