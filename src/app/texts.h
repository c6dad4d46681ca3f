#pragma once
// The language rule moved to the main window's pages (src/ui).
#include "ui/texts.h"
