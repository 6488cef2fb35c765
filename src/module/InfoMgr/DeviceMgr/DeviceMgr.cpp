/*
 * Keeps the in-memory device list in step with the device rows and answers lookups on it.
 * InitDeviceMgr fills the list from the tables; the creating methods check their input, fill a
 * record and hand it to CreateDevice, which inserts the row, builds the object and lists it.
 * Deleting goes row first, then list entry, then object. m_lock guards the list, while devices are
 * built and destroyed outside it because both can notify observers. A lookup that finds nothing
 * returns an empty handle, -1 or false.
 */
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"

#include <cstring>
#include <exception>
#include <mutex>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"
#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/Log/LogService.h"

namespace Corvane {

namespace {

uint64_t OwnError(unsigned int detail)
{
    return CErrorMgr::CreateErrorCode(2, 0, detail);
}

// Removes the object behind an owner's handle: every copy of the handle
// reads empty (and its observers are told) before the object goes. Called
// with the list lock released: the destruction logs the device out and
// notifies, and observers may read the manager.
void UnlinkAndDestroy(CRelinkableHandle<CDevice>& hDevice)
{
    // Fetched before the relink, because afterwards the handle no longer leads to the object and
    // it could not be deleted.
    CDevice* pDevice = nullptr;
    try {
        pDevice = hDevice.CurrentLink();
    } catch (const CHandleException& e) {
        CORVANE_LOG(2, "[qz][CDeviceMgr]Device handle already empty at its removal: %s", e.what());
        return;
    }
    try {
        // An observer may throw while it is told. The object is deleted on that path too, since no
        // handle leads to it any more, and the error then goes on to the caller.
        hDevice.LinkTo(nullptr, true);
    } catch (...) {
        delete pDevice;
        throw;
    }
    delete pDevice;
}

// Destroys the whole batch even when one removal throws. With three handles where the second
// throws, the third is still destroyed, and the second's error is rethrown after the loop; a later
// error is dropped in favour of the first.
void DestroyAll(std::vector<CRelinkableHandle<CDevice>>& vecDevices)
{
    std::exception_ptr pError;
    for (CRelinkableHandle<CDevice>& hDevice : vecDevices) {
        try {
            UnlinkAndDestroy(hDevice);
        } catch (...) {
            if (!pError)
                pError = std::current_exception();
        }
    }
    if (pError)
        std::rethrow_exception(pError);
}

// Value-initialised, so the fields a creating method does not fill start from the type's defaults
// instead of leftover stack contents.
tagDeviceData NewRecord()
{
    return tagDeviceData();
}

// A deferred transaction around the start-up reads: the device, channel and
// preset tables are read as one snapshot, and the file's shared lock is taken
// once instead of once per statement. It holds the connection's mutex, as a
// write transaction does, but only for three reads. Joins a transaction the
// calling thread already holds.
class CReadTransaction
{
public:
    // m_lock is built from m_pConn, so m_pConn has to stay declared before it. The mutex is taken
    // before the transaction state is read, so the answer cannot change between the test and
    // BEGIN.
    CReadTransaction() : m_pConn(CBaseProcess::GetSQLite3Conn()), m_lock(m_pConn->Mutex())
    {
        // When the connection is closed or a transaction is already running, m_bOwner stays false
        // and the destructor leaves the connection alone; an outer transaction is ended by whoever
        // began it.
        if (!m_pConn->IsOpen() || m_pConn->InTransaction())
            return;
        try {
            m_pConn->Execute("BEGIN;");
            m_bOwner = true;
        } catch (const CSQlite3Error& err) {
            // Taken by a sink: the reads run on their own.
            CBaseProcess::OfferError(err);
        }
    }

