// The simulated site: what the site file describes, as plain data.
#ifndef CORVANE_PLATFORM_ORBNET_SIMSITE_H
#define CORVANE_PLATFORM_ORBNET_SIMSITE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OrbNetInternal {

struct SimChannel {
    std::string name;
    bool online = true;            // analog: enabled; IP: the IP camera answers
    int resolutionIndex = 27;      // main stream resolution index (command 1040)
    bool recording = false;
    // IP channels: the camera behind it.
    std::string address;
    uint16_t port = 8000;
    std::string user = "admin";
    int remoteChannel = 1;
};

struct SimAlarmIn {
    int number = 0;                // local: 0-31; IP: position in the IP alarm table
    std::string name;
    std::vector<int> channels;     // linked channel numbers
    int ipDevice = 0;              // IP inputs: IP device number (1-based)
    int input = 1;                 // IP inputs: input number on that device
};

struct SimNetDisk {
    std::string address;
    std::string path;
};

struct SimDisk {
    uint32_t capacityMB = 0;
    uint32_t freeMB = 0;
    uint32_t state = 0;
};

// Stored bytes of one record that differ from what the library derives
// from the description.
struct SimRecordOverride {
    uint32_t command = 0;          // read command
    int channel = -1;              // -1: device-wide
    std::string hex;               // whole record, when given
    std::map<uint32_t, uint8_t> bytes; // offset -> byte
};

// Capability documents and picture sizes shared by devices of one model.
struct SimModel {
    std::string name;
    std::map<uint32_t, std::string> abilities;   // type -> XML text
    std::vector<int> jpegAccepted;
    std::vector<int> jpegAdvertised;
    std::map<uint32_t, uint32_t> abilityRefusals; // type -> error
};

struct SimDevice {
    std::string kind = "encoder";  // "encoder" | "nvr"
    std::string name;
    std::string serial;
    std::string model;
    uint16_t typeCode = 0;
    std::string typeName;
    std::vector<std::string> addresses;
    uint16_t port = 8000;
    std::string user = "admin";
    std::string password;
    bool online = true;
    bool activated = true;
    int startChannel = 1;
    int ipStartChannel = 0;        // 0: startChannel + 32
    std::vector<SimChannel> analog;
    std::vector<SimChannel> ip;
    int zeroCount = 0;
    bool zeroEnabled = true;
    std::vector<SimAlarmIn> alarmInputs;
    std::vector<SimAlarmIn> ipAlarmInputs;
    int alarmOutputs = 0;
    std::vector<SimNetDisk> netDisks;
    std::vector<SimDisk> disks;
    uint8_t supportByte = 0;
    uint8_t v40SupportFlags = 0;
    uint32_t softwareVersion = 0x00030004;
    uint32_t softwareBuildDate = 0x00140101;
    int loginDelayMs = 0;
    std::vector<uint32_t> unsupported;           // commands answered with 23
    std::vector<SimRecordOverride> records;
    std::shared_ptr<const SimModel> modelData;   // never null after loading
    std::vector<int> jpegAccepted;                // empty: the model's
    std::vector<int> jpegAdvertised;              // empty: the model's

    int IpStart() const { return ipStartChannel > 0 ? ipStartChannel : startChannel + 32; }
};

struct SimIpServerEntry {
    std::string name;              // empty: not known by name
    bool bySerial = true;          // known by the device's serial
    std::string serial;            // the site device it resolves to
};

struct SimIpServer {
    std::string address;
    uint16_t port = 7071;
    std::vector<SimIpServerEntry> entries;
};

struct SimMediaServer {
    std::string name;
    std::string address;
    uint16_t mgmtPort = 11119;
    uint16_t listenPort = 554;
    uint16_t poolLow = 10000;
    uint16_t poolHigh = 10400;
    bool online = true;
};

struct SimSite {
    std::vector<SimDevice> devices;
    std::vector<SimIpServer> ipServers;
    std::vector<SimMediaServer> mediaServers;
    // Host names the site answers before the system resolver: lower-case
    // name -> numeric addresses (canonical text), in the order answered.
    std::map<std::string, std::vector<std::string>> names;
    int offlineConnectMs = 0;      // time an unreachable login waits (capped by the connect time)
};

// Parses a site file. Relative document paths resolve against baseDir.
// Never throws: a value of the wrong type is an error naming its key.
bool ParseSite(const std::string& json, const std::string& baseDir, SimSite* site, std::string* error);

// Files the site names (the site file, capability documents, a hosts file)
// are read only when regular and at most `limit` bytes long.
const size_t kMaxSiteFileBytes = 16u << 20;
const size_t kMaxDocumentBytes = 4u << 20;
bool ReadBoundedFile(const std::string& path, size_t limit, std::string* text, std::string* error);

// One text per address, so that every spelling of an IPv6 address (as
// resolvers print them) reaches the same device; host names lower-cased,
// anything else unchanged.
std::string CanonicalAddress(const std::string& text);
// True for a numeric IPv4 or IPv6 address.
bool IsNumericAddress(const std::string& text);

// Name resolution of the running site (SimNames.cpp): the site's names
// first, then the hosts file when one is set (OrbNetSim::SetHostsFile or
// $CORVANE_SIMHOSTS) and else the system. Installed into the portable
// runtime's resolver when a site is loaded.
void SetSiteNames(const std::map<std::string, std::vector<std::string>>& names);
void SetHostsFile(const std::string& path);
void InstallNameResolver();
// The answer for one name: addresses in order; false when the name is left
// to the system; true with no addresses when it is unknown.
bool LookUpName(const std::string& name, std::vector<std::string>* addresses);

} // namespace OrbNetInternal

#endif
