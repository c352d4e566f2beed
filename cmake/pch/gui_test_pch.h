// The GUI test programs' precompiled headers: the toolkit's and the test
// framework's.
#pragma once

#include "gui_pch.h"
#include "test_pch.h"
