// Which streams and groups are in use right now, per module, with reference
// counts; devices count as in use while one of their streams is.
#pragma once

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace Corvane {

class CWorkState : public CSingleton<CWorkState>
{
public:
    enum Module { Preview = 0, EventSearch = 1, Other = 2 };

    struct StreamWorkState {
        unsigned int uStreamLSH = 0;
        Module eModule = Preview;
        int iReferences = 1;
    };
    struct GroupWorkState {
        unsigned int uGroupLSH = 0;
        Module eModule = Preview;
        int iReferences = 1;
    };

    static const char* ModuleToString(int iModule);

    // False for an empty or deleted stream.
    bool AddStreamWorkState(const CHandle<CStream>& hStream, Module eModule);
    void DelStreamWorkState(unsigned int uStreamLSH, Module eModule);
    void AddGroupWorkState(unsigned int uGroupLSH, Module eModule);
    void DelGroupWorkState(unsigned int uGroupLSH, Module eModule);
    bool IsStreamWork(unsigned int uStreamLSH);
    bool IsGroupWork(unsigned int uGroupLSH);
    bool IsDeviceWork(unsigned int uDeviceLSH);
    // Forgets a deleted group and every stream entry filed under it.
    void ClearStreamGroupByGroup(unsigned int uGroupLSH);
    std::string Log();

private:
    using Entry = std::list<StreamWorkState>::iterator;
    static void Unfile(std::map<unsigned int, std::vector<Entry>>& index, Entry it);

    Kivo_Mutex m_mutex;
    std::list<StreamWorkState> m_streams;
    std::map<unsigned int, std::vector<Entry>> m_byGroup;
    std::map<unsigned int, std::vector<Entry>> m_byDevice;
    std::vector<GroupWorkState> m_groups;
};

// Registrations of other modules (the playback windows) under Other.
class COtherWorkState
{
public:
    static bool AddStreamWorkState(const CHandle<CStream>& hStream);
    static void DelStreamWorkState(unsigned int uStreamLSH);
    static void AddGroupWorkState(unsigned int uGroupLSH);
    static void DelGroupWorkState(unsigned int uGroupLSH);
};

} // namespace Corvane
