// Control of the simulated recordings, for tests and benchmarks only.
// Every function is thread-safe.
//
// Each recording channel of the site ("recording": true) has a history
// over a sliding window of local calendar days ending on the window's end
// day: per hour a continuous (type 0), motion (1), alarm-input (2), event
// (3) or smart (7) file, or a gap; the file of 23:00 always runs to 01:00
// of the next day. File names are "chCC_DD_YYYYMMDDhhmmss" (DD the disk,
// 00 the memory card of a device without disks). Searches, tags, motion
// segments and playback all read this one history.
#ifndef CORVANE_PLATFORM_ORBNET_ORBNETSIMPLAYBACK_H
#define CORVANE_PLATFORM_ORBNET_ORBNETSIMPLAYBACK_H

#include <cstdint>
#include <string>
#include <vector>

namespace OrbNetSim {

struct RecordFile {
    std::string name;
    int64_t begin = 0;             // seconds since 1970
    int64_t end = 0;               // the next file's begin when they touch
    uint32_t size = 0;
    int type = 0;
    int disk = 0;
    bool locked = false;
};

// The history of a channel in ascending time; empty when the channel does
// not record.
std::vector<RecordFile> RecordHistory(const std::string& serial, int channel);

// Days in the window (default 7) and its end (0: now).
void SetRecordWindow(int days, int64_t end = 0);
// Results per page (default 4000) and the number of "still searching"
// answers before the first result (default 1).
void SetSearchPaging(int pageSize, int busyAnswers);
// Played speed of playback streams relative to real time (default 1).
void SetPlaybackRate(double rate);
// Playback streams start but send nothing (no header, no data) while set.
void SetPlaybackSilent(bool silent);
// Stored pictures: one a minute by schedule inside continuous files (type
// 0) and one at the begin of every motion (1) and alarm-input (2) file,
// named "chCC_YYYYMMDDhhmmss_K" (K the type). A picture added here is
// listed besides them under its own name, as a device may answer.
void AddStoredPicture(const std::string& serial, int channel, const std::string& name, int64_t time, int type);
// Back to the defaults; tags and added pictures removed.
void ResetRecordings();

// Playback handles whose stream still runs.
int PlaybackStreamCount();
// Speed limit last set on a playback handle (kbps, 0 none); -1 unknown handle.
int PlaybackSpeedLimit(int handle);

} // namespace OrbNetSim

#endif
