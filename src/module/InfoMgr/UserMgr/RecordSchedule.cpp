/*
 * Weekly recording templates are loaded from the database, edited day by day and matched against a
 * given week. CRecordScheduleMgr loads them once, on first use, and its public calls go through
 * InitSchedules before they read the list. Each CRecordSchedule keeps its day rows and their spans
 * in two vectors with the same index, and edits write to the table as well as to memory. Matching
 * runs from MathRecordSchedule through Compare and DayEquals to CRecordingTime, which looks at
 * type and time of day only.
 */
#include "module/InfoMgr/UserMgr/RecordSchedule.h"

#include <algorithm>
#include <ctime>

#include "module/Log/LogService.h"
#include "module/Public/Error.h"

namespace Corvane {

// ---------------------------------------------------------------- CRecordingTime

CRecordingTime::CRecordingTime(long lBegin, long lEnd, tagRecordingTimeData::RecordType enumType)
    : m_lBegin(lBegin), m_lEnd(lEnd), m_enumType(enumType) {}

// The date is dropped, so spans stored with different dates still match if their local clock times
// agree. The result depends on the time zone of the process.
std::string CRecordingTime::TimeOfDay(long lTime) {
    if (lTime < 0) return "00:00:00";
    time_t t = static_cast<time_t>(lTime);
    struct tm tmLocal;
    if (localtime_r(&t, &tmLocal) == nullptr) return "00:00:00";
    char szBuf[16] = {0};
    strftime(szBuf, sizeof(szBuf), "%H:%M:%S", &tmLocal);
    return szBuf;
}

bool CRecordingTime::operator==(const CRecordingTime& other) const {
    return m_enumType == other.m_enumType && TimeOfDay(m_lBegin) == TimeOfDay(other.m_lBegin) &&
           TimeOfDay(m_lEnd) == TimeOfDay(other.m_lEnd);
}

// ---------------------------------------------------------------- CRecordSchedule

CRecordSchedule::CRecordSchedule(unsigned int uTemplateNo, const std::string& strName)
    : m_uTemplateNo(uTemplateNo), m_strName(strName) {
    CRecordScheduleDataProcess::SelectByTemplateNo(m_vsSchduleDays, uTemplateNo);
    // Exactly eight day rows are required. Later code uses one day number for both vectors, so a
    // template with a missing day must not come into being.
    if (m_vsSchduleDays.size() != DaysOfWeek) {
        // "Database data abnormal, ...", GBK.
        throw CError(4, "\xca\xfd\xbe\xdd\xbf\xe2\xca\xfd\xbe\xdd\xd2\xec\xb3\xa3\xa3\xac" "m_vsSchduleDays.size() == DaysOfWeek", 0);
    }
    // Sized like the day rows, so a check of uDay against m_vvTimes also covers m_vsSchduleDays.
    m_vvTimes.resize(DaysOfWeek);
    for (size_t i = 0; i < m_vsSchduleDays.size(); ++i) {
        CRecordingTimeDataProcess::SelectByScheduleLSH(m_vvTimes[i], m_vsSchduleDays[i].LSH);
    }
}

CRecordingTime CRecordSchedule::ToTime(const tagRecordingTimeData& data) {
    return CRecordingTime(data.BeginTime, data.EndTime, data.eRecordType);
}

void CRecordSchedule::GetRecordingTimes(std::vector<CRecordingTime>& vTimes, unsigned int uDay) const {
    vTimes.clear();
    // An unknown day gives an empty result, because the output was cleared first.
    if (uDay >= m_vvTimes.size()) return;
    for (const auto& data : m_vvTimes[uDay]) vTimes.push_back(ToTime(data));
}

void CRecordSchedule::SetRecordingTimes(const std::vector<CRecordingTime>& vTimes, unsigned int uDay) {
    if (uDay >= m_vvTimes.size()) return;
    const unsigned int uDayLSH = m_vsSchduleDays[uDay].LSH;
    // The day is replaced as a whole: old spans leave the table and memory before the first new
    // one is inserted.
    CRecordingTimeDataProcess::DeleteByScheduleLSH(uDayLSH);
    m_vvTimes[uDay].clear();
    for (const auto& time : vTimes) {
        tagRecordingTimeData data;
        data.LSH = static_cast<unsigned int>(-1);
        data.BeginTime = static_cast<int>(time.GetBeginTime());
        data.EndTime = static_cast<int>(time.GetEndTime());
        data.eRecordType = time.GetRecordType();
        data.RecordScheduleLSH = uDayLSH;
        // A span that was not stored is not held either; the others still are.
        try {
            // The span is kept in memory only after a successful insert, so both sides hold the
            // same list. Catching the error inside the loop lets the remaining spans go on.
            if (CRecordingTimeDataProcess::InsertInto(data)) m_vvTimes[uDay].push_back(data);
        } catch (const CError& e) {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CRecordSchedule::SetRecordingTimes]Span %s-%s of day %u skipped: %s",
                        CRecordingTime::TimeOfDay(time.GetBeginTime()).c_str(),
                        CRecordingTime::TimeOfDay(time.GetEndTime()).c_str(), uDay, e.m_strMessage.c_str());
        }
    }
}

void CRecordSchedule::DelRecordingTimes(unsigned int uDay) {
    if (uDay >= m_vvTimes.size()) return;
    CRecordingTimeDataProcess::DeleteByScheduleLSH(m_vsSchduleDays[uDay].LSH);
    m_vvTimes[uDay].clear();
}

