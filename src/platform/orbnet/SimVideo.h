// The simulated cameras' video: one short H.264 loop per stream profile,
// encoded once from a moving test picture and shared by every channel. A PTZ
// camera turned away from its home view sends a loop of its own view of the
// same picture, extended into a scene all round.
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

// Where a PTZ camera looks: pan 0..359, tilt -90..90 (up positive), zoom
// 1..32. At zoom 1 a picture spans 60 x 40 degrees; the home view (0, 0, 1)
// shows exactly the profile's own loop.
struct View {
    int pan = 0;
    int tilt = 0;
    int zoom = 1;
    bool operator==(const View& o) const { return pan == o.pan && tilt == o.tilt && zoom == o.zoom; }
    bool Home() const { return pan == 0 && tilt == 0 && zoom == 1; }
};

// The view rounded to the steps loops are made for (2 degrees at zoom 1,
// 1 degree closer in), clamped to the ranges above.
View QuantiseView(const View& view);

// The loop of a profile seen through a (quantised) view: the profile's loop
// for the home view, else a one-second loop of its own, made on first use
// and kept among the last kViewLoopLimit used (memory only). Same size and
// header as the profile's loop and starting with a key frame, so that a
// sender may switch to it at any frame. Null (with *error) when it cannot
// be encoded.
std::shared_ptr<const VideoLoop> ViewLoopFor(const OrbNetSim::VideoProfile& profile, const View& view,
                                             std::string* error = nullptr);
constexpr size_t kViewLoopLimit = 8;
size_t ViewLoopsCached();

// Encodes the loop of a view (any view; the home view renders the test
// picture itself).
bool EncodeViewLoop(const OrbNetSim::VideoProfile& profile, const View& view, VideoLoop* loop, std::string* error);

// SimPTZ.cpp: whether the channel takes PTZ commands, and where it looks
// (false while it has seen no command: the home view).
bool IsPTZChannel(const std::string& serial, int channel);
bool PTZViewOf(const std::string& serial, int channel, View* view);

// Stops every live stream (library cleanup).
void LiveStopAll();

// Reads the site's "streamProfiles" {"main": {...}, "sub": {...}} (width,
// height, frameRate, bitRateKbps, keyInterval; any left out keeps the
// derived value). Without the member the derived profiles apply. False with
// *error for a malformed or invalid profile.
bool LoadStreamProfiles(const std::string& json, std::string* error);

} // namespace OrbNetInternal

#endif
