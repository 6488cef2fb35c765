#include "platform/orbnet/SimSite.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/SimEngine.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace OrbNetInternal {
namespace {

class Reader {
public:
    explicit Reader(std::string* error) : m_error(error) {}

    bool Fail(const std::string& where, const std::string& what)
    {
        if (m_error)
            *m_error = where + ": " + what;
        return false;
    }

    bool Str(const Json::Value& v, const char* key, std::string* out, const std::string& where, bool required = false)
    {
        if (!v.isMember(key))
            return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
        if (!v[key].isString())
            return Fail(where, std::string("\"") + key + "\" must be a text");
        *out = v[key].asString();
        return true;
    }

    template <typename T>
    bool Int(const Json::Value& v, const char* key, T* out, long long lo, long long hi, const std::string& where,
             bool required = false)
    {
        if (!v.isMember(key))
            return required ? Fail(where, std::string("missing \"") + key + "\"") : true;
        if (!v[key].isInt64() && !v[key].isUInt64())
            return Fail(where, std::string("\"") + key + "\" must be an integer");
        long long n = v[key].isInt64() ? v[key].asInt64() : static_cast<long long>(v[key].asUInt64());
        if (n < lo || n > hi)
            return Fail(where, std::string("\"") + key + "\" out of range");
        *out = static_cast<T>(n);
        return true;
    }

    bool Bool(const Json::Value& v, const char* key, bool* out, const std::string& where)
    {
        if (!v.isMember(key))
            return true;
        if (!v[key].isBool())
            return Fail(where, std::string("\"") + key + "\" must be true or false");
        *out = v[key].asBool();
        return true;
    }

    bool IntList(const Json::Value& v, const char* key, std::vector<int>* out, long long lo, long long hi,
                 const std::string& where)
    {
        if (!v.isMember(key))
            return true;
        if (!v[key].isArray())
            return Fail(where, std::string("\"") + key + "\" must be a list");
        out->clear();
        for (const auto& e : v[key]) {
            if (!e.isInt())
                return Fail(where, std::string("\"") + key + "\" must hold integers");
            if (e.asInt() < lo || e.asInt() > hi)
                return Fail(where, std::string("\"") + key + "\" value out of range");
            out->push_back(e.asInt());
        }
        return true;
    }

private:
    std::string* m_error;
};

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

std::string Resolve(const std::string& baseDir, const std::string& path)
{
    if (path.empty() || path[0] == '/' || baseDir.empty())
        return path;
    return baseDir + (baseDir.back() == '/' ? "" : "/") + path;
}

bool ParseModel(Reader& r, const std::string& name, const Json::Value& v, const std::string& baseDir,
                SimModel* m)
{
    const std::string where = "model \"" + name + "\"";
    if (!v.isObject())
        return r.Fail(where, "must be an object");
    m->name = name;
    if (v.isMember("abilities")) {
        const Json::Value& a = v["abilities"];
        if (!a.isObject())
            return r.Fail(where, "\"abilities\" must be an object");
        for (const auto& key : a.getMemberNames()) {
            unsigned long type = 0;
            try {
                type = std::stoul(key);
            } catch (...) {
                return r.Fail(where, "ability type \"" + key + "\" is not a number");
            }
            if (type < 1 || type > 17)
                return r.Fail(where, "ability type " + key + " is not an XML document type");
            if (!a[key].isString())
                return r.Fail(where, "ability " + key + " must name a file");
            std::string ref = a[key].asString();
            std::string text;
            if (!ref.empty() && ref[0] == '<') {
                text = ref;
            } else if (!ReadFile(Resolve(baseDir, ref), &text)) {
                return r.Fail(where, "cannot read capability document \"" + ref + "\"");
            }
            m->abilities[static_cast<uint32_t>(type)] = text;
        }
    }
    if (!r.IntList(v, "jpegSizes", &m->jpegAccepted, 0, 0xFFFF, where))
        return false;
    m->jpegAdvertised = m->jpegAccepted;
    if (!r.IntList(v, "jpegAdvertised", &m->jpegAdvertised, 0, 0xFFFF, where))
        return false;
    if (v.isMember("refuseAbilities")) {
        const Json::Value& a = v["refuseAbilities"];
        if (!a.isObject())
            return r.Fail(where, "\"refuseAbilities\" must be an object");
        for (const auto& key : a.getMemberNames()) {
            if (!a[key].isUInt())
                return r.Fail(where, "refusal of " + key + " must be an error number");
            m->abilityRefusals[static_cast<uint32_t>(std::stoul(key))] = a[key].asUInt();
        }
    }
    return true;
}

bool ParseChannels(Reader& r, const Json::Value& v, const char* key, bool ip, std::vector<SimChannel>* out,
                   const std::string& where)
{
    if (!v.isMember(key))
        return true;
    const Json::Value& list = v[key];
    if (list.isUInt()) {   // a bare count
        if (list.asUInt() > 64)
            return r.Fail(where, std::string("at most 64 ") + key + " channels");
        out->assign(list.asUInt(), SimChannel{});
        return true;
    }
    if (!list.isArray())
        return r.Fail(where, std::string("\"") + key + "\" must be a count or a list");
    if (list.size() > 64)
        return r.Fail(where, std::string("at most 64 ") + key + " channels");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& c = list[i];
        const std::string cw = where + " " + key + "[" + std::to_string(i) + "]";
        SimChannel ch;
        if (c.isString()) {
            ch.name = c.asString();
        } else if (c.isObject()) {
            if (!r.Str(c, "name", &ch.name, cw) || !r.Bool(c, "online", &ch.online, cw) ||
                !r.Int(c, "resolution", &ch.resolutionIndex, 0, 255, cw) ||
                !r.Bool(c, "recording", &ch.recording, cw))
                return false;
            if (ip && (!r.Str(c, "address", &ch.address, cw) || !r.Int(c, "port", &ch.port, 1, 65535, cw) ||
                       !r.Str(c, "user", &ch.user, cw) || !r.Int(c, "remoteChannel", &ch.remoteChannel, 1, 255, cw)))
                return false;
        } else {
            return r.Fail(cw, "must be a name or an object");
        }
        out->push_back(ch);
    }
    return true;
}

