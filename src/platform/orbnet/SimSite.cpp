/*
 * Reads the JSON description of a simulated site into a SimSite, and can also write such a
 * description for a generated site. ParseSite turns the text into a JSON tree and hands it to
 * ParseRoot, which works through the sections in a fixed order: models before the devices that
 * name them, devices before the IP servers whose entries name their serials. The parsers share a
 * Reader, which checks types and ranges and stores the message of a failure; false then travels
 * straight up. ParseRoot collects into a local SimSite and moves it out last, so a refused file
 * leaves the caller's site alone.
 */
#include "platform/orbnet/SimSite.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/SimEngine.h"

#include <json/json.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace OrbNetInternal {
namespace {

std::string Quoted(const std::string& key)
{
    return "\"" + key + "\"";
}

// Names a list element for error messages: where "device", key "disks" and index 2 give "device
// disks[2]".
std::string Item(const std::string& where, const char* key, size_t index)
{
    return where + " " + key + "[" + std::to_string(index) + "]";
}

// Every access checks the type first: JsonCpp throws on a value of the
// wrong type, and a site file must never end the program.
class Reader {
public:
    explicit Reader(std::string* error) : m_error(error) {}

    // Stores the message and returns false in one step, so a parser can refuse with a single
    // return. A null error pointer is allowed and loses only the text.
    bool Fail(const std::string& where, const std::string& what)
    {
        if (m_error)
            *m_error = where + ": " + what;
        return false;
    }

    bool Object(const Json::Value& v, const std::string& where)
    {
        return v.isObject() ? true : Fail(where, "must be an object");
    }

    // Each reader refuses a value that is not an object itself, so that no
    // caller can forget the check.
    bool Str(const Json::Value& v, const char* key, std::string* out, const std::string& where, bool required = false)
    {
        if (!v.isObject())
            return Fail(where, "must be an object");
        // An absent optional key leaves *out as it was, so a default already there survives. A key
        // with the value null counts as present and is refused as the wrong type.
        if (!v.isMember(key))
            return required ? Fail(where, "missing " + Quoted(key)) : true;
        if (!v[key].isString())
            return Fail(where, Quoted(key) + " must be a text");
        *out = v[key].asString();
        return true;
    }

    // Narrows to T without a further test, so lo and hi must fit T. Integral values such as 5.0
    // pass, because JsonCpp counts them as integers; 5.5 does not.
    template <typename T>
    bool Int(const Json::Value& v, const char* key, T* out, long long lo, long long hi, const std::string& where,
             bool required = false)
    {
        if (!v.isObject())
            return Fail(where, "must be an object");
        if (!v.isMember(key))
            return required ? Fail(where, "missing " + Quoted(key)) : true;
        const Json::Value& n = v[key];
        if (!n.isInt64() && !n.isUInt64())
            return Fail(where, Quoted(key) + " must be an integer");
        // Small positive numbers are both Int64 and UInt64. Testing against hi as unsigned first
        // keeps a value from 2^63 up from turning negative in the conversion below; a negative
        // number skips this test and meets lo instead. hi itself must not be negative.
        if (n.isUInt64() && n.asUInt64() > static_cast<unsigned long long>(hi))
            return Fail(where, Quoted(key) + " out of range");
        const long long value = n.isInt64() ? n.asInt64() : static_cast<long long>(n.asUInt64());
        if (value < lo || value > hi)
            return Fail(where, Quoted(key) + " out of range");
        *out = static_cast<T>(value);
        return true;
    }

    bool Bool(const Json::Value& v, const char* key, bool* out, const std::string& where)
    {
        if (!v.isObject())
            return Fail(where, "must be an object");
        if (!v.isMember(key))
            return true;
        if (!v[key].isBool())
            return Fail(where, Quoted(key) + " must be true or false");
        *out = v[key].asBool();
        return true;
    }

