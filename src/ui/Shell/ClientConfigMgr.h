// The client settings of "Setup.xml" (language, log level, brand variant,
// database tool) by setting number, and the client's two text codecs.
// Loaded on the GUI thread while the application object is built, read from
// any thread afterwards without a lock: the entries do not change then.
#pragma once

#include <QList>
#include <QString>

class QTextCodec;

class ClientConfig
{
public:
    virtual ~ClientConfig() = default;

    void SetKey(const QString& strKey) { m_strKey = strKey; }
    void SetValue(const QString& strValue) { m_strValue = strValue; }
    const QString& GetKey() const { return m_strKey; }
    const QString& GetValue() const { return m_strValue; }

private:
    QString m_strKey;
    QString m_strValue;
};

class ClientConfigMgr
{
public:
    enum ConfigKey
    {
        Translator = 0,
        LogLevel = 1,
        VersionType = 2,
        DBToolName = 3
    };

    ClientConfigMgr();
    virtual ~ClientConfigMgr();
    ClientConfigMgr(const ClientConfigMgr&) = delete;
    ClientConfigMgr& operator=(const ClientConfigMgr&) = delete;

    // Appends one entry per element child of the root, in file order
    // (duplicates kept). False only when the file cannot be opened or parsed.
    bool LoadConfigXml(const QString& strPath);
    // The first entry whose key is the key name of that number; null when none.
    const ClientConfig* GetClientConfig(int nKey) const;
    // The key name of a setting number; empty for unknown numbers.
    static QString GetKey(int nKey);

    // The platform's locale codec (Qt 5 has no codec named "System").
    QTextCodec* GetLocaleCodec() const { return m_pLocaleCodec; }
    // The locale codec when "Translator", read as an unsigned number, is
    // above 1; otherwise "GBK".
    QTextCodec* GetDeviceCodec() const;
    // "DBToolName", or "VovUzoApp" when the entry is missing.
    QString GetDBToolName() const;

    // The number value of a setting (0 when missing or not a number) and
    // whether the entry exists.
    int GetIntValue(int nKey, bool* pFound = nullptr) const;

    void Clear();

private:
    QList<ClientConfig*> m_listConfig;
    QTextCodec* m_pLocaleCodec;
};