bool ParseAlarmInputs(Reader& r, const Json::Value& v, const char* key, bool ip, std::vector<SimAlarmIn>* out,
                      const std::string& where)
{
    if (!v.isMember(key))
        return true;
    if (!v[key].isArray())
        return r.Fail(where, std::string("\"") + key + "\" must be a list");
    int next = 0;
    for (const auto& a : v[key]) {
        const std::string aw = where + " " + key + "[" + std::to_string(next) + "]";
        SimAlarmIn in;
        in.number = next;
        if (!a.isObject())
            return r.Fail(aw, "must be an object");
        if (!r.Int(a, "number", &in.number, 0, ip ? 127 : 31, aw) || !r.Str(a, "name", &in.name, aw) ||
            !r.IntList(a, "channels", &in.channels, 1, 255, aw))
            return false;
        if (ip && (!r.Int(a, "ipDevice", &in.ipDevice, 1, 255, aw, true) || !r.Int(a, "input", &in.input, 1, 255, aw)))
            return false;
        for (const auto& other : *out)
            if (other.number == in.number)
                return r.Fail(aw, "number used twice");
        next = in.number + 1;
        out->push_back(in);
    }
    return true;
}

bool ParseDevice(Reader& r, const Json::Value& v, int index, const std::map<std::string, std::shared_ptr<SimModel>>& models,
                 SimDevice* d)
{
    std::string where = "device " + std::to_string(index);
    if (!v.isObject())
        return r.Fail(where, "must be an object");
    if (!r.Str(v, "serial", &d->serial, where, true))
        return false;
    where = "device \"" + d->serial + "\"";
    if (d->serial.empty() || d->serial.size() > 48)
        return r.Fail(where, "serial must have 1 to 48 characters");
    if (!r.Str(v, "kind", &d->kind, where) || !r.Str(v, "name", &d->name, where) ||
        !r.Str(v, "model", &d->model, where) || !r.Int(v, "typeCode", &d->typeCode, 0, 0xFFFF, where, true) ||
        !r.Str(v, "typeName", &d->typeName, where) || !r.Int(v, "port", &d->port, 1, 65535, where) ||
        !r.Str(v, "user", &d->user, where) || !r.Str(v, "password", &d->password, where) ||
        !r.Bool(v, "online", &d->online, where) || !r.Bool(v, "activated", &d->activated, where) ||
        !r.Int(v, "startChannel", &d->startChannel, 0, 255, where) ||
        !r.Int(v, "ipStartChannel", &d->ipStartChannel, 0, 255, where) ||
        !r.Int(v, "zeroChannels", &d->zeroCount, 0, 16, where) || !r.Bool(v, "zeroEnabled", &d->zeroEnabled, where) ||
        !r.Int(v, "alarmOutputs", &d->alarmOutputs, 0, 96, where) ||
        !r.Int(v, "supportByte", &d->supportByte, 0, 255, where) ||
        !r.Int(v, "v40SupportFlags", &d->v40SupportFlags, 0, 255, where) ||
        !r.Int(v, "softwareVersion", &d->softwareVersion, 0, 0xFFFFFFFFLL, where) ||
        !r.Int(v, "softwareBuildDate", &d->softwareBuildDate, 0, 0xFFFFFFFFLL, where) ||
        !r.Int(v, "loginDelayMs", &d->loginDelayMs, 0, 60000, where))
        return false;
    if (d->kind != "encoder" && d->kind != "nvr")
        return r.Fail(where, "kind must be \"encoder\" or \"nvr\"");
    if (d->name.empty())
        d->name = d->serial;
    if (v.isMember("address")) {
        std::string a;
        if (!r.Str(v, "address", &a, where))
            return false;
        d->addresses.push_back(a);
    }
    if (v.isMember("addresses")) {
        if (!v["addresses"].isArray())
            return r.Fail(where, "\"addresses\" must be a list");
        for (const auto& a : v["addresses"]) {
            if (!a.isString() || a.asString().empty())
                return r.Fail(where, "\"addresses\" must hold texts");
            d->addresses.push_back(a.asString());
        }
    }
    if (d->addresses.empty())
        return r.Fail(where, "no address");
    if (!ParseChannels(r, v, "analog", false, &d->analog, where) || !ParseChannels(r, v, "ip", true, &d->ip, where) ||
        !ParseAlarmInputs(r, v, "alarmInputs", false, &d->alarmInputs, where) ||
        !ParseAlarmInputs(r, v, "ipAlarmInputs", true, &d->ipAlarmInputs, where))
        return false;
    // The client reads the configuration of the k-th IP alarm input in use at
    // 32 + k, counting in table order, whatever order the file lists them in.
    std::stable_sort(d->ipAlarmInputs.begin(), d->ipAlarmInputs.end(),
                     [](const SimAlarmIn& a, const SimAlarmIn& b) { return a.number < b.number; });
    if (d->IpStart() + static_cast<int>(d->ip.size()) - 1 > 255)
        return r.Fail(where, "IP channel numbers above 255");
    if (v.isMember("analogNames")) {
        const Json::Value& n = v["analogNames"];
        if (!n.isArray())
            return r.Fail(where, "\"analogNames\" must be a list");
        for (Json::ArrayIndex i = 0; i < n.size() && i < d->analog.size(); ++i)
            d->analog[i].name = n[i].asString();
    }
    for (size_t i = 0; i < d->analog.size(); ++i)
        if (d->analog[i].name.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Camera %02zu", i + 1);
            d->analog[i].name = buf;
        }
    for (size_t i = 0; i < d->ip.size(); ++i)
        if (d->ip[i].name.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "IPCamera %02zu", i + 1);
            d->ip[i].name = buf;
        }
    if (v.isMember("netDisks")) {
        if (!v["netDisks"].isArray() || v["netDisks"].size() > 16)
            return r.Fail(where, "\"netDisks\" must be a list of at most 16");
        for (const auto& n : v["netDisks"]) {
            SimNetDisk disk;
            if (!r.Str(n, "address", &disk.address, where) || !r.Str(n, "path", &disk.path, where, true))
                return false;
            if (disk.path.empty() || disk.path.size() > 127)
                return r.Fail(where, "network disk path must have 1 to 127 characters");
            d->netDisks.push_back(disk);
        }
    }
    if (v.isMember("disks")) {
        if (!v["disks"].isArray() || v["disks"].size() > 33)
            return r.Fail(where, "\"disks\" must be a list of at most 33");
        for (const auto& n : v["disks"]) {
            SimDisk disk;
            if (!r.Int(n, "capacityMB", &disk.capacityMB, 0, 0xFFFFFFFFLL, where) ||
                !r.Int(n, "freeMB", &disk.freeMB, 0, 0xFFFFFFFFLL, where) ||
                !r.Int(n, "state", &disk.state, 0, 0xFFFFFFFFLL, where))
                return false;
            d->disks.push_back(disk);
        }
    }
    std::vector<int> unsupported;
    if (!r.IntList(v, "unsupported", &unsupported, 0, 0x7FFFFFFF, where) ||
        !r.IntList(v, "jpegSizes", &d->jpegAccepted, 0, 0xFFFF, where) ||
        !r.IntList(v, "jpegAdvertised", &d->jpegAdvertised, 0, 0xFFFF, where))
        return false;
    for (int c : unsupported)
        d->unsupported.push_back(static_cast<uint32_t>(c));
    if (v.isMember("records")) {
        if (!v["records"].isArray())
            return r.Fail(where, "\"records\" must be a list");
        for (const auto& rv : v["records"]) {
            SimRecordOverride o;
            if (!rv.isObject() || !r.Int(rv, "command", &o.command, 1, 0xFFFFFFFFLL, where, true) ||
                !r.Int(rv, "channel", &o.channel, -1, 0x7FFFFFFF, where) || !r.Str(rv, "hex", &o.hex, where))
                return false;
            if (!IsGetCommand(o.command) || RecordSize(o.command) == 0)
                return r.Fail(where, "record command " + std::to_string(o.command) + " is not a read command");
            const uint32_t size = RecordSize(o.command);
            if (!o.hex.empty() && o.hex.size() != size * 2)
                return r.Fail(where, "record " + std::to_string(o.command) + " needs " + std::to_string(size * 2) +
                                         " hex digits");
            for (char c : o.hex)
                if (!std::isxdigit(static_cast<unsigned char>(c)))
                    return r.Fail(where, "record " + std::to_string(o.command) + " hex is not hexadecimal");
            if (rv.isMember("bytes")) {
                if (!rv["bytes"].isObject())
                    return r.Fail(where, "record \"bytes\" must map offsets to values");
                for (const auto& key : rv["bytes"].getMemberNames()) {
                    unsigned long off = 0;
                    try {
                        off = std::stoul(key);
                    } catch (...) {
                        return r.Fail(where, "record offset \"" + key + "\" is not a number");
                    }
                    const Json::Value& b = rv["bytes"][key];
                    if (off >= size || !b.isUInt() || b.asUInt() > 255)
                        return r.Fail(where, "record byte " + key + " out of range");
                    o.bytes[static_cast<uint32_t>(off)] = static_cast<uint8_t>(b.asUInt());
                }
            }
            d->records.push_back(o);
        }
    }
    if (!d->jpegAccepted.empty() && d->jpegAdvertised.empty())
        d->jpegAdvertised = d->jpegAccepted;
    if (!d->model.empty()) {
        auto it = models.find(d->model);
        if (it == models.end())
            return r.Fail(where, "unknown model \"" + d->model + "\"");
        d->modelData = it->second;
    } else {
        d->modelData = std::make_shared<SimModel>();
    }
    return true;
}

} // namespace

