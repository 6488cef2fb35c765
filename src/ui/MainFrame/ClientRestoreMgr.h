// Which window holds which page while the client runs (one live record per
// tab host, in tab order), and the window layout file "ClientRestore.xml"
// that carries the windows and tabs to the next run. GUI thread only.
#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <vector>

#include "module/Public/Singleton.h"
#include "ui/MainFrame/BaseFrame.h"

using FrameType = qCorvane::struFrameTypeData::FrameType;

// A window record read from the file.
class CClientReaderProperty
{
public:
    virtual ~CClientReaderProperty() = default;

    void SetScreenNumber(int n) { m_nScreen = n; }
    void SetXPos(int n) { m_nX = n; }
    void SetYPos(int n) { m_nY = n; }
    void SetWidth(int n) { m_nWidth = n; }
    void SetHeight(int n) { m_nHeight = n; }
    void SetWindowFullScreen(bool b) { m_bFullScreen = b; }
    void SetWindowMaximized(bool b) { m_bMaximized = b; }
    void SetCurrentValue(FrameType e) { m_eCurrent = e; }
    void AddValue(FrameType e) { m_vValues.push_back(e); }
    bool IsHasValue(FrameType e) const;

    int m_nScreen = 0;
    int m_nX = -1;
    int m_nY = -1;
    int m_nWidth = -1;
    int m_nHeight = -1;
    bool m_bFullScreen = false;
    bool m_bMaximized = false;
    FrameType m_eCurrent = qCorvane::struFrameTypeData::Frame_ControlPanel;
    std::vector<FrameType> m_vValues;
};

// The record of a live tab host.
class CClientWriterProperty
{
public:
    // Deletes a host that has no parent (a dragged-out window still open).
    virtual ~CClientWriterProperty();

    void SetWnd(int nId, QWidget* pHost, QWidget* pWindow);
    void SetCurrentValue(FrameType e) { m_eCurrent = e; }
    void InsertValue(int nIndex, FrameType e);
    void RemoveValue(FrameType e);
    void MoveValue(int nFrom, int nTo);
    bool IsHasValue(FrameType e) const { return m_listValues.contains(e); }

    int m_nWndId = -1;
    QWidget* m_pWindow = nullptr;
    QWidget* m_pHost = nullptr;
    FrameType m_eCurrent = qCorvane::struFrameTypeData::Frame_ControlPanel;
    QList<FrameType> m_listValues;
};

class ClientRestoreMgr : public Corvane::CUiSingleton<ClientRestoreMgr>
{
    friend class Corvane::CUiSingleton<ClientRestoreMgr>;

public:
    void RecordWnd(int nId, QWidget* pHost, QWidget* pWindow);
    void RemoveWnd(int nId);
    QWidget* GetWndById(int nId) const;
    QWidget* GetParentWndById(int nId) const;
    QWidget* GetWndByValue(FrameType e) const;
    QWidget* GetParentWndByValue(FrameType e) const;
    int FindValue(FrameType e) const;
    void SetCurrentValue(int nId, FrameType e);
    int GetCurrentValue(int nId) const;
    // A view type belongs to one window at most: it leaves every other record.
    void InsertValue(int nId, int nIndex, FrameType e);
    void RemoveValue(int nId, FrameType e);
    void MoveValue(int nId, int nFrom, int nTo);
    QList<FrameType> Values(int nId) const;

    bool LoadXml(const QString& strPath);
    // Written in UTF-8 and replaced in one step, so a crash while saving
    // leaves the previous file.
    bool SaveXml(const QString& strPath);
    const CClientReaderProperty* GetReaderProperty(int nIndex) const;
    const CClientReaderProperty* GetAvailableReaderProperty(int nIndex);
    int ReaderCount() const { return static_cast<int>(m_vReaders.size()); }
    bool IsHasValue(FrameType e) const;
    int GetYByScreenNum(int nScreen, int nY) const;
    QPoint GetPointByScreenNum(int nScreen, QPoint point) const;
    bool IsLoaded() const { return m_bLoaded; }
    void Clear();

private:
    ClientRestoreMgr() = default;
    ~ClientRestoreMgr();

    CClientWriterProperty* Writer(int nId) const;

    std::vector<CClientReaderProperty*> m_vReaders;
    std::vector<CClientWriterProperty*> m_vWriters;
    bool m_bLoaded = false;
};
