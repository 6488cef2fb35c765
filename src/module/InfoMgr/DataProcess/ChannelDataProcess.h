// Gateway of the channels of the encoding devices (TInfo_Channel). Deleting
// a channel deletes, in one transaction, its presets and its cameras in the
// groups (with their hot spots and camera rights).
#pragma once

#include <vector>

namespace Corvane {

struct tagChannelData
{
    enum ChannelType
    {
        Analog = 0,
        IP = 1,
        Zero = 2
    };

    unsigned int LSH;
    char Name[65];
    unsigned int DeviceLSH;
    int ChannelType;
    int ChannelNo;
    char PicturePath[257];
    unsigned int NVRLSH;

    // Keys -1, type 0, number -1, texts empty.
    tagChannelData();
};

class CChannelDataProcess
{
public:
    // The device's channels, in the order the database returns them.
    static void SelectByDeviceLSH(std::vector<tagChannelData>& vecData, unsigned int uiDeviceLSH);
    // Every channel, by device key, type and key (each device's channels in
    // the order SelectByDeviceLSH gives them): one read at start-up, from
    // which the channel counts of each device follow as well.
    static void SelectAllByDevice(std::vector<tagChannelData>& vecData);
    static bool SelectByLSH(tagChannelData& data, unsigned int uiLSH);
    // Channel rows of the device by type: analog, IP, zero.
    static void SelectChannelCount(int& iAnalog, int& iIP, int& iZero, unsigned int uiDeviceLSH);
    static void InsertInto(tagChannelData& data);
    static void Update(const tagChannelData& data);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteByDeviceLSH(unsigned int uiDeviceLSH);
    static void DeleteAll();
};

} // namespace Corvane
