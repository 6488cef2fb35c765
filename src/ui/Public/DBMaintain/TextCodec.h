// Placeholder of the UI foundation's text conversion, holding only what the
// database maintenance uses; the UI foundation's codec helpers replace it.
#pragma once

#include <QString>
#include <string>

namespace qCorvane {

// The text in the client's locale codec (the device codec is not known
// here, so the flag makes no difference), up to its first NUL byte.
std::string ConvertFromUnicodeQString(const QString& strText, bool bDeviceCodec);

} // namespace qCorvane
