// Table gateway of the saved live-view state: "TState_Module",
// "TState_Stream" and "TState_Group", rows of module 1 (the live view).
#pragma once

#include <string>
#include <vector>

namespace Corvane {

class CPrevWorkStateProcess
{
public:
    // True and the text of the first row when a row exists.
    static bool SelectPrevState(std::string& strParam);
    static bool InsertPrevState(const std::string& strParam);
    static bool UpdatePrevState(const std::string& strParam);
    static bool SelectStreamState(std::vector<unsigned int>& vecStreams, std::vector<int>& vecWindows);
    static bool InsertStreamState(const std::vector<unsigned int>& vecStreams, const std::vector<int>& vecWindows);
    static bool DeleteStreamState();
    static bool SelectGroupState(std::vector<unsigned int>& vecGroups, std::vector<std::vector<int>>& vecValues);
    static bool InsertGroupState(const std::vector<unsigned int>& vecGroups,
                                 const std::vector<std::vector<int>>& vecValues);
    static bool DeleteGroupState();
};

} // namespace Corvane
