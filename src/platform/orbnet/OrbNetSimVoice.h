// What the simulated voice talks and broadcast look like, for tests only.
// A talk breaks off with OrbNetSim::RaiseException(login, 0x8001, handle).
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMVOICE_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMVOICE_H

#include <string>
#include <vector>

namespace OrbNetSim {

// Serials of the devices with an open talk, in opening order.
std::vector<std::string> OpenTalks();
bool BroadcastRunning();
// Serials of the broadcast's members, in joining order.
std::vector<std::string> BroadcastMembers();

} // namespace OrbNetSim

#endif