bool ParseSite(const std::string& json, const std::string& baseDir, SimSite* site, std::string* error)
{
    Reader r(error);
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string errs;
    std::istringstream in(json);
    if (!Json::parseFromStream(builder, in, &root, &errs))
        return r.Fail("site", "not valid JSON: " + errs);
    if (!root.isObject())
        return r.Fail("site", "must be an object");

    SimSite out;
    if (root.isMember("defaults") && !r.Int(root["defaults"], "offlineConnectMs", &out.offlineConnectMs, 0, 60000, "defaults"))
        return false;

    std::map<std::string, std::shared_ptr<SimModel>> models;
    if (root.isMember("models")) {
        if (!root["models"].isObject())
            return r.Fail("site", "\"models\" must be an object");
        for (const auto& name : root["models"].getMemberNames()) {
            auto m = std::make_shared<SimModel>();
            if (!ParseModel(r, name, root["models"][name], baseDir, m.get()))
                return false;
            models[name] = m;
        }
    }

    std::set<std::string> serials;
    std::set<std::string> endpoints;
    if (root.isMember("devices")) {
        if (!root["devices"].isArray())
            return r.Fail("site", "\"devices\" must be a list");
        int index = 0;
        for (const auto& dv : root["devices"]) {
            SimDevice d;
            if (!ParseDevice(r, dv, index++, models, &d))
                return false;
            if (!serials.insert(d.serial).second)
                return r.Fail("device \"" + d.serial + "\"", "serial used twice");
            for (const auto& a : d.addresses)
                if (!endpoints.insert(a + ":" + std::to_string(d.port)).second)
                    return r.Fail("device \"" + d.serial + "\"", "address " + a + " used twice");
            out.devices.push_back(std::move(d));
        }
    }

    if (root.isMember("ipServers")) {
        if (!root["ipServers"].isArray())
            return r.Fail("site", "\"ipServers\" must be a list");
        for (const auto& sv : root["ipServers"]) {
            SimIpServer s;
            const std::string where = "IP server";
            if (!r.Str(sv, "address", &s.address, where, true) || !r.Int(sv, "port", &s.port, 1, 65535, where))
                return false;
            if (sv.isMember("entries")) {
                if (!sv["entries"].isArray())
                    return r.Fail(where, "\"entries\" must be a list");
                for (const auto& ev : sv["entries"]) {
                    SimIpServerEntry e;
                    if (!r.Str(ev, "serial", &e.serial, where, true) || !r.Str(ev, "name", &e.name, where) ||
                        !r.Bool(ev, "bySerial", &e.bySerial, where))
                        return false;
                    if (!serials.count(e.serial))
                        return r.Fail(where, "entry for unknown device \"" + e.serial + "\"");
                    s.entries.push_back(e);
                }
            }
            out.ipServers.push_back(s);
        }
    }

    if (root.isMember("mediaServers")) {
        if (!root["mediaServers"].isArray())
            return r.Fail("site", "\"mediaServers\" must be a list");
        for (const auto& mv : root["mediaServers"]) {
            SimMediaServer m;
            const std::string where = "media server";
            if (!r.Str(mv, "name", &m.name, where) || !r.Str(mv, "address", &m.address, where, true) ||
                !r.Int(mv, "mgmtPort", &m.mgmtPort, 1, 65535, where) ||
                !r.Int(mv, "listenPort", &m.listenPort, 1, 65535, where) ||
                !r.Int(mv, "poolLow", &m.poolLow, 1, 65535, where) ||
                !r.Int(mv, "poolHigh", &m.poolHigh, 1, 65535, where) || !r.Bool(mv, "online", &m.online, where))
                return false;
            out.mediaServers.push_back(m);
        }
    }

    *site = std::move(out);
    return true;
}

} // namespace OrbNetInternal

