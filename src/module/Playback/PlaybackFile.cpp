/*
 * Finds where in a list of record files a given time falls, and reads a NAS file's channel number
 * out of its name.
 */
#include "module/Playback/PlaybackFile.h"

#include <cstdlib>

namespace Corvane {

// A name of exactly two characters leaves an empty substring, which atoi turns into channel 0.
CNASContinuousFile::CNASContinuousFile(const std::string& name, uint32_t size, const std::string& sharePath,
                                       int32_t begin, int32_t end, int32_t recordType, bool cardNumber)
    : CPlaybackFile(name, size, begin, end),
      m_strSharePath(sharePath),
      // The third and fourth characters of a NAS file name are its channel.
      m_nNASChannel(std::atoi(name.substr(2, 2).c_str())),
      m_nRecordType(recordType),
      m_bCardNumber(cardNumber)
{
}

bool CPlaybackFile::FindFileAndPos(FilePos& pos, FileList::const_iterator first, FileList::const_iterator last,
                                   int32_t t)
{
    pos = FilePos(static_cast<uint32_t>(-1), -1);
    uint32_t index = 0;
    for (auto it = first; it != last; ++it, ++index) {
        const CPlaybackFile* f = *it;
        // An end equal to t counts as past: with files 100-200 and 300-400, t = 200 gives index 1
        // and start 300, while t = 350 gives index 1 and start 350.
        if (f->m_nEndTime > t) {
            pos.first = index;
            pos.second = f->m_nBegTime <= t ? t : f->m_nBegTime;
            return true;
        }
    }
    return false;
}

bool CPlaybackFile::FindFileAndPos(FilePos& pos, const FileList& files, int32_t t)
{
    return FindFileAndPos(pos, files.begin(), files.end(), t);
}

} // namespace Corvane