    // A present key replaces the whole list, even with an empty one, while an absent key keeps
    // what the caller put there. ParseModel builds on the second case.
    bool IntList(const Json::Value& v, const char* key, std::vector<int>* out, long long lo, long long hi,
                 const std::string& where)
    {
        if (!v.isObject())
            return Fail(where, "must be an object");
        if (!v.isMember(key))
            return true;
        if (!v[key].isArray())
            return Fail(where, Quoted(key) + " must be a list");
        out->clear();
        for (const auto& e : v[key]) {
            if (!e.isInt())
                return Fail(where, Quoted(key) + " must hold integers");
            if (e.asInt() < lo || e.asInt() > hi)
                return Fail(where, Quoted(key) + " value out of range");
            out->push_back(e.asInt());
        }
        return true;
    }

private:
    std::string* m_error;
};

// A member name that must be a decimal number (ability types, offsets):
// digits only, so "5x" or "-1" are refused rather than read as 5 or 2^64-1.
bool Number(const std::string& key, unsigned long max, unsigned long* out)
{
    // Ten digits hold the largest 32-bit value, 4294967295, and cannot overflow n. 4294967296 has
    // ten digits too and is stopped by max. Leading zeros are accepted, so 05 reads as 5.
    if (key.empty() || key.size() > 10)
        return false;
    unsigned long long n = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n > max)
        return false;
    *out = static_cast<unsigned long>(n);
    return true;
}

// An absolute path is used as it stands, and so is a relative one when baseDir is empty. Otherwise
// "site" and "a.xml" give "site/a.xml", with no second slash if baseDir already ends in one.
std::string Resolve(const std::string& baseDir, const std::string& path)
{
    if (path.empty() || path[0] == '/' || baseDir.empty())
        return path;
    return baseDir + (baseDir.back() == '/' ? "" : "/") + path;
}

// Documents are read here, while the site is loaded, so a missing file refuses the whole site
// instead of surfacing at a later query. On failure *m may be partly filled; ParseRoot then drops
// it.
bool ParseModel(Reader& r, const std::string& name, const Json::Value& v, const std::string& baseDir,
                SimModel* m)
{
    const std::string where = "model " + Quoted(name);
    if (!r.Object(v, where))
        return false;
    m->name = name;
    if (v.isMember("abilities")) {
        const Json::Value& a = v["abilities"];
        if (!a.isObject())
            return r.Fail(where, "\"abilities\" must be an object");
        for (const auto& key : a.getMemberNames()) {
            unsigned long type = 0;
            if (!Number(key, 0xFFFFFFFFul, &type))
                return r.Fail(where, "ability type " + Quoted(key) + " is not a number");
            if (type < 1 || type > 17)
                return r.Fail(where, "ability type " + key + " is not an XML document type");
            if (!a[key].isString())
                return r.Fail(where, "ability " + key + " must name a file");
            std::string ref = a[key].asString();
            std::string text, error;
            // A text starting with '<' is the document itself, anything else the path of one. The
            // content is not checked as XML here. An empty text counts as a path and fails to
            // open.
            if (!ref.empty() && ref[0] == '<') {
                text = ref;
            } else if (!ReadBoundedFile(Resolve(baseDir, ref), kMaxDocumentBytes, &text, &error)) {
                return r.Fail(where, "ability " + key + ": cannot read capability document " + Quoted(ref) + " (" +
                                         error + ")");
            }
            m->abilities[static_cast<uint32_t>(type)] = text;
        }
    }
    if (!r.IntList(v, "jpegSizes", &m->jpegAccepted, 0, 0xFFFF, where))
        return false;
    // The order matters: the advertised sizes start as a copy of the accepted ones, and the next
    // read replaces them only if the key is there. An explicit empty list therefore advertises
    // nothing.
    m->jpegAdvertised = m->jpegAccepted;
    if (!r.IntList(v, "jpegAdvertised", &m->jpegAdvertised, 0, 0xFFFF, where))
        return false;
    if (v.isMember("refuseAbilities")) {
        const Json::Value& a = v["refuseAbilities"];
        if (!a.isObject())
            return r.Fail(where, "\"refuseAbilities\" must be an object");
        for (const auto& key : a.getMemberNames()) {
            unsigned long type = 0;
            if (!Number(key, 0xFFFFFFFFul, &type))
                return r.Fail(where, "\"refuseAbilities\" type " + Quoted(key) + " is not a number");
            if (!a[key].isUInt())
                return r.Fail(where, "refusal of " + key + " must be an error number");
            m->abilityRefusals[static_cast<uint32_t>(type)] = a[key].asUInt();
        }
    }
    return true;
}

