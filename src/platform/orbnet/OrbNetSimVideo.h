// Control of the simulated cameras' live video, for tests and benchmarks
// only. Every function is thread-safe.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMVIDEO_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMVIDEO_H

#include <cstdint>
#include <string>

namespace OrbNetSim {

// One stream profile: every channel with it streams the same encoded loop.
struct VideoProfile {
    int width = 352;
    int height = 288;
    int frameRate = 25;
    int bitRateKbps = 512;
    int keyInterval = 50;          // frames
    bool operator==(const VideoProfile& o) const
    {
        return width == o.width && height == o.height && frameRate == o.frameRate &&
               bitRateKbps == o.bitRateKbps && keyInterval == o.keyInterval;
    }
};

// The profile of a channel's stream (0 main, 1 sub): the override below when
// set, else the site file's "streamProfiles" entry ("main", "sub"), else
// derived from the channel's resolution (main) or CIF (sub).
VideoProfile StreamProfile(const std::string& serial, int channel, int streamType);
// Overrides the profile of every channel's stream of that type; a profile
// with width 0 removes the override.
void SetStreamProfile(int streamType, const VideoProfile& profile);
void ClearStreamProfiles();

// Folder of the encoded loops ($CORVANE_VIDEO_CACHE, else "SimVideoCache"
// beside the program). An empty folder keeps loops in memory only.
std::string VideoCacheDir();
void SetVideoCacheDir(const std::string& dir);
// Encodes (or loads) the loop of a profile now, so that the first play does
// not wait for it. False when no H.264 encoder is available.
bool PrepareLoop(const VideoProfile& profile, std::string* error = nullptr);
// Drops the loops held in memory (the disk cache stays).
void ForgetLoops();

// Live play handles of a device (all devices when empty) whose stream still runs.
int LiveStreamCount(const std::string& serial = "");
// Ends every live stream of the device as a broken link would: no more
// data on those handles (they stay valid until stopped).
bool BreakLiveStreams(const std::string& serial);
// Number of key-frame requests received for a channel (all when channel < 0).
int KeyFrameRequests(const std::string& serial, int channel = -1);

// Called on the sending thread just before each packet block leaves the
// library (for latency measurements); null removes it.
typedef void (*SendHook)(int handle, uint32_t timestampMs, void* user);
void SetSendHook(SendHook hook, void* user);

} // namespace OrbNetSim

#endif