bool CRecordSchedule::SetTemplateName(const std::string& strName) {
    if (strName != m_strName) {
        m_strName = strName;
        CRecordScheduleTemplateDataProcess::Update(m_strName, m_uTemplateNo);
    }
    return true;
}

// Both sides are indexed without a check, so the caller must have verified the number of days.
bool CRecordSchedule::DayEquals(const RecordingWeek& week, size_t day, unsigned int uSpanCount) const {
    const auto& mine = m_vvTimes[day];
    const auto& theirs = week[day];
    size_t n = mine.size();
    // With a limit of 4, a template day of 6 spans matches a week day holding the same first 4,
    // and anything beyond those is ignored. A template day of 2 spans is below the limit, so the
    // week must have exactly 2.
    if (uSpanCount > 0 && mine.size() >= uSpanCount) {
        n = uSpanCount;
        if (theirs.size() < n) return false;
    } else if (theirs.size() != mine.size()) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (!(ToTime(mine[i]) == theirs[i])) return false;
    }
    return true;
}

bool CRecordSchedule::Compare(const RecordingWeek& week, unsigned int uSpanCount) const {
    // A week of 7 days is compared with the first 7 template days and the eighth is left out.
    // Other lengths are refused, which also keeps DayEquals within the eight stored days.
    if (week.size() != 7 && week.size() != 8) return false;
    for (size_t day = 0; day < week.size(); ++day) {
        if (!DayEquals(week, day, uSpanCount)) return false;
    }
    return true;
}

// A limit of 0 switches the shortening off, so all spans and their number must agree.
bool CRecordSchedule::operator==(const RecordingWeek& week) const { return Compare(week, 0); }

// ---------------------------------------------------------------- CRecordScheduleMgr

CRecordScheduleMgr::CRecordScheduleMgr() = default;

// Pointers handed out by both GetRecordSchedule overloads belong to the manager and end with it.
CRecordScheduleMgr::~CRecordScheduleMgr() {
    for (auto* p : m_vSchedules) delete p;
    m_vSchedules.clear();
}

void CRecordScheduleMgr::InitSchedules() {
    // Once this flag reads true the list stays unchanged until destruction, so callers read it
    // without the mutex. The acquire here pairs with the release store after the swap, which makes
    // the finished list visible.
    if (m_bLoaded.load(std::memory_order_acquire)) return;
    m_mutex.Lock();
    try {
        // Checked again under the mutex, since another thread may have loaded the list while this
        // one waited.
        if (!m_bLoaded.load(std::memory_order_relaxed)) {
            std::vector<tagRecordScheduleTemplate> vRows;
            CRecordScheduleTemplateDataProcess::SelectAll(vRows);
            // Build what the table holds, at most the fixed number; the search
            // and the look-up stay within the templates that exist.
            const size_t n = std::min<size_t>(vRows.size(), TemplateCount);
            std::vector<CRecordSchedule*> vBuilt;
            try {
                for (size_t i = 0; i < n; ++i) {
                    // Template numbers start at 1 while list positions start at 0: position 3
                    // holds template 4.
                    vBuilt.push_back(new CRecordSchedule(static_cast<unsigned int>(i + 1), vRows[i].Name));
                }
            } catch (...) {
                // If one template fails to load, those already built are freed and the flag stays
                // false, so the next call tries again from the start.
                for (auto* p : vBuilt) delete p;
                throw;
            }
            m_vSchedules.swap(vBuilt);
            m_bLoaded.store(true, std::memory_order_release);
        }
    } catch (...) {
        // The mutex is locked by hand, so the error path has to unlock it before passing the
        // exception on.
        m_mutex.Unlock();
        throw;
    }
    m_mutex.Unlock();
}

void CRecordScheduleMgr::GetRecordSchedule(std::vector<CRecordSchedule*>& vSchedules) {
    InitSchedules();
    vSchedules = m_vSchedules;
}

CRecordSchedule* CRecordScheduleMgr::GetRecordSchedule(unsigned int uIndex) {
    InitSchedules();
    if (uIndex >= m_vSchedules.size()) return nullptr;
    return m_vSchedules[uIndex];
}

unsigned int CRecordScheduleMgr::MathRecordSchedule(const RecordingWeek& week, unsigned int uFirst,
                                                    unsigned int uCount, int iSpanCount) {
    InitSchedules();
    // The sum is formed in 64 bits. With uFirst 10 and uCount 0xFFFFFFFF, a 32-bit sum would wrap
    // to 9 and search nothing; here it is cut to the list size instead.
    const unsigned long long ullEnd =
        std::min<unsigned long long>(static_cast<unsigned long long>(uFirst) + uCount, m_vSchedules.size());
    for (unsigned long long i = uFirst; i < ullEnd; ++i) {
        const CRecordSchedule* p = m_vSchedules[static_cast<size_t>(i)];
        // A zero or negative span count asks for an exact match.
        const bool bMatch = iSpanCount > 0 ? p->Compare(week, static_cast<unsigned int>(iSpanCount)) : (*p == week);
        // The result is a position in the list, not a template number.
        if (bMatch) return static_cast<unsigned int>(i);
    }
    return s_uNoMatch;
}

}  // namespace Corvane