// Fills *out from the value under key. A count such as 4 gives four default channels, whose empty
// names ParseDevice fills in later; a list may mix plain names and objects.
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
        return r.Fail(where, Quoted(key) + " must be a count or a list");
    if (list.size() > 64)
        return r.Fail(where, std::string("at most 64 ") + key + " channels");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& c = list[i];
        const std::string cw = Item(where, key, i);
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
        return r.Fail(where, Quoted(key) + " must be a list");
    int next = 0;
    size_t index = 0;
    for (const auto& a : v[key]) {
        const std::string aw = Item(where, key, index++);
        SimAlarmIn in;
        // An input without a number follows the one before it: entries with none, 5 and none
        // become 0, 5 and 6.
        in.number = next;
        if (!r.Object(a, aw))
            return false;
        if (!r.Int(a, "number", &in.number, 0, ip ? 127 : 31, aw) || !r.Str(a, "name", &in.name, aw) ||
            !r.IntList(a, "channels", &in.channels, 1, 255, aw))
            return false;
        if (ip && (!r.Int(a, "ipDevice", &in.ipDevice, 1, 255, aw, true) || !r.Int(a, "input", &in.input, 1, 255, aw)))
            return false;
        // Numbers must be unique because SynthesiseRecord goes by them: they select a local input
        // for record 1024 and the slot of an IP input in record 1050.
        for (const auto& other : *out)
            if (other.number == in.number)
                return r.Fail(aw, "number used twice");
        next = in.number + 1;
        out->push_back(in);
    }
    return true;
}