namespace OrbNetSim {

std::string GenerateSiteJson(const GeneratorOptions& o)
{
    Json::Value root;
    root["models"]["generated"]["jpegSizes"].append(0);
    root["models"]["generated"]["jpegSizes"].append(2);
    Json::Value& devices = root["devices"];
    devices = Json::Value(Json::arrayValue);
    const int channels = o.channelsPerDevice < 0 ? 0 : (o.channelsPerDevice > 64 ? 64 : o.channelsPerDevice);
    for (int i = 0; i < o.devices; ++i) {
        Json::Value d;
        char serial[32];
        std::snprintf(serial, sizeof serial, "GEN%09d", i + 1);
        d["serial"] = serial;
        d["name"] = "Recorder " + std::to_string(i + 1);
        d["model"] = "generated";
        d["typeCode"] = 2201;
        const int host = i + 1;
        d["address"] = o.addressPrefix + "." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
        d["port"] = 8000;
        d["user"] = "admin";
        d["password"] = "Admin12345";
        d["analog"] = channels;
        Json::Value inputs(Json::arrayValue);
        for (int a = 0; a < o.alarmInputs && a < 32; ++a) {
            Json::Value in;
            in["number"] = a;
            if (channels > 0)
                in["channels"].append(a % channels + 1);
            inputs.append(in);
        }
        d["alarmInputs"] = inputs;
        devices.append(d);
    }
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, root);
}

} // namespace OrbNetSim
