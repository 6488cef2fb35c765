// What the simulated PTZ cameras report, for tests only. Thread-safe.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMPTZ_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMPTZ_H

#include <cstdint>
#include <map>
#include <string>

namespace OrbNetSim {

struct PTZPosition {
    int pan = 0;                   // degrees, 0..359
    int tilt = 0;                  // degrees, -90..90
    int zoom = 1;                  // 1..32
    bool operator==(const PTZPosition& o) const { return pan == o.pan && tilt == o.tilt && zoom == o.zoom; }
};

struct PTZState {
    PTZPosition position;
    int focus = 0;
    int iris = 0;
    bool light = false;
    bool wiper = false;
    bool autoPan = false;
    uint32_t moving = 0;           // command of the move in progress, 0 none
    int movingSpeed = 0;
    std::map<int, PTZPosition> presets;
    int runningRoute = 0;          // patrol in progress, 0 none
    bool recordingPattern = false;
    bool patternRecorded = false;
    bool runningPattern = false;
    int zoomFrames = 0;            // 3D positionings received
};

// The state of a channel's PTZ; false when the channel has seen no command.
bool GetPTZState(const std::string& serial, int channel, PTZState* state);
// Forgets every channel's PTZ state (also done when a site is loaded).
void ResetPTZ();

} // namespace OrbNetSim

#endif
