// The compiled-in artwork and ":/qss/Corvane.qss" live in a static library;
// the application (and each test) registers them once before the first use.
#pragma once

#include <QString>

namespace qCorvane {

void InitUiResources();
// The application style sheet's text (empty when the resource is missing).
QString ApplicationStyleSheet();

} // namespace qCorvane
