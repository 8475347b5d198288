#pragma once
// Identifiers of quarrow.exe's resources, shared by quarrow.rc and the code that uses them.

#define IDD_DROP_PROGRESS 100
#define IDC_PROGRESS_COUNT 1001
#define IDC_PROGRESS_BAR 1002
#define IDC_PROGRESS_PATH 1003