// An override has two parts that may be combined: hex spells out the whole record, and bytes gives
// single values by offset. Both are checked against the sizes in the command table, and only read
// numbers are accepted: 100 passes, its write partner 101 does not.
bool ParseRecord(Reader& r, const Json::Value& rv, const std::string& where, SimRecordOverride* o)
{
    if (!r.Object(rv, where) || !r.Int(rv, "command", &o->command, 1, 0xFFFFFFFFLL, where, true) ||
        !r.Int(rv, "channel", &o->channel, -1, 0x7FFFFFFF, where) || !r.Str(rv, "hex", &o->hex, where))
        return false;
    if (!IsGetCommand(o->command) || RecordSize(o->command) == 0)
        return r.Fail(where, "record command " + std::to_string(o->command) + " is not a read command");
    const uint32_t size = RecordSize(o->command);
    // Two digits per byte, whole record or nothing: command 100 has 132 bytes and needs 264
    // digits. An empty hex is accepted, which leaves room for overrides that give byte values
    // only.
    if (!o->hex.empty() && o->hex.size() != size * 2)
        return r.Fail(where, "record " + std::to_string(o->command) + " needs " + std::to_string(size * 2) +
                                 " hex digits");
    for (char c : o->hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return r.Fail(where, "record " + std::to_string(o->command) + " hex is not hexadecimal");
    if (rv.isMember("bytes")) {
        const Json::Value& bytes = rv["bytes"];
        if (!bytes.isObject())
            return r.Fail(where, "record \"bytes\" must map offsets to values");
        for (const auto& key : bytes.getMemberNames()) {
            unsigned long off = 0;
            if (!Number(key, 0xFFFFFFFFul, &off))
                return r.Fail(where, "record offset " + Quoted(key) + " is not a number");
            const Json::Value& b = bytes[key];
            // The type is tested before asUInt, which would throw on a text or a negative number.
            // For command 100 the last valid offset is 131.
            if (off >= size || !b.isUInt() || b.asUInt() > 255)
                return r.Fail(where, "record byte " + key + " out of range");
            o->bytes[static_cast<uint32_t>(off)] = static_cast<uint8_t>(b.asUInt());
        }
    }
    return true;
}

// Works in an order that later steps need: the serial first, for the messages; then the channel
// lists, whose sizes bound the IP channel numbers and the names; the model last. On failure *d is
// partly filled and the caller throws it away.
bool ParseDevice(Reader& r, const Json::Value& v, int index, const std::map<std::string, std::shared_ptr<SimModel>>& models,
                 SimDevice* d)
{
    std::string where = "devices[" + std::to_string(index) + "]";
    if (!r.Object(v, where))
        return false;
    if (!r.Str(v, "serial", &d->serial, where, true))
        return false;
    where = "device " + Quoted(d->serial);
    if (d->serial.empty() || d->serial.size() > 48)
        return r.Fail(where, "serial must have 1 to 48 characters");
    // The chain stops at the first refusal, so the message names one member. Of these only
    // typeCode is required; the others keep the defaults of SimDevice.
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
    // Both "address" and "addresses" may be given and are added up, the single one first. Order
    // counts: record 1000 reports the first one without a colon.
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
    // The last IP channel is start + count - 1: start 200 with 56 channels ends at 255 and passes,
    // while 57 channels are refused.
    if (d->IpStart() + static_cast<int>(d->ip.size()) - 1 > 255)
        return r.Fail(where, "IP channel numbers above 255");
    if (v.isMember("analogNames")) {
        const Json::Value& n = v["analogNames"];
        if (!n.isArray())
            return r.Fail(where, "\"analogNames\" must be a list");
        for (Json::ArrayIndex i = 0; i < n.size(); ++i) {
            if (!n[i].isString())
                return r.Fail(Item(where, "analogNames", i), "must be a text");
            // These names replace the ones from the channel list. Surplus entries are checked for
            // type but otherwise ignored, and an empty text falls to the default name below.
            if (i < d->analog.size())
                d->analog[i].name = n[i].asString();
        }
    }
    for (size_t i = 0; i < d->analog.size(); ++i)
        if (d->analog[i].name.empty()) {
            char buf[32];
            // Counts from 1 in list order, with at least two digits: the first is Camera 01. It
            // shows the position and not the channel number.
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
        const Json::Value& list = v["netDisks"];
        if (!list.isArray() || list.size() > 16)
            return r.Fail(where, "\"netDisks\" must be a list of at most 16");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const std::string nw = Item(where, "netDisks", i);
            SimNetDisk disk;
            if (!r.Object(list[i], nw) || !r.Str(list[i], "address", &disk.address, nw) ||
                !r.Str(list[i], "path", &disk.path, nw, true))
                return false;
            // 127 characters leave room for the terminating zero in the 128-byte directory field
            // of record 1038.
            if (disk.path.empty() || disk.path.size() > 127)
                return r.Fail(nw, "network disk path must have 1 to 127 characters");
            d->netDisks.push_back(disk);
        }
    }
    if (v.isMember("disks")) {
        const Json::Value& list = v["disks"];
        if (!list.isArray() || list.size() > 33)
            return r.Fail(where, "\"disks\" must be a list of at most 33");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const std::string dw = Item(where, "disks", i);
            SimDisk disk;
            if (!r.Object(list[i], dw) || !r.Int(list[i], "capacityMB", &disk.capacityMB, 0, 0xFFFFFFFFLL, dw) ||
                !r.Int(list[i], "freeMB", &disk.freeMB, 0, 0xFFFFFFFFLL, dw) ||
                !r.Int(list[i], "state", &disk.state, 0, 0xFFFFFFFFLL, dw))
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
        const Json::Value& list = v["records"];
        if (!list.isArray())
            return r.Fail(where, "\"records\" must be a list");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            SimRecordOverride o;
            if (!ParseRecord(r, list[i], Item(where, "records", i), &o))
                return false;
            d->records.push_back(o);
        }
    }
    // Fills the advertised sizes only when the device lists accepted sizes of its own. Unlike in
    // ParseModel, an explicit empty "jpegAdvertised" is filled here too.
    if (!d->jpegAccepted.empty() && d->jpegAdvertised.empty())
        d->jpegAdvertised = d->jpegAccepted;
    if (!d->model.empty()) {
        auto it = models.find(d->model);
        if (it == models.end())
            return r.Fail(where, "unknown model " + Quoted(d->model));
        // Shared, not copied: devices naming the same model point to one SimModel, so a change
        // through one would show in the others.
        d->modelData = it->second;
    } else {
        // An empty model of its own keeps modelData non-null for a device that names no model.
        d->modelData = std::make_shared<SimModel>();
    }
    return true;
}

