// Gateway of the named PTZ presets of a channel (TInfo_Preset).
#pragma once

#include <vector>

namespace Corvane {

struct tagPresetData
{
    unsigned int LSH;
    char Name[65];
    unsigned int ChannelLSH;
    int PresetNo;

    // Keys -1, number -1, empty name.
    tagPresetData();
};

class CPresetDataProcess
{
public:
    // The channel's presets by preset number.
    static void SeletByChannelLSH(std::vector<tagPresetData>& vecData, unsigned int uiChannelLSH);
    // Every preset, by channel key and then preset number: one read that
    // hands each channel its presets at start-up.
    static void SelectAllByChannel(std::vector<tagPresetData>& vecData);
    static void InsertInto(tagPresetData& data);
    static void Update(const tagPresetData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
