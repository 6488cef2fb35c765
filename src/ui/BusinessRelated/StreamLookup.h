// The objects and keys around a camera of a group (its channel, device and
// group, display names, the zero channel) in one place. Every function
// tolerates a camera deleted meanwhile and then gives a neutral answer.
// GUI thread.
#pragma once

#include <QString>

#include "module/Public/Handle.h"

namespace Corvane {
class CPreviewStream;
class CStream;
class CGroup;
class CChannel;
class CDevice;
} // namespace Corvane

// Group, stream and (when the channel is usable) channel keys.
bool GetLSHByStream(unsigned int& uGroupLSH, unsigned int& uStreamLSH, unsigned int& uChannelLSH,
                    const Corvane::CHandle<Corvane::CStream>& hStream);
// By the stream's key over all groups: the group key (written even when the
// device is not found) and the device key.
bool GetLSHByStream(unsigned int& uGroupLSH, unsigned int& uDeviceLSH, unsigned int uStreamLSH);
bool GetDeviceInfoByHStream(unsigned int& uDeviceLSH, unsigned int& uChannelLSH,
                            const Corvane::CHandle<Corvane::CStream>& hStream);

Corvane::CHandle<Corvane::CChannel> GetHChannelByHStream(const Corvane::CHandle<Corvane::CStream>& hStream);
Corvane::CHandle<Corvane::CDevice> GetHDeviceByHStream(const Corvane::CHandle<Corvane::CStream>& hStream);
Corvane::CHandle<Corvane::CGroup> GetHGroupByHStream(const Corvane::CHandle<Corvane::CStream>& hStream);

// Group name, separator, camera name; empty when no group holds the stream.
QString GetGroupStreamName(const Corvane::CHandle<Corvane::CStream>& hStream, const QString& strSeparator);

bool StreamIsZeroChannel(const Corvane::CHandle<Corvane::CStream>& hStream);
bool ZeroIsFullScreen(const Corvane::CHandle<Corvane::CStream>& hStream);
bool ZeroZoom(const Corvane::CHandle<Corvane::CStream>& hStream, float fX, float fY, bool bZoom);

// Whether the group holds a camera of the channel; such a camera is renamed
// to "<device>_<channel>" (callers rely on the rename).
bool IsContainChannel(const Corvane::CHandle<Corvane::CGroup>& hGroup,
                      const Corvane::CHandle<Corvane::CChannel>& hChannel);

// Use by live view: the group cycles through windows; a stream of the group
// is working or the group cycles; the stream is working or its group cycles.
bool g_IsGroupCyclePreview(const Corvane::CHandle<Corvane::CGroup>& hGroup);
bool g_IsUsingGroup(const Corvane::CHandle<Corvane::CGroup>& hGroup);
bool g_IsUsingStream(const Corvane::CHandle<Corvane::CStream>& hStream);

// PTZ modes of the camera a preview shows; false without a camera.
bool PTZ_IsAutoTurn(Corvane::CPreviewStream* pPreview);
bool PTZ_Is3DPosition(Corvane::CPreviewStream* pPreview);

// The client setting "PictureQuality" is 0.
bool IsBestPictureQuality();
bool IsShowPlayWndToolsBar();
