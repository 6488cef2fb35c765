// The client settings live in the application shell.
#pragma once

#include "ui/Shell/ClientConfigMgr.h"
