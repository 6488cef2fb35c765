// The twelve interface languages in their two brand variants (24 records,
// types 0 to 23; t and t + 12 are the same language, 0 to 11 for the
// variant brand), each with its application and Qt translators, its locale
// and its splash picture. Built on the GUI thread at first use, read-only
// afterwards.
#pragma once

#include <QList>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QTranslator>

class ClientLanguageProperty
{
public:
    ClientLanguageProperty() = default;
    // Deletes both translators when they still exist.
    virtual ~ClientLanguageProperty();
    ClientLanguageProperty(const ClientLanguageProperty&) = delete;
    ClientLanguageProperty& operator=(const ClientLanguageProperty&) = delete;

    void SetKey(int nType) { m_nType = nType; }
    void SetLocale(const QLocale& locale) { m_locale = locale; }
    void SetTranslator(QTranslator* pTranslator) { m_pTranslator = pTranslator; }
    void SetQtTranslator(QTranslator* pTranslator) { m_pQtTranslator = pTranslator; }
    void SetSplashPixmap(const QPixmap& pixmap) { m_pixSplash = pixmap; }

    int GetKey() const { return m_nType; }
    const QLocale& GetLocale() const { return m_locale; }
    QTranslator* GetTranslator() const { return m_pTranslator; }
    QTranslator* GetQtTranslator() const { return m_pQtTranslator; }
    const QPixmap& GetSplashPixmap() const { return m_pixSplash; }

private:
    int m_nType = -1;
    QLocale m_locale;
    QPointer<QTranslator> m_pTranslator;
    QPointer<QTranslator> m_pQtTranslator;
    QPixmap m_pixSplash;
};

class ClientPropertyMgr
{
public:
    using LanguageType = int;
    enum
    {
        LanguageCount = 12,
        TypeCount = 24
    };

    // Loads every type (InitTranslator).
    ClientPropertyMgr();
    virtual ~ClientPropertyMgr();
    ClientPropertyMgr(const ClientPropertyMgr&) = delete;
    ClientPropertyMgr& operator=(const ClientPropertyMgr&) = delete;

    void InitTranslator();
    // Builds and keeps the record of one type; false (record dropped) when
    // its application translation cannot be loaded (never for English).
    bool LoadTranslator(LanguageType nType);
    void LoadPixmap(LanguageType nType, ClientLanguageProperty* pProperty);

    const ClientLanguageProperty* GetClientLanguageProperty(LanguageType nType) const;
    // The record chosen by "Translator" and "VersionType"; type 0 when the
    // wanted one is missing.
    const ClientLanguageProperty* GetClientCurLanguageProperty() const;
    // The wanted type of the settings, before falling back.
    static LanguageType WantedType();
    // The application font family of a language index ("Arial" for most).
    static QString FontFamily(int nLanguage);
    // The splash picture's resource path of a type.
    static QString SplashPath(LanguageType nType);

    void Clear();

private:
    QList<ClientLanguageProperty*> m_listProperty;
};
