// The widget layer over real Win32 controls: the toolkit, its windows, their controls and lists.
#pragma once

#include "ui/win32/win32_control.h"
#include "ui/win32/win32_report_list.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/win32_window.h"
