#pragma once
// The wait dialog moved to the main window's pages (src/ui).
#include "ui/wait_dialog.h"
