// The simulated cameras' video: one short H.264 loop per stream profile,
// encoded once from a moving test picture and shared by every channel.
#ifndef CORVANE_PLATFORM_ORBNET_SIMVIDEO_H
#define CORVANE_PLATFORM_ORBNET_SIMVIDEO_H

#include "platform/container/StreamFormat.h"
#include "platform/orbnet/OrbNetSimVideo.h"

#include <memory>
#include <string>
#include <vector>

namespace OrbNetInternal {

struct VideoLoop {
    OrbNetSim::VideoProfile profile;
    StreamFormat::StreamHeader header;
    uint8_t headerRaw[StreamFormat::kHeaderSize] = {};
    struct Frame {
        bool key = false;
        std::vector<uint8_t> au;   // Annex B access unit; key frames carry SPS/PPS
    };
    std::vector<Frame> frames;     // starts with a key frame
};

// The loop of a profile: from memory, else the disk cache, else encoded now.
// Null (with *error) when no H.264 encoder can make it.
std::shared_ptr<const VideoLoop> LoopFor(const OrbNetSim::VideoProfile& profile, std::string* error = nullptr);

// Frames of a profile's loop: two seconds, rounded up to whole key intervals.
int LoopFrames(const OrbNetSim::VideoProfile& profile);

// Encodes a loop with libavcodec (libx264 when present).
bool EncodeLoop(const OrbNetSim::VideoProfile& profile, VideoLoop* loop, std::string* error);

// Stops every live stream (library cleanup).
void LiveStopAll();

// Reads the site's "streamProfiles" {"main": {...}, "sub": {...}} (width,
// height, frameRate, bitRateKbps, keyInterval; any left out keeps the
// derived value). Without the member the derived profiles apply. False with
// *error for a malformed or invalid profile.
bool LoadStreamProfiles(const std::string& json, std::string* error);

} // namespace OrbNetInternal

#endif