    // The body runs before the members are destroyed, so COMMIT or ROLLBACK is still executed
    // under the connection's mutex. SQLite errors are logged here, as throwing from a destructor
    // would end the program.
    ~CReadTransaction()
    {
        if (!m_bOwner || !m_pConn->InTransaction())
            return;
        // Nothing was written: ending it only releases the shared lock.
        try {
            m_pConn->Execute("COMMIT;");
        } catch (const CSQlite3Error& err) {
            CORVANE_LOG(1, "[qz][CDeviceMgr]End of the start-up reads failed: %s", err.what());
            try {
                m_pConn->Execute("ROLLBACK;");
            } catch (const CSQlite3Error& again) {
                CORVANE_LOG(1, "[qz][CDeviceMgr]Rollback of the start-up reads failed: %s", again.what());
            }
        }
    }

    CReadTransaction(const CReadTransaction&) = delete;
    CReadTransaction& operator=(const CReadTransaction&) = delete;

private:
    // Declaration order matters: m_lock is initialised from this pointer.
    CSQLite3Conn* m_pConn;
    std::lock_guard<std::recursive_mutex> m_lock;
    // Set only after BEGIN succeeded, so the destructor ends just the transaction this object
    // started.
    bool m_bOwner = false;
};

} // namespace

CDeviceMgr::CDeviceMgr() {}

// Unlinks nothing by itself. The teardown that tells observers is in UninitDeviceMgr, which has to
// be called beforehand.
CDeviceMgr::~CDeviceMgr() {}

void CDeviceMgr::InitDeviceMgr()
{
    // One query per table, all in one read transaction; the objects are
    // built after it ended, since building may repair rows and takes locks.
    std::vector<tagDeviceData> vecData;
    // Holds the channel and preset rows read in the snapshot; the device constructors take their
    // share from it, so no query per device is needed here.
    CDeviceRows rows;
    {
        CReadTransaction read;
        CDeviceDataProcess::SelectAll(vecData);
        rows.Read();
    }
    // Devices and their handles are built before the list lock is taken:
    // building registers with each device, which notifies under its own lock.
    std::vector<CRelinkableHandle<CDevice>> vecLoaded;
    // Room for all rows up front, so push_back does not have to reallocate between building a
    // device and storing its handle.
    vecLoaded.reserve(vecData.size());
    for (const tagDeviceData& data : vecData) {
        try {
            vecLoaded.push_back(CRelinkableHandle<CDevice>(CHandle<CDevice>(new CDevice(data, rows), true)));
        } catch (const CError& err) {
            // First-level code 4 costs only the one device: it is logged and the loop goes on.
            // With another code the load is given up, and the devices built so far are destroyed
            // first, because they are not in m_vecDevices yet and UninitDeviceMgr would not reach
            // them.
            if (err.m_nFirstLevelCode != 4) {
                DestroyAll(vecLoaded);
                throw;
            }
            CORVANE_LOG(1, "[qz][CDeviceMgr]Device %u '%s' skipped at load: %s", data.LSH, data.Name,
                        err.m_strMessage.c_str());
        }
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // Appends in the order the rows were read and does not clear first, so the list is expected to
    // be empty, as it is at start or after UninitDeviceMgr.
    m_vecDevices.insert(m_vecDevices.end(), vecLoaded.begin(), vecLoaded.end());
}

// Empties memory only. The rows stay, so a later InitDeviceMgr can load the same devices again.
void CDeviceMgr::UninitDeviceMgr()
{
    ClearWithoutDB();
}

void CDeviceMgr::ClearWithoutDB()
{
    std::vector<CRelinkableHandle<CDevice>> vecTaken;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // The swap leaves an empty list for readers at once and gives this call sole charge of the
        // old entries, so the slow destruction needs no lock.
        vecTaken.swap(m_vecDevices);
    }
    DestroyAll(vecTaken);
}

// Differs from CreateDeviceByCommonDomain only in the flag, which decides the LoginType written to
// the record.
CHandle<CDevice> CDeviceMgr::CreateDeviceByIP(const std::string& strName, const std::string& strAddress,
                                              unsigned short usPort, const std::string& strUserName,
                                              const std::string& strPassword, const std::string& strMulticast)
{
    return CreateDeviceByIPOrDomain(strName, strAddress, usPort, strUserName, strPassword, strMulticast, true);
}

CHandle<CDevice> CDeviceMgr::CreateDeviceByCommonDomain(const std::string& strName, const std::string& strAddress,
                                                        unsigned short usPort, const std::string& strUserName,
                                                        const std::string& strPassword,
                                                        const std::string& strMulticast)
{
    return CreateDeviceByIPOrDomain(strName, strAddress, usPort, strUserName, strPassword, strMulticast, false);
}

CHandle<CDevice> CDeviceMgr::CreateDeviceByIPOrDomain(const std::string& strName, const std::string& strAddress,
                                                      unsigned short usPort, const std::string& strUserName,
                                                      const std::string& strPassword,
                                                      const std::string& strMulticast, bool bIsIP)
{
    // Password and multicast address may be empty; the other three texts are required.
    if (strName.empty() || strAddress.empty() || strUserName.empty()) {
        SetLastErrorCode(OwnError(ERR_INVALID_PARAM));
        return CHandle<CDevice>();
    }
    // Clashes on the name alone, or on address and port together. If "Gate" exists at host A with
    // port 8000, then "Yard" at host A with port 8001 is accepted, "Yard" at host A with port 8000
    // is refused, and so is another "Gate" at any host. The captures are references, which is fine
    // because the test is used only until CreateDevice returns.
    const Conflict conflict = [&](const tagDeviceData& other) {
        return ModelText::EqualPrefix(other.Name, strName, 64) ||
               (ModelText::EqualPrefix(other.Address, strAddress, 64) && other.Port == usPort);
    };
    // An early check that spares the insert and the building of a device in the common case. It is
    // not the final word, as the lock is released again before the device is listed.
    if (HasConflict(conflict)) {
        SetLastErrorCode(OwnError(ERR_NAME_OR_ADDRESS_EXISTS));
        return CHandle<CDevice>();
    }
    tagDeviceData data = NewRecord();
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.Address, strAddress, 64);
    data.Port = usPort;
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    ModelText::Copy(data.MulticastAddr, strMulticast, 40);
    data.LoginType = bIsIP ? LoginType::IPAddress : LoginType::DomainName;
    // The same test goes along, so that CreateDevice can repeat it at the moment of listing and
    // report the same error code.
    return CreateDevice(data, conflict, ERR_NAME_OR_ADDRESS_EXISTS);
}

