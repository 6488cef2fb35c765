// Common utility library: free space of a volume, and mounting network
// shares onto local folders. A mount binds the share's folder (as the site
// of simulated NAS shares, CommonUtilSim.h, gives it) under the local
// folder; the account must match the share's.
#ifndef CORVANE_PLATFORM_COMMONUTIL_COMMONUTIL_H
#define CORVANE_PLATFORM_COMMONUTIL_COMMONUTIL_H

#include <cstdint>

// 0 when something is mounted at the path (or it is a volume root), with
// its total and free bytes.
int GetLocalDriveSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes);
// 0 on success. kind 10: a NAS share "host" + "/" + remotePath.
int MapNetworkDriveToLocal(int kind, const char* host, const char* remotePath, const char* localFolder,
                           const char* account, const char* password);
// Unmounts the folder; it stays as an empty folder.
int MapCancelLocalTarget(const char* localFolder, int force);

#endif