// Accepts letters, digits, '-', '.' and '_' up to 253 characters, the limit for a DNS name in text
// form. A numeric address is refused, so an entry in "names" cannot redefine an address.
bool ValidHostName(const std::string& name)
{
    if (name.empty() || name.size() > 253 || IsNumericAddress(name))
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            return false;
    return true;
}

// "names": host name -> an address or a list of addresses, answered in order.
bool ParseNames(Reader& r, const Json::Value& v, std::map<std::string, std::vector<std::string>>* out)
{
    if (!r.Object(v, "names"))
        return false;
    for (const auto& name : v.getMemberNames()) {
        const std::string where = "names." + Quoted(name);
        if (!ValidHostName(name))
            return r.Fail(where, "is not a host name");
        const Json::Value& value = v[name];
        std::vector<std::string> texts;
        if (value.isString()) {
            texts.push_back(value.asString());
        } else if (value.isArray() && value.size() >= 1 && value.size() <= 16) {
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                if (!value[i].isString())
                    return r.Fail(where + "[" + std::to_string(i) + "]", "must be a text");
                texts.push_back(value[i].asString());
            }
        } else {
            return r.Fail(where, "must be an address or a list of 1 to 16 addresses");
        }
        std::string key = CanonicalAddress(name);   // lower case
        if (key.back() == '.')                        // a fully qualified spelling
            key.pop_back();
        if (key.empty())
            return r.Fail(where, "is not a host name");
        // Tested on the folded key, so "Recorder" and "recorder." count as one name given twice.
        if (out->count(key))
            return r.Fail(where, "name given twice");
        std::vector<std::string>& addresses = (*out)[key];
        for (const auto& t : texts) {
            if (!IsNumericAddress(t))
                return r.Fail(where, Quoted(t) + " is not a numeric address");
            const std::string canonical = CanonicalAddress(t);
            // Different spellings of one address are kept once, at the place of the first.
            if (std::find(addresses.begin(), addresses.end(), canonical) == addresses.end())
                addresses.push_back(canonical);
        }
    }
    return true;
}

bool ParseIpServer(Reader& r, const Json::Value& sv, const std::string& where, const std::set<std::string>& serials,
                   SimIpServer* s)
{
    if (!r.Object(sv, where) || !r.Str(sv, "address", &s->address, where, true) ||
        !r.Int(sv, "port", &s->port, 1, 65535, where))
        return false;
    if (!sv.isMember("entries"))
        return true;
    const Json::Value& list = sv["entries"];
    if (!list.isArray())
        return r.Fail(where, "\"entries\" must be a list");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const std::string ew = Item(where, "entries", i);
        SimIpServerEntry e;
        if (!r.Object(list[i], ew) || !r.Str(list[i], "serial", &e.serial, ew, true) ||
            !r.Str(list[i], "name", &e.name, ew) || !r.Bool(list[i], "bySerial", &e.bySerial, ew))
            return false;
        // serials is complete at this point because ParseRoot reads the devices first; an entry
        // can only point to a device of the same site.
        if (!serials.count(e.serial))
            return r.Fail(ew, "entry for unknown device " + Quoted(e.serial));
        s->entries.push_back(e);
    }
    return true;
}