CHandle<CDevice> CDeviceMgr::CreateDeviceByPrivateDomain(const std::string& strName, const std::string& strUserName,
                                                         const std::string& strPassword,
                                                         const std::string& strIPServerAddr,
                                                         unsigned short usServerPort,
                                                         const std::string& strIdentifier, int iLoginType,
                                                         const std::string& strMulticast)
{
    // Checking the login type here also keeps the cast to LoginType::Type below within the two
    // values this way of creating supports.
    if (strName.empty() || strIPServerAddr.empty() || strUserName.empty() || strIdentifier.empty() ||
        (iLoginType != LoginType::IPServer && iLoginType != LoginType::DDNS)) {
        SetLastErrorCode(OwnError(ERR_INVALID_PARAM));
        return CHandle<CDevice>();
    }
    // Only the name is compared. Two devices with different names may share an identifier or a
    // server address.
    const Conflict conflict = [&](const tagDeviceData& other) { return ModelText::EqualPrefix(other.Name, strName, 64); };
    if (HasConflict(conflict)) {
        SetLastErrorCode(OwnError(ERR_NAME_OR_IDENTIFIER_EXISTS));
        return CHandle<CDevice>();
    }
    tagDeviceData data = NewRecord();
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    // The server's address and port go to IPServerAddr and ServerPort; Address and Port keep their
    // defaults, so FindDevice by address does not look at the server.
    ModelText::Copy(data.IPServerAddr, strIPServerAddr, 64);
    ModelText::Copy(data.MulticastAddr, strMulticast, 40);
    data.LoginType = static_cast<LoginType::Type>(iLoginType);
    ModelText::Copy(data.IDForLoginIPServer, strIdentifier, 256);
    data.ServerPort = usServerPort;
    return CreateDevice(data, conflict, ERR_NAME_OR_IDENTIFIER_EXISTS);
}

