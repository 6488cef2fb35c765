// A custom event carrying values by role, the way the shell's windows pass
// view types and control-keyboard messages to each other.
#pragma once

#include <QEvent>
#include <QVariant>

#include <utility>
#include <vector>

namespace qCorvane {

enum ECustomEventType
{
    kEventShowPage = 1102,       // role 32: view type, always sent synchronously
    kEventSelectTab = 1103,      // role 32: view type, posted after a restore
    kEventAboutToMinimise = 1105,
    kEventKeyboardMessage = 1106 // roles 33 to 37
};

class CCustomEvent : public QEvent
{
public:
    explicit CCustomEvent(int nType) : QEvent(static_cast<QEvent::Type>(nType)) {}

    void SetData(const QVariant& value, int nRole)
    {
        for (auto& entry : m_vData)
            if (entry.first == nRole) {
                entry.second = value;
                return;
            }
        m_vData.emplace_back(nRole, value);
    }
    QVariant GetData(int nRole) const
    {
        for (const auto& entry : m_vData)
            if (entry.first == nRole)
                return entry.second;
        return QVariant();
    }

private:
    std::vector<std::pair<int, QVariant>> m_vData;
};

} // namespace qCorvane
