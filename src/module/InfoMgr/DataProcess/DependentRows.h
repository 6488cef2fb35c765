// Deletion of rows together with the rows that depend on them, so that no
// row is left that names a deleted one (a camera of a deleted channel, a map
// of a deleted group, ...). Each function deletes the rows chosen by a fixed
// condition of the caller's code, with the values bound as parameters, and
// runs all its statements in one transaction (joining the caller's, if any).
// Returns false, with everything rolled back, when a statement failed and
// the error was taken by a sink.
#pragma once

#include <string>

#include "module/InfoMgr/DataProcess/SQLite3.h"

namespace Corvane {
namespace DependentRows {

// Devices "WHERE <where>": their channels (with everything of them), arming
// rows and device rights.
bool DeleteDevices(const std::string& strWhere, const CSQLite3Params& params);
// Channels: their presets and cameras (with everything of them).
bool DeleteChannels(const std::string& strWhere, const CSQLite3Params& params);
// Groups: their maps (with everything of them) and cameras.
bool DeleteGroups(const std::string& strWhere, const CSQLite3Params& params);
// Cameras (streams): their hot spots, camera rights, places on the TV wall
// and saved preview state.
bool DeleteStreams(const std::string& strWhere, const CSQLite3Params& params);
// Maps: their hot spots, the hot regions on them and those leading to them.
bool DeleteEmaps(const std::string& strWhere, const CSQLite3Params& params);
// NVRs: their arming rows; channels linked to them are unlinked (-1).
bool DeleteNVRs(const std::string& strWhere, const CSQLite3Params& params);
// Stream media servers: cameras relayed by them take their streams from the
// device directly again (-1).
bool DeleteSMSs(const std::string& strWhere, const CSQLite3Params& params);

} // namespace DependentRows
} // namespace Corvane
