/*
 * Answers ability queries for a simulated device, either as a binary record or as an XML text.
 * Engine::Ability checks the device's configured refusals first, then builds the picture capture
 * record field by field, or looks up a document of the device's model. Such a document passes
 * through ExpandDocument, which fills in the device's own values, then gets its channel, and for
 * the channel-list form of the compression query is cut down by FilterCompressChannels. The
 * model's document is not changed, since the replacements work on a copy.
 */
#include "platform/orbnet/SimEngine.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

namespace OrbNetInternal {
namespace {

// Requires a non-empty from, since an empty one matches at each position and the loop would not
// end.
void ReplaceAll(std::string* text, const std::string& from, const std::string& to)
{
    size_t pos = 0;
    while ((pos = text->find(from, pos)) != std::string::npos) {
        text->replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that itself contains from is not
        // expanded again and the loop ends.
        pos += to.size();
    }
}

// Works on one input character at a time, so the ampersand of an entity just written is not
// escaped a second time. The result fits element text and attribute values in double quotes.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "1,2,3" -> {1,2,3}; "0xff" or empty -> none (meaning all).
bool ParseList(const std::string& text, std::set<unsigned>* out)
{
    std::stringstream ss(text);
    std::string item;
    bool any = false;
    while (std::getline(ss, item, ',')) {
        // With only blanks, find_first_not_of gives npos and the whole item is erased. The erase
        // in the next line then gets npos + 1, which wraps to 0, and that is valid on an empty
        // string.
        item.erase(0, item.find_first_not_of(" \t\r\n"));
        item.erase(item.find_last_not_of(" \t\r\n") + 1);
        if (item.empty())
            continue;
        char* end = nullptr;
        unsigned long v = std::strtoul(item.c_str(), &end, 0);
        // Accepts an item only when the number reaches to its end: "1,x,3" gives {1,3}, and "2b"
        // is dropped.
        if (end && *end == '\0') {
            out->insert(static_cast<unsigned>(v));
            any = true;
        }
    }
    return any;
}

// Removes the "ChannelEntry" children of list whose "ChannelNumber" is not wanted.
void FilterEntries(pugi::xml_node list, const std::set<unsigned>& wanted)
{
    if (!list)
        return;
    // Collects first and removes afterwards, because removing a child while iterating over the
    // children would invalidate the node the iterator stands on.
    std::vector<pugi::xml_node> drop;
    for (pugi::xml_node e : list.children("ChannelEntry")) {
        unsigned n = static_cast<unsigned>(std::strtoul(e.child_value("ChannelNumber"), nullptr, 10));
        if (!wanted.count(n))
            drop.push_back(e);
    }
    for (auto& e : drop)
        list.remove_child(e);
}

std::string Serialise(const pugi::xml_document& doc, bool declaration)
{
    std::ostringstream ss;
    unsigned flags = pugi::format_raw;
    // Without this flag pugixml adds a declaration of its own to a document that has none.
    if (!declaration)
        flags |= pugi::format_no_declaration;
    doc.save(ss, "", flags, pugi::encoding_utf8);
    return ss.str();
}

} // namespace

std::string ExpandDocument(const DeviceState& dev, const std::string& text)
{
    const SimDevice& d = dev.desc;
    std::string out = text;
    // Each placeholder is matched with its closing brace, so "${IP}" does not touch "${IPSTART}".
    // Name and serial are free text and need escaping; the other values are numbers.
    ReplaceAll(&out, "${NAME}", XmlEscape(d.name));
    ReplaceAll(&out, "${SERIAL}", XmlEscape(d.serial));
    ReplaceAll(&out, "${ANALOG}", std::to_string(d.analog.size()));
    ReplaceAll(&out, "${IP}", std::to_string(d.ip.size()));
    ReplaceAll(&out, "${ZERO}", std::to_string(d.zeroCount));
    ReplaceAll(&out, "${START}", std::to_string(d.startChannel));
    ReplaceAll(&out, "${IPSTART}", std::to_string(d.IpStart()));
    ReplaceAll(&out, "${ALARMIN}", std::to_string(d.alarmInputs.size()));
    ReplaceAll(&out, "${ALARMOUT}", std::to_string(d.alarmOutputs));
    ReplaceAll(&out, "${TYPE}", std::to_string(d.typeCode));
    return out;
}

std::string FilterCompressChannels(const std::string& document, const std::string& request)
{
    pugi::xml_document req;
    if (!req.load_string(request.c_str()))
        return document;
    pugi::xml_node r = req.child("AudioVideoCompressInfo");
    std::set<unsigned> audio, talk, video;
    bool hasAudio = ParseList(r.child_value("AudioChannelNumber"), &audio);
    bool hasTalk = ParseList(r.child_value("VoiceTalkChannelNumber"), &talk);
    bool hasVideo = ParseList(r.child_value("VideoChannelNumber"), &video);
    if (!hasAudio && !hasTalk && !hasVideo)
        return document;   // no list: the whole document

    pugi::xml_document doc;
    if (!doc.load_string(document.c_str(), pugi::parse_default | pugi::parse_declaration))
        return document;
    pugi::xml_node root = doc.child("AudioVideoCompressInfo");
    pugi::xml_node aci = root.child("AudioCompressInfo");
    // A list the request leaves out has an empty set here, so a request that names only video
    // channels gets both audio lists back without entries.
    FilterEntries(aci.child("Audio").child("ChannelList"), audio);
    FilterEntries(aci.child("VoiceTalk").child("ChannelList"), talk);
    FilterEntries(root.child("VideoCompressInfo").child("ChannelList"), video);
    bool declaration = document.compare(0, 5, "<?xml") == 0;
    return Serialise(doc, declaration);
}

bool Engine::Ability(DeviceState& dev, uint32_t type, const std::string& request, std::vector<char>* answer,
                     uint32_t* error)
{
    // Refusals come before any other test, so a configured error also wins for types that would be
    // answered or are unknown.
    auto refusal = dev.abilityRefusals.find(type);
    if (refusal != dev.abilityRefusals.end()) {
        *error = refusal->second;
        return false;
    }
    const SimDevice& d = dev.desc;
    if (type == ORBNET_ABILITY_PICTURE_CAPTURE) {
        // Stays -1 when the request is shorter than the four bytes of a channel number, and
        // ChannelInfo then decides on -1.
        int channel = -1;
        if (request.size() >= 4)
            std::memcpy(&channel, request.data(), 4);
        std::string name;
        bool online = false;
        if (!ChannelInfo(dev, channel, &name, &online)) {
            *error = ORBNET_CHANNEL_ERROR;
            return false;
        }
        auto rec = std::make_unique<ORBNET_COMPRESSIONCFG_ABILITY>();
        std::memset(rec.get(), 0, sizeof *rec);
        rec->dwSize = sizeof *rec;
        rec->dwAbilityNum = 1;
        ORBNET_ABILITY_LIST& list = rec->struAbilityNode[0];
        list.dwAbilityType = 1;
        for (int code : dev.JpegAdvertised()) {
            // The bound keeps dwNodeNum within the node array; negative codes use up no node.
            if (code < 0 || list.dwNodeNum >= 256)
                continue;
            int w = 0, h = 0;
            ORBNET_DESC_NODE& node = list.struDescNode[list.dwNodeNum++];
            node.iValue = code;
            // A code without a known size keeps its node with an empty description, as the record
            // was zeroed. With w = 704 and h = 576 the text is "704*576".
            if (PictureSize(code, &w, &h))
                std::snprintf(node.sDescribe, sizeof node.sDescribe, "%d*%d", w, h);
        }
        const char* bytes = reinterpret_cast<const char*>(rec.get());
        answer->assign(bytes, bytes + sizeof *rec);
        return true;
    }
    if (type < 1 || type > 17) {
        *error = ORBNET_NOSUPPORT;
        return false;
    }
    const auto& docs = d.modelData->abilities;
    auto it = docs.find(type);
    // Channel-list forms fall back to the model's full documents.
    if (it == docs.end() && type == ORBNET_ABILITY_COMPRESS_CHANNELS)
        it = docs.find(ORBNET_ABILITY_COMPRESS);
    // Only the lookup falls back; type itself is unchanged, so the later test for the channel-list
    // form still holds.
    if (it == docs.end() && type == ORBNET_ABILITY_CAMERA_PARA_CHANNELS)
        it = docs.find(ORBNET_ABILITY_CAMERA_PARA);
    if (it == docs.end()) {
        *error = ORBNET_NOSUPPORT;
        return false;
    }
    std::string text = ExpandDocument(dev, it->second);
    // Per-channel documents answer for the channel the request names.
    std::string channel = "1";
    if (!request.empty()) {
        pugi::xml_document req;
        if (req.load_string(request.c_str())) {
            // Takes the first non-empty of the two names below the root element, whatever the root
            // is called. A request that does not parse leaves channel 1.
            pugi::xml_node root = req.first_child();
            for (const char* name : {"channelNO", "ChannelNumber"}) {
                const char* v = root.child_value(name);
                if (v && *v) {
                    channel = v;
                    break;
                }
            }
        }
    }
    ReplaceAll(&text, "${CHANNEL}", XmlEscape(channel));
    if (type == ORBNET_ABILITY_COMPRESS_CHANNELS)
        text = FilterCompressChannels(text, request);
    answer->assign(text.begin(), text.end());
    // The terminator is part of the answer, so its size is one more than the length of the text.
    answer->push_back('\0');
    return true;
}

} // namespace OrbNetInternal
