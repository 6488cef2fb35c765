/*
 * Registers the compiled-in resources once and reads the application style sheet from them.
 */
#include "ui/Public/Controls/UiResources.h"

#include <QFile>

// Stays outside the namespace because Q_INIT_RESOURCE does not work within one.
static void InitCorvaneResource()
{
    Q_INIT_RESOURCE(Corvane);
}

namespace qCorvane {

void InitUiResources()
{
    static const bool s_bDone = (InitCorvaneResource(), true);
    (void)s_bDone;
}

QString ApplicationStyleSheet()
{
    InitUiResources();
    QFile file(QStringLiteral(":/qss/Corvane.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace qCorvane
