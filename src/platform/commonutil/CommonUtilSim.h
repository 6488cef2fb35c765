// The simulated NAS shares behind the common utility library, for tests
// and benchmarks only. Thread-safe.
#ifndef CORVANE_PLATFORM_COMMONUTIL_COMMONUTILSIM_H
#define CORVANE_PLATFORM_COMMONUTIL_COMMONUTILSIM_H

#include <string>

namespace CommonUtilSim {

// The share "host/path" served from folder to that account.
void AddShare(const std::string& share, const std::string& folder, const std::string& account,
              const std::string& password);
void ClearShares();
// Mounts made and not cancelled.
int MountCount();
// The next `times` mounts fail.
void FailMounts(int times);

} // namespace CommonUtilSim

#endif