// Only the address is required. RelayStart looks for a server by address and listenPort and wants
// it online, so these three decide whether a relay can start.
bool ParseMediaServer(Reader& r, const Json::Value& mv, const std::string& where, SimMediaServer* m)
{
    return r.Object(mv, where) && r.Str(mv, "name", &m->name, where) &&
           r.Str(mv, "address", &m->address, where, true) && r.Int(mv, "mgmtPort", &m->mgmtPort, 1, 65535, where) &&
           r.Int(mv, "listenPort", &m->listenPort, 1, 65535, where) &&
           r.Int(mv, "poolLow", &m->poolLow, 1, 65535, where) && r.Int(mv, "poolHigh", &m->poolHigh, 1, 65535, where) &&
           r.Bool(mv, "online", &m->online, where);
}

bool ParseRoot(Reader& r, const Json::Value& root, const std::string& baseDir, SimSite* site)
{
    if (!root.isObject())
        return r.Fail("site", "must be an object");

    SimSite out;
    if (root.isMember("defaults") &&
        (!r.Object(root["defaults"], "defaults") ||
         !r.Int(root["defaults"], "offlineConnectMs", &out.offlineConnectMs, 0, 60000, "defaults")))
        return false;

    if (root.isMember("names") && !ParseNames(r, root["names"], &out.names))
        return false;

    // Lives only during parsing. The devices hold their models by shared pointer, so a model in
    // use outlives this map and an unused one goes with it.
    std::map<std::string, std::shared_ptr<SimModel>> models;
    if (root.isMember("models")) {
        const Json::Value& list = root["models"];
        if (!list.isObject())
            return r.Fail("site", "\"models\" must be an object");
        for (const auto& name : list.getMemberNames()) {
            auto m = std::make_shared<SimModel>();
            if (!ParseModel(r, name, list[name], baseDir, m.get()))
                return false;
            models[name] = m;
        }
    }

    std::set<std::string> serials;
    std::set<std::string> endpoints;
    if (root.isMember("devices")) {
        const Json::Value& list = root["devices"];
        if (!list.isArray())
            return r.Fail("site", "\"devices\" must be a list");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            SimDevice d;
            if (!ParseDevice(r, list[i], static_cast<int>(i), models, &d))
                return false;
            if (!serials.insert(d.serial).second)
                return r.Fail("device " + Quoted(d.serial), "serial used twice");
            // The key is the canonical address with the port: two devices may share an address on
            // different ports, but not both, and another spelling of the same address is caught. A
            // device that lists one address twice is refused as well.
            for (const auto& a : d.addresses)
                if (!endpoints.insert(CanonicalAddress(a) + ":" + std::to_string(d.port)).second)
                    return r.Fail("device " + Quoted(d.serial), "address " + a + " used twice");
            out.devices.push_back(std::move(d));
        }
    }

    if (root.isMember("ipServers")) {
        const Json::Value& list = root["ipServers"];
        if (!list.isArray())
            return r.Fail("site", "\"ipServers\" must be a list");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            SimIpServer s;
            if (!ParseIpServer(r, list[i], "ipServers[" + std::to_string(i) + "]", serials, &s))
                return false;
            out.ipServers.push_back(s);
        }
    }

    if (root.isMember("mediaServers")) {
        const Json::Value& list = root["mediaServers"];
        if (!list.isArray())
            return r.Fail("site", "\"mediaServers\" must be a list");
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            SimMediaServer m;
            if (!ParseMediaServer(r, list[i], "mediaServers[" + std::to_string(i) + "]", &m))
                return false;
            out.mediaServers.push_back(m);
        }
    }

    *site = std::move(out);
    return true;
}

} // namespace

