#include "platform/orbmail/OrbMail.h"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Attachment
{
    std::string strName;
    std::string strData;
};

struct Mail
{
    ORBUTIL_SMTP_PARAM param;
    std::vector<std::pair<std::string, std::string>> vRecipients;
    std::vector<Attachment> vAttachments;
    std::string strBody;
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<Mail>> g_mails;
int g_nNextHandle = 1;
std::string g_strCAFile;

std::once_flag g_curlInit;

std::shared_ptr<Mail> Find(int hMail)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_mails.find(hMail);
    return it == g_mails.end() ? nullptr : it->second;
}

std::string Field(const char* psz, size_t uSize)
{
    return std::string(psz, strnlen(psz, uSize));
}

std::string Base64(const std::string& strData)
{
    static const char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < strData.size(); i += 3)
    {
        const uint32_t v = (uint8_t(strData[i]) << 16) | (uint8_t(strData[i + 1]) << 8) | uint8_t(strData[i + 2]);
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += kTable[v & 63];
        if ((i / 3 + 1) % 19 == 0)
            out += "\r\n";
    }
    if (i + 1 == strData.size())
    {
        const uint32_t v = uint8_t(strData[i]) << 16;
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
        out += "==";
    }
    else if (i + 2 == strData.size())
    {
        const uint32_t v = (uint8_t(strData[i]) << 16) | (uint8_t(strData[i + 1]) << 8);
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// An encoded word, so that a GB2312 subject survives any server.
std::string HeaderWord(const std::string& strText)
{
    return "=?GB2312?B?" + Base64(strText) + "?=";
}

// Angle-bracket address of a recipient text; the text may already hold one.
std::string Address(const std::string& strText)
{
    const size_t lt = strText.find('<');
    const size_t gt = strText.find('>', lt == std::string::npos ? 0 : lt);
    if (lt != std::string::npos && gt != std::string::npos)
        return strText.substr(lt, gt - lt + 1);
    return "<" + strText + ">";
}

// Recipient texts may list several addresses separated by ";" or ",".
std::vector<std::string> SplitAddresses(const std::string& strText)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : strText + ";")
    {
        if (c == ';' || c == ',')
        {
            const size_t b = cur.find_first_not_of(" \t");
            const size_t e = cur.find_last_not_of(" \t");
            if (b != std::string::npos)
                out.push_back(cur.substr(b, e - b + 1));
            cur.clear();
        }
        else
        {
            cur += c;
        }
    }
    return out;
}

std::string BuildMessage(const Mail& mail)
{
    const std::string strBoundary = "----=_corvane_part_" + std::to_string(time(nullptr));
    std::ostringstream os;
    char szDate[64] = {};
    const time_t now = time(nullptr);
    struct tm tmNow = {};
    gmtime_r(&now, &tmNow);
    strftime(szDate, sizeof(szDate), "%a, %d %b %Y %H:%M:%S +0000", &tmNow);
    os << "Date: " << szDate << "\r\n";
    os << "From: " << Address(Field(mail.param.szFrom, sizeof(mail.param.szFrom))) << "\r\n";
    std::string strTo;
    for (const auto& r : mail.vRecipients)
        for (const std::string& a : SplitAddresses(r.second))
            strTo += (strTo.empty() ? "" : ", ") + Address(a);
    os << "To: " << strTo << "\r\n";
    os << "Subject: " << HeaderWord(Field(mail.param.szSubject, sizeof(mail.param.szSubject))) << "\r\n";
    os << "MIME-Version: 1.0\r\n";
    os << "Content-Type: multipart/mixed; boundary=\"" << strBoundary << "\"\r\n\r\n";
    os << "--" << strBoundary << "\r\n";
    os << "Content-Type: text/plain; charset=GB2312\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    os << Base64(mail.strBody) << "\r\n";
    for (const Attachment& a : mail.vAttachments)
    {
        os << "--" << strBoundary << "\r\n";
        os << "Content-Type: application/octet-stream; name=\"" << HeaderWord(a.strName) << "\"\r\n";
        os << "Content-Transfer-Encoding: base64\r\n";
        os << "Content-Disposition: attachment; filename=\"" << HeaderWord(a.strName) << "\"\r\n\r\n";
        os << Base64(a.strData) << "\r\n";
    }
    os << "--" << strBoundary << "--\r\n";
    return os.str();
}

struct Reader
{
    const std::string* pData;
    size_t uPos;
};

size_t ReadCallback(char* pBuffer, size_t uSize, size_t uCount, void* pUser)
{
    Reader* pReader = static_cast<Reader*>(pUser);
    const size_t uWant = uSize * uCount;
    const size_t uLeft = pReader->pData->size() - pReader->uPos;
    const size_t uCopy = uWant < uLeft ? uWant : uLeft;
    memcpy(pBuffer, pReader->pData->data() + pReader->uPos, uCopy);
    pReader->uPos += uCopy;
    return uCopy;
}

} // namespace