// Address and port are accepted but ignored, and the record's Address and Port keep their
// defaults. The serial is required, since it is stored as the identifier to log in with.
CHandle<CDevice> CDeviceMgr::CreateDeviceByVX(const std::string& strName, const std::string& /*strAddress*/,
                                              unsigned short /*usPort*/, const std::string& strUserName,
                                              const std::string& strPassword, const std::string& strSerial)
{
    if (strName.empty() || strUserName.empty() || strSerial.empty()) {
        SetLastErrorCode(OwnError(ERR_INVALID_PARAM));
        return CHandle<CDevice>();
    }
    const Conflict conflict = [&](const tagDeviceData& other) { return ModelText::EqualPrefix(other.Name, strName, 64); };
    if (HasConflict(conflict)) {
        SetLastErrorCode(OwnError(ERR_NAME_OR_IDENTIFIER_EXISTS));
        return CHandle<CDevice>();
    }
    tagDeviceData data = NewRecord();
    ModelText::Copy(data.Name, strName, 64);
    ModelText::Copy(data.UserName, strUserName, 64);
    ModelText::Copy(data.UserPwd, strPassword, 64);
    data.LoginType = LoginType::CloudAccount;
    // Same field as the identifier of a private domain device; FindDeviceByVXSN searches it.
    ModelText::Copy(data.IDForLoginIPServer, strSerial, 256);
    return CreateDevice(data, conflict, ERR_NAME_OR_IDENTIFIER_EXISTS);
}

// Runs the test on a copy of each device's record under the shared lock. The answer can be out of
// date as soon as the lock is released, so it must not be the only check before listing a device.
bool CDeviceMgr::HasConflict(const Conflict& conflict) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const CRelinkableHandle<CDevice>& hDevice : m_vecDevices) {
        if (conflict(hDevice->GetDeviceData()))
            return true;
    }
    return false;
}

// Expects a filled record. InsertInto puts the new row's LSH into data, and the device is built
// from that. The result is the listed handle, or an empty one if the insert failed or the conflict
// test hit on the second check.
CHandle<CDevice> CDeviceMgr::CreateDevice(tagDeviceData& data, const Conflict& conflict, unsigned int uiError)
{
    // Built with the list lock released (see InitDeviceMgr); the conflict is
    // checked again when the device joins the list.
    CDeviceDataProcess::InsertInto(data);
    // An LSH of -1 means no row was made, so there is nothing to undo. No error code is set at
    // this point.
    if (data.LSH == static_cast<unsigned int>(-1))
        return CHandle<CDevice>();
    CRelinkableHandle<CDevice> hDevice(CHandle<CDevice>(new CDevice(data), true));
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        bool bConflict = false;
        // The loop is written out instead of calling HasConflict, which would lock m_lock a second
        // time on this thread; std::shared_mutex does not allow that.
        for (const CRelinkableHandle<CDevice>& hOther : m_vecDevices)
            bConflict = bConflict || conflict(hOther->GetDeviceData());
        if (!bConflict) {
            // Test and push_back happen under one exclusive lock. If two threads create the same
            // name, both may insert a row, but the second to get here sees the first one's entry
            // and takes the undo path below.
            m_vecDevices.push_back(hDevice);
            return hDevice;
        }
    }
    // Another thread added a device with the same name or address meanwhile.
    SetLastErrorCode(OwnError(uiError));
    // Undoes both halves: the row inserted above and the object, which was never listed and is
    // known only to this call and its observers.
    CDeviceDataProcess::DeleteByLSH(data.LSH);
    UnlinkAndDestroy(hDevice);
    return CHandle<CDevice>();
}

// Needs lock held exclusively and index within the list, and returns with lock released. Callers
// must not touch the list after it.
void CDeviceMgr::DeleteAt(size_t index, std::unique_lock<std::shared_mutex>& lock)
{
    // A copy of the handle, because the erase below destroys the one in the list.
    CRelinkableHandle<CDevice> hDevice = m_vecDevices[index];
    // Row first (with its channels and what hangs off them), then the list
    // entry; the object goes with the list lock released.
    CDeviceDataProcess::DeleteByLSH(hDevice->GetLSH());
    m_vecDevices.erase(m_vecDevices.begin() + static_cast<std::ptrdiff_t>(index));
    lock.unlock();
    UnlinkAndDestroy(hDevice);
}