// Turns refused input and the exceptions of the JSON reader into false with a message. *site is
// written only on success, and relative document paths start at baseDir.
bool ParseSite(const std::string& json, const std::string& baseDir, SimSite* site, std::string* error)
{
    Reader r(error);
    try {
        Json::CharReaderBuilder builder;
        Json::Value root;
        std::string errs;
        std::istringstream in(json);
        // The reader throws when nesting exceeds its stack limit.
        if (!Json::parseFromStream(builder, in, &root, &errs))
            return r.Fail("site", "not valid JSON: " + errs);
        return ParseRoot(r, root, baseDir, site);
    } catch (const Json::Exception& e) {
        // Deep nesting; any type check missed above lands here too.
        return r.Fail("site", std::string("refused by the JSON reader: ") + e.what());
    } catch (const std::exception& e) {
        // Comes second because Json::Exception is itself a std::exception, and the general handler
        // would otherwise take its place.
        return r.Fail("site", std::string("not loaded: ") + e.what());
    }
}

// Reads a regular file of at most limit bytes; a file of exactly that size passes. *text is set
// only on success, and error may be null.
bool ReadBoundedFile(const std::string& path, size_t limit, std::string* text, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = path + ": " + what;
        return false;
    };
    // Non-blocking, so that naming a FIFO cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail(std::strerror(errno));
    // The open descriptor is examined, not the path, so the file that was checked is the one that
    // is read even if the path is replaced meanwhile. Directories and device nodes are refused.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        return fail("larger than " + std::to_string(limit) + " bytes");
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal arrived before any data was read, so trying again loses nothing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved because close may change errno before the message is built.
            const int saved = errno;
            ::close(fd);
            return fail(std::strerror(saved));
        }
        if (n == 0)
            break;
        if (data.size() + static_cast<size_t>(n) > limit) {   // grew while being read
            ::close(fd);
            return fail("larger than " + std::to_string(limit) + " bytes");
        }
        data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    *text = std::move(data);
    return true;
}

} // namespace OrbNetInternal

namespace OrbNetSim {

// Parses into a site that is thrown away, so nothing is loaded. The documents the models name are
// read all the same, so a wrong baseDir can fail the check.
bool CheckSite(const std::string& json, std::string* error, const std::string& baseDir)
{
    OrbNetInternal::SimSite site;
    return OrbNetInternal::ParseSite(json, baseDir, &site, error);
}

// The same options give the same text. The limits of 64 channels and 32 alarm inputs match what
// ParseChannels and ParseAlarmInputs accept.
std::string GenerateSiteJson(const GeneratorOptions& o)
{
    Json::Value root;
    root["models"]["generated"]["jpegSizes"].append(0);
    root["models"]["generated"]["jpegSizes"].append(2);
    Json::Value& devices = root["devices"];
    // Set to an empty list at once: with no devices it would otherwise stay null, and ParseRoot
    // accepts only a list.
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
        // Spreads the devices over the last two parts of the address and keeps the final one
        // between 1 and 250: host 1 ends in 0.2, host 249 in 0.250 and host 250 in 1.1.
        d["address"] = o.addressPrefix + "." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
        d["port"] = 8000;
        d["user"] = "admin";
        d["password"] = "Admin12345";
        d["analog"] = channels;
        Json::Value inputs(Json::arrayValue);
        for (int a = 0; a < o.alarmInputs && a < 32; ++a) {
            Json::Value in;
            in["number"] = a;
            // Inputs go round the channels: with 4 channels, inputs 0 to 5 link to 1, 2, 3, 4, 1,
            // 2. Without channels the key is left out, which also avoids a division by zero.
            if (channels > 0)
                in["channels"].append(a % channels + 1);
            inputs.append(in);
        }
        d["alarmInputs"] = inputs;
        devices.append(d);
    }
    Json::StreamWriterBuilder w;
    // Empty indentation makes the writer put the whole text on one line.
    w["indentation"] = "";
    return Json::writeString(w, root);
}

} // namespace OrbNetSim
