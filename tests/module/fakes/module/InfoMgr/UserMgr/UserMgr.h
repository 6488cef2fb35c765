// Stands in for the real header in the start-up test.
#pragma once
#include "FakeModule.h"
