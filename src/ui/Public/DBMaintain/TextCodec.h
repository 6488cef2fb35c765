// The text conversions live in the UI foundation.
#pragma once

#include "ui/Public/Common/TextCodec.h"