void CDeviceMgr::Delete(unsigned int uiIndex)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // Also covers the empty list, where every index is out of range.
    if (uiIndex >= m_vecDevices.size()) {
        SetLastErrorCode(OwnError(ERR_INDEX_OUT_OF_RANGE));
        return;
    }
    DeleteAt(uiIndex, lock);
}

void CDeviceMgr::Delete(const CHandle<CDevice>& hDevice)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (size_t i = 0; i < m_vecDevices.size(); ++i) {
        if (m_vecDevices[i] == hDevice) {
            // The lock is gone and the positions have shifted when this returns, so the loop must
            // not go on.
            DeleteAt(i, lock);
            return;
        }
    }
    SetLastErrorCode(OwnError(ERR_INDEX_OUT_OF_RANGE));
}

void CDeviceMgr::DeleteAll()
{
    std::vector<CRelinkableHandle<CDevice>> vecTaken;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        // Rows and list are emptied under the same exclusive lock, so a reader of the list does
        // not meet devices whose rows are already gone.
        CDeviceDataProcess::DeleteAll();
        vecTaken.swap(m_vecDevices);
    }
    DestroyAll(vecTaken);
}

int CDeviceMgr::FindDeviceIndex(const CHandle<CDevice>& hDevice) const
{
    // The index holds only until the next change of the list. Whoever needs the device itself for
    // longer should keep the handle.
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (size_t i = 0; i < m_vecDevices.size(); ++i) {
        if (m_vecDevices[i] == hDevice)
            return static_cast<int>(i);
    }
    return -1;
}

CHandle<CDevice> CDeviceMgr::GetDevice(unsigned int uiIndex) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    if (uiIndex >= m_vecDevices.size()) {
        SetLastErrorCode(OwnError(ERR_INDEX_OUT_OF_RANGE));
        return CHandle<CDevice>();
    }
    return m_vecDevices[uiIndex];
}

void CDeviceMgr::GetAllDevices(std::vector<CHandle<CDevice>>& vecDevices) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // Fills the caller's vector with handles, replacing its contents. The caller can then walk
    // them without the list lock, but a device may be removed meanwhile, which leaves its handle
    // empty.
    vecDevices.assign(m_vecDevices.begin(), m_vecDevices.end());
}

int CDeviceMgr::GetDeviceNum() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return static_cast<int>(m_vecDevices.size());
}

// Common search behind the lookups: first match in list order, or an empty handle. The test runs
// under the shared lock, so it must not call back into a method that locks m_lock. The body is
// only in this source file, which is enough because it is private and used here.
template <class Match>
CHandle<CDevice> CDeviceMgr::FindIf(Match match) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const CRelinkableHandle<CDevice>& hDevice : m_vecDevices) {
        if (match(*hDevice.CurrentLink()))
            return hDevice;
    }
    return CHandle<CDevice>();
}

CHandle<CDevice> CDeviceMgr::FindDevice(unsigned int uiLSH) const
{
    return FindIf([&](const CDevice& device) { return device.GetLSH() == uiLSH; });
}

// Compares the complete name, whereas IsNameExist compares with the limit of 64 that is used when
// names are stored.
CHandle<CDevice> CDeviceMgr::FindDevice(const std::string& strName) const
{
    return FindIf([&](const CDevice& device) { return device.GetName() == strName; });
}

CHandle<CDevice> CDeviceMgr::FindDevice(const CHandle<CChannel>& hChannel) const
{
    // The device is asked for the channel's index, and s_uNPOS is its answer for a channel it does
    // not have.
    return FindIf([&](const CDevice& device) { return device.FindChannelIndex(hChannel) != CDevice::s_uNPOS; });
}