extern "C" {

int ORBMAIL_Create(const ORBUTIL_SMTP_PARAM* pParam)
{
    if (!pParam || pParam->szServer[0] == '\0' || pParam->szFrom[0] == '\0')
        return -1;
    auto pMail = std::make_shared<Mail>();
    pMail->param = *pParam;
    std::lock_guard<std::mutex> lock(g_mutex);
    const int hMail = g_nNextHandle++;
    g_mails[hMail] = pMail;
    return hMail;
}

int ORBMAIL_AddRecipient(int hMail, int /*nType*/, const char* szName, const char* szAddress)
{
    std::shared_ptr<Mail> pMail = Find(hMail);
    if (!pMail || !szAddress || SplitAddresses(szAddress).empty())
        return 0;
    pMail->vRecipients.emplace_back(szName ? szName : "", szAddress);
    return 1;
}

int ORBMAIL_AddAttachment(int hMail, int nType, const char* szPath, const char* pContent, int nLength)
{
    std::shared_ptr<Mail> pMail = Find(hMail);
    if (!pMail || !szPath || !*szPath)
        return 0;
    Attachment a;
    if (nType == 0)
    {
        std::ifstream in(szPath, std::ios::binary);
        if (!in)
            return 0;
        a.strData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return 0;
        const char* pszSlash = strrchr(szPath, '/');
        a.strName = pszSlash ? pszSlash + 1 : szPath;
    }
    else
    {
        if (!pContent || nLength < 0)
            return 0;
        a.strName = szPath;
        a.strData.assign(pContent, static_cast<size_t>(nLength > 0 ? nLength - 1 : 0));
    }
    pMail->vAttachments.push_back(std::move(a));
    return 1;
}

int ORBMAIL_SetMailBody(int hMail, const SMTP_MAIL_BODY* pBody)
{
    std::shared_ptr<Mail> pMail = Find(hMail);
    if (!pMail || !pBody || !pBody->pBody)
        return 0;
    pMail->strBody.assign(pBody->pBody, strnlen(pBody->pBody, pBody->dwLength));
    return 1;
}

int ORBMAIL_SendMail(int hMail, int /*nRes1*/, int /*nRes2*/)
{
    std::shared_ptr<Mail> pMail = Find(hMail);
    if (!pMail || pMail->vRecipients.empty())
        return 0;
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* pCurl = curl_easy_init();
    if (!pCurl)
        return 0;
    const ORBUTIL_SMTP_PARAM& p = pMail->param;
    const bool bSSL = p.dwSecurity == 2;
    const std::string strUrl = std::string(bSSL ? "smtps://" : "smtp://") + Field(p.szServer, sizeof(p.szServer)) +
                               ":" + std::to_string(p.wPort ? p.wPort : (bSSL ? 465 : 25));
    curl_easy_setopt(pCurl, CURLOPT_URL, strUrl.c_str());
    if (p.dwSecurity == 1)
        curl_easy_setopt(pCurl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_strCAFile.empty())
            curl_easy_setopt(pCurl, CURLOPT_CAINFO, g_strCAFile.c_str());
    }
    const std::string strUser = Field(p.szUserName, sizeof(p.szUserName));
    const std::string strPassword = Field(p.szPassword, sizeof(p.szPassword));
    if (!strUser.empty())
    {
        curl_easy_setopt(pCurl, CURLOPT_USERNAME, strUser.c_str());
        curl_easy_setopt(pCurl, CURLOPT_PASSWORD, strPassword.c_str());
    }
    const std::string strFrom = Address(Field(p.szFrom, sizeof(p.szFrom)));
    curl_easy_setopt(pCurl, CURLOPT_MAIL_FROM, strFrom.c_str());
    curl_slist* pRecipients = nullptr;
    for (const auto& r : pMail->vRecipients)
        for (const std::string& a : SplitAddresses(r.second))
            pRecipients = curl_slist_append(pRecipients, Address(a).c_str());
    curl_easy_setopt(pCurl, CURLOPT_MAIL_RCPT, pRecipients);
    const std::string strMessage = BuildMessage(*pMail);
    Reader reader{&strMessage, 0};
    curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, ReadCallback);
    curl_easy_setopt(pCurl, CURLOPT_READDATA, &reader);
    curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, 120L);
    const CURLcode code = curl_easy_perform(pCurl);
    curl_slist_free_all(pRecipients);
    curl_easy_cleanup(pCurl);
    return code == CURLE_OK ? 1 : 0;
}

void ORBMAIL_Destroy(int hMail)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_mails.erase(hMail);
}

void ORBMAIL_SetCAFileForTest(const char* szPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_strCAFile = szPath ? szPath : "";
}

} // extern "C"