CHandle<CDevice> CDeviceMgr::FindDevice(const std::string& strAddress, unsigned short usPort) const
{
    // Devices made by private domain or by serial get no address, so an empty search text could
    // otherwise match one of them.
    if (strAddress.empty())
        return CHandle<CDevice>();
    return FindIf([&](const CDevice& device) {
        // One copy serves both comparisons, so address and port come from the same state of the
        // record.
        const tagDeviceData data = device.GetDeviceData();
        return ModelText::EqualPrefix(data.Address, strAddress, 64) && data.Port == usPort;
    });
}

CHandle<CDevice> CDeviceMgr::FindDeviceBySN(const std::string& strSerial) const
{
    return FindIf([&](const CDevice& device) {
        return ModelText::EqualPrefix(device.GetDeviceData().Identifier, strSerial, 256);
    });
}

CHandle<CDevice> CDeviceMgr::FindDeviceByVXSN(const std::string& strSerial) const
{
    // Does not look at LoginType, so a private domain device whose identifier equals the serial
    // matches as well.
    return FindIf([&](const CDevice& device) {
        return ModelText::EqualPrefix(device.GetDeviceData().IDForLoginIPServer, strSerial, 256);
    });
}

CHandle<CDevice> CDeviceMgr::FindDeviceByUserID(int lUserID) const
{
    return FindIf([&](const CDevice& device) { return device.GetUserID() == lUserID; });
}

bool CDeviceMgr::IsNameExist(const std::string& strName) const
{
    return !FindIf([&](const CDevice& device) {
                return ModelText::EqualPrefix(device.GetDeviceData().Name, strName, 64);
            }).IsEmpty();
}

// Sets both handles together: on success to the device and its channel, otherwise both to empty,
// so nothing from an earlier call is left in them.
bool CDeviceMgr::FindDeviceAndChannel(CHandle<CDevice>& hDevice, CHandle<CChannel>& hChannel,
                                      unsigned int uiChannelLSH) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const CRelinkableHandle<CDevice>& hEntry : m_vecDevices) {
        CHandle<CChannel> hFound = hEntry->FindChannel(uiChannelLSH);
        if (!hFound.IsEmpty()) {
            hDevice = hEntry;
            hChannel = hFound;
            return true;
        }
    }
    hDevice = CHandle<CDevice>();
    hChannel = CHandle<CChannel>();
    return false;
}

// Goes on after a failure. With three devices where the second fails, the third is still tried and
// the result is false. The shared lock is held throughout, so creating and deleting wait until the
// last login has returned.
bool CDeviceMgr::LoginAll()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    bool bAll = true;
    for (const CRelinkableHandle<CDevice>& hDevice : m_vecDevices) {
        if (!hDevice->Login())
            bAll = false;
    }
    if (!bAll)
        SetLastErrorCode(OwnError(ERR_LOGIN_ALL));
    return bAll;
}

void CDeviceMgr::LogoutAll()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const CRelinkableHandle<CDevice>& hDevice : m_vecDevices)
        hDevice->Logout();
}

bool CDeviceMgr::CheckTimeAll(std::vector<tagDeviceData>& vecSucc, std::vector<tagDeviceData>& vecFail) const
{
    vecSucc.clear();
    vecFail.clear();
    bool bAll = true;
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const CRelinkableHandle<CDevice>& hDevice : m_vecDevices) {
        const tagDeviceData data = hDevice->GetDeviceData();
        // Only the low 16 bits of DVRType are passed on, so 0x10020 is tested as 0x0020. Devices
        // that match are left out of both lists and do not affect the result, so a list of nothing
        // else gives true.
        if (DeviceTypes::IsMatrixEncDev(
                static_cast<unsigned short>(data.DVRType & 0xFFFF)))
            continue;
        if (hDevice->CheckTime()) {
            // The record was copied before CheckTime ran, so the caller gets the state from before
            // the check.
            vecSucc.push_back(data);
        } else {
            vecFail.push_back(data);
            bAll = false;
        }
    }
    return bAll;
}

} // namespace Corvane
